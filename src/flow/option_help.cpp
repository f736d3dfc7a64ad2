/*
 * Each frame Update works out which object the player last turned to, RowAt maps it to a row of
 * options, and Show writes that row's text to the label. Start must run first: it fills objects_
 * by row and sets resolved_, which Update and OnEnable wait for. shown_ is the state they share,
 * so the label is written only when the row changes.
 */
#include "flow/option_help.h"

#include "common/script_calls.h"
#include "platform/engine.h"
#include "platform/scene.h"

void OptionHelpRow::Reflect(eng::TypeBuilder<OptionHelpRow>& t) {
  t.field("option", &OptionHelpRow::option)
      .field("text", &OptionHelpRow::text)
      .field("text_pt", &OptionHelpRow::text_pt)
      .field("text_es", &OptionHelpRow::text_es);
}

void OptionHelp::Reflect(eng::TypeBuilder<OptionHelp>& t) {
  t.field("label", &OptionHelp::label)
      .field("idleText", &OptionHelp::idleText)
      .field("idleText_pt", &OptionHelp::idleText_pt)
      .field("idleText_es", &OptionHelp::idleText_es)
      .field("standIn", &OptionHelp::standIn)
      .field("options", &OptionHelp::options);
  t.op("Explain", &OptionHelp::Explain);
}
ENG_REGISTER_COMPONENT(OptionHelp);

void OptionHelp::Start() {
  objects_.clear();
  // An id the scene lacks still gets an empty entry, so an index means the same row in objects_
  // and in options.
  for (const OptionHelpRow& row : options) objects_.emplace_back(scene().FindById(row.option));
  resolved_ = true;
  if (standIn) shown_ = -1;
  else Show(-1);
}

void OptionHelp::OnEnable() {
  if (resolved_) Show(-1);
}

int OptionHelp::RowAt(const eng::GameObject* o) const {
  for (; o; o = o->parent())
    for (size_t i = 0; i < objects_.size(); ++i)
      if (objects_[i] && objects_[i].get() == o) return static_cast<int>(i);
  return -1;
}

void OptionHelp::Update() {
  if (!resolved_) return;
  auto* ui = scene().GetSystem<eng::UiSystem>();
  if (!ui) return;
  // What is in hand: a finger; else what changed, the mouse (moved over something) before the
  // focus (the menu keys); nothing new when neither did.
  const eng::Input& input = engine().input();
  const eng::GameObject* inHand = nullptr;
  bool news = false;
  // A touch over nothing still counts as news, which keeps the mouse and the focus from being
  // consulted this frame.
  for (const eng::Touch& t : input.touches())
    if (!inHand) {
      inHand = ui->Raycast(t.position);
      news = true;
    }
  const eng::Vec2 mouse = input.mousePosition();
  if (!news && input.lastDevice() == eng::InputDevice::KeyboardMouse && (mouse.x != lastMouse_.x || mouse.y != lastMouse_.y)) {
    inHand = ui->Raycast(mouse);
    news = true;
  }
  lastMouse_ = mouse;
  const eng::GameObject* focus = ui->focused();
  // Losing the focus altogether is not news, so the last line stays.
  if (!news && focus != lastFocus_.get() && focus) {
    inHand = focus;
    news = true;
  }
  lastFocus_ = eng::Ref<eng::GameObject>(const_cast<eng::GameObject*>(focus));
  if (!news) return;
  const int row = RowAt(inHand);
  if (row >= 0) Show(row);  // the last option in hand stays explained
  else if (standIn && inHand && shown_ >= 0) Show(-1);  // something else is in hand: the label's own text back
}

void OptionHelp::Explain(std::string option) {
  for (size_t i = 0; i < options.size(); ++i)
    if (options[i].option == option && i < objects_.size() && objects_[i]) Show(static_cast<int>(i));
}

void OptionHelp::Show(int row) {
  if (row == shown_ || !label) return;
  // Saved only when coming from no row: going from row 2 to row 0, the label already holds row 2's
  // line, which must not overwrite own_.
  if (standIn && shown_ < 0) own_ = label->text();
  shown_ = row;
  if (row < 0) {
    const std::string& idle = game::LocalizedText(engine(), idleText, idleText_pt, idleText_es);
    label->SetText(standIn ? own_ : idle.empty() ? idleText : idle);
    return;
  }
  // A language without its own line reads the English one.
  const OptionHelpRow& r = options[static_cast<size_t>(row)];
  const std::string& text = game::LocalizedText(engine(), r.text, r.text_pt, r.text_es);
  label->SetText(text.empty() ? r.text : text);
}
