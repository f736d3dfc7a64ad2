/*
 * Draws the rows of the controls screen from the preference store and turns a single key press
 * into a new binding. Listen marks a row as waiting, Update polls the input's press counter until
 * it moves, and Refresh rewrites the labels and the hint. The bindings are read afresh on each
 * redraw, so the only state kept between calls is listening_ (-1 when no row waits) and the press
 * count it started from.
 */
#include "flow/key_binding_panel.h"

#include "common/script_calls.h"
#include "platform/engine.h"
#include "platform/input_bindings.h"

namespace {

struct Row {
  const char* binding;
  bool positive;  // for an axis: its positive half
};
// The position in this table is the row number that Listen takes and the index into keyLabels, so
// reordering it means reordering the labels too.
constexpr Row kRowBindings[KeyBindingPanel::kRows] = {
    {"Interact", false}, {"Crouch", false},  {"Drop", false},       {"Unhide", false},    {"Pause", false},
    {"Vertical", true},  {"Vertical", false}, {"Horizontal", false}, {"Horizontal", true},
};

// Tells an axis by its first letter, which works because no button in the table starts with H or
// V. A new button that did would have its key list cut as if it were an axis.
bool IsAxis(const Row& r) { return r.binding[0] == 'H' || r.binding[0] == 'V'; }

// The keys of one row: a button's list, or one half of an axis's.
std::string RowKeys(const eng::Prefs& prefs, const Row& r) {
  std::string text = eng::InputBindings::Keys(prefs, r.binding);
  if (!IsAxis(r)) return text;
  // An axis's text holds the negative keys, a slash, then the positive ones: "a/b" gives "b" for a
  // positive row and "a" for the other. Without a slash the whole text belongs to the negative
  // half and the positive row is empty.
  size_t slash = text.find('/');
  std::string half = slash == std::string::npos ? (r.positive ? "" : text)
                                                : (r.positive ? text.substr(slash + 1) : text.substr(0, slash));
  return eng::InputBindings::JoinKeys(eng::InputBindings::SplitKeys(half));
}

}  // namespace

void KeyBindingPanel::Reflect(eng::TypeBuilder<KeyBindingPanel>& t) {
  t.field("screen", &KeyBindingPanel::screen)
      .field("keyLabels", &KeyBindingPanel::keyLabels)
      .field("hint", &KeyBindingPanel::hint)
      .field("hintText", &KeyBindingPanel::hintText)
      .field("hintText_pt", &KeyBindingPanel::hintText_pt)
      .field("hintText_es", &KeyBindingPanel::hintText_es)
      .field("waitText", &KeyBindingPanel::waitText)
      .field("waitText_pt", &KeyBindingPanel::waitText_pt)
      .field("waitText_es", &KeyBindingPanel::waitText_es);
  t.op("Open", &KeyBindingPanel::Open)
      .op("Close", &KeyBindingPanel::Close)
      .op("Listen", &KeyBindingPanel::Listen)
      .op("ResetDefaults", &KeyBindingPanel::ResetDefaults);
}
ENG_REGISTER_COMPONENT(KeyBindingPanel);

void KeyBindingPanel::Start() {
  if (screen) screen->SetActive(false);
}

void KeyBindingPanel::Open() {
  listening_ = -1;
  if (screen) screen->SetActive(true);
  Refresh();
}

void KeyBindingPanel::Close() {
  listening_ = -1;
  if (screen) screen->SetActive(false);
}

void KeyBindingPanel::Listen(int row) {
  // A row outside the table is ignored, and a row already waiting goes on waiting.
  if (row < 0 || row >= kRows) return;
  listening_ = row;
  // Remembers the count so that Update reacts only to presses counted after this point, not to one
  // already counted when the row was chosen.
  pressesAtListen_ = engine().input().keyPresses();
  Refresh();
}

void KeyBindingPanel::ResetDefaults() {
  eng::Prefs& prefs = engine().prefs();
  using B = eng::InputBindings;
  // Writes a default only over a value that is stored; a binding with nothing stored stays that
  // way.
  auto reset = [&](const char* name) {
    if (prefs.HasKey(B::KeysKey(name))) prefs.SetString(B::KeysKey(name), B::DefaultKeys(name));
    if (prefs.HasKey(B::PadKey(name))) prefs.SetString(B::PadKey(name), B::DefaultPad(name));
  };
  for (const char* name : B::kButtonNames) reset(name);
  for (const char* name : B::kAxisNames) reset(name);
  listening_ = -1;
  Refresh();
}

void KeyBindingPanel::Update() {
  if (listening_ < 0) return;
  eng::Input& in = engine().input();
  if (in.keyPresses() == pressesAtListen_) return;
  // The key is taken: it does not also move the menu's focus (Escape would close the screen).
  in.DropQueuedNav();
  const std::string key = in.lastKeyName();
  // The row is looked up before listening_ is cleared, because listening_ is its index. Clearing
  // comes before Refresh, which would otherwise still draw "..." and the waiting hint, also after
  // Escape.
  const Row& r = kRowBindings[listening_];
  listening_ = -1;
  if (key != "Escape") eng::InputBindings::BindKey(engine().prefs(), r.binding, r.positive, key);
  Refresh();
}

void KeyBindingPanel::Refresh() {
  const eng::Prefs& prefs = engine().prefs();
  // Stops at the shorter of the table and the label list, and passes over empty entries, so a
  // screen with fewer labels still works.
  for (int i = 0; i < kRows && i < static_cast<int>(keyLabels.size()); ++i)
    if (keyLabels[static_cast<size_t>(i)])
      keyLabels[static_cast<size_t>(i)]->SetText(
          i == listening_ ? "..." : eng::InputBindings::DisplayList(RowKeys(prefs, kRowBindings[i]), engine().device().language()));
  if (hint)
    hint->SetText(listening_ >= 0 ? game::LocalizedText(engine(), waitText, waitText_pt, waitText_es)
                                  : game::LocalizedText(engine(), hintText, hintText_pt, hintText_es));
}
