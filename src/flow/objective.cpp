/*
 * Tracks which line of the objective is current and shows it for a limited time. Reach, Restore
 * and ItemLost move `step`, and Refresh then copies the new line to the on-demand labels. Show
 * starts the countdown in left_, which Update runs down only while no cover hides the screen. The
 * reached_ flags outlive the moves and let PassDone skip lines that no longer hold.
 */
#include "flow/objective.h"

#include <algorithm>

#include "common/script_calls.h"
#include "platform/engine.h"

void ObjectiveStep::Reflect(eng::TypeBuilder<ObjectiveStep>& t) {
  t.field("text", &ObjectiveStep::text)
      .field("text_pt", &ObjectiveStep::text_pt)
      .field("text_es", &ObjectiveStep::text_es)
      .field("item", &ObjectiveStep::item)
      .field("unlessReached", &ObjectiveStep::unlessReached);
}

void Objective::Reflect(eng::TypeBuilder<Objective>& t) {
  t.field("steps", &Objective::steps)
      .field("label", &Objective::label)
      .field("panel", &Objective::panel)
      .field("labels", &Objective::labels)
      .field("covers", &Objective::covers)
      .field("seconds", &Objective::seconds).unit("s")
      .field("step", &Objective::step).state();
  t.op("Reach", &Objective::Reach).op("Show", &Objective::Show);
}
ENG_REGISTER_COMPONENT(Objective);

void Objective::Awake() {
  if (panel) panel->SetActive(false);
  if (steps.empty()) game::LogContentProblem(*this, "steps", "an objective needs at least one line");
  reached_.assign(steps.size(), 0);
  // The starting line counts as reached, including one that Restore set before reached_ had its
  // size.
  if (step >= 0 && step < static_cast<int>(reached_.size())) reached_[static_cast<size_t>(step)] = 1;
  Refresh();
}

void Objective::Refresh() {
  const std::string& line = text();
  for (const auto& l : labels)
    if (l) l->SetText(line);
}

void Objective::Restore(int n) {
  if (n < 0 || n >= static_cast<int>(steps.size())) return;
  step = n;
  if (static_cast<size_t>(n) < reached_.size()) reached_[static_cast<size_t>(n)] = 1;
  Refresh();
}

void Objective::ItemLost(int itemID) {
  // Lines without an item hold 0, so an id of 0 would match them.
  if (itemID <= 0) return;
  for (int s = std::min(step, static_cast<int>(steps.size())) - 1; s >= 0; --s) {
    if (steps[static_cast<size_t>(s)].item != itemID) continue;
    step = s;
    // A line that has since become untrue gives way here too.
    PassDone();
    Refresh();
    engine().trace().Begin("objective_back").Int("step", step).Int("item", itemID).End();
    return;
  }
}

bool Objective::covered() const {
  for (const auto& c : covers) {
    const eng::GameObject* o = c.get();
    if (!o || !o->activeInHierarchy()) continue;
    // A cover without a graphic hides the screen just by being active; one with a graphic must
    // have an alpha above 0.5, so exactly 0.5 does not count.
    const auto* g = o->GetComponent<eng::Graphic>();
    if (!g || g->color.a > 0.5f) return true;
  }
  return false;
}

bool Objective::reached(int n) const {
  return n >= 0 && n < static_cast<int>(reached_.size()) && reached_[static_cast<size_t>(n)];
}

void Objective::Update() {
  if (left_ <= 0) return;
  if (covered()) {
    // Behind a fade the line waits, whole, for the screen to clear.
    if (panel && panel->activeSelf()) panel->SetActive(false);
    return;
  }
  Reveal();
  left_ -= engine().time().deltaTime();
  if (left_ <= 0 && panel) panel->SetActive(false);
}

// Called every uncovered frame while time is left; traced_ keeps that to one trace entry per Show.
void Objective::Reveal() {
  if (panel && !panel->activeSelf()) panel->SetActive(true);
  if (traced_) return;
  traced_ = true;
  engine().trace().Begin("objective").Int("step", step).Str("text", text()).End();
}

const std::string& Objective::text() {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string kNone;
  if (step < 0 || step >= static_cast<int>(steps.size())) return kNone;
  const ObjectiveStep& s = steps[static_cast<size_t>(step)];
  return game::LocalizedText(engine(), s.text, s.text_pt, s.text_es);
}

bool Objective::PassDone() {
  bool moved = false;
  while (step >= 0 && step + 1 < static_cast<int>(steps.size()) &&
         reached(steps[static_cast<size_t>(step)].unlessReached)) {
    ++step;
    if (static_cast<size_t>(step) < reached_.size()) reached_[static_cast<size_t>(step)] = 1;
    moved = true;
  }
  return moved;
}

void Objective::Reach(int n) {
  if (n < 0 || n >= static_cast<int>(steps.size())) return;
  if (reached_.size() != steps.size()) reached_.resize(steps.size(), 0);
  // Marked even when n is behind the current line, because another line's unlessReached may name
  // it.
  reached_[static_cast<size_t>(n)] = 1;
  bool moved = false;
  if (n > step) {
    step = n;
    moved = true;
  }
  // What is done now may make the current line untrue: it gives way to the next.
  moved |= PassDone();
  // Without a move the panel is not shown again and its countdown is not restarted.
  if (!moved) return;
  Refresh();
  Show();
}

void Objective::Show() {
  const std::string& line = text();
  if (line.empty()) return;
  if (label) label->SetText(line);
  left_ = seconds;
  // Each Show is traced anew, but only once the line is visible: under a cover, the entry waits
  // for Update to call Reveal.
  traced_ = false;
  if (covered()) {
    if (panel) panel->SetActive(false);
    return;
  }
  Reveal();
}
