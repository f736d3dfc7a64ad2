/*
 * Keeps no copy of the option: each read goes to the store, so another toggle on the same key
 * cannot leave this one flipping a stale value.
 */
#include "flow/pref_toggle.h"

#include "platform/engine.h"

void PrefToggle::Reflect(eng::TypeBuilder<PrefToggle>& t) {
  t.field("key", &PrefToggle::key).field("defaultValue", &PrefToggle::defaultValue).field("OFF_ON", &PrefToggle::OFF_ON);
  t.op("Toggle", &PrefToggle::Toggle);
}
ENG_REGISTER_COMPONENT(PrefToggle);

int PrefToggle::value() const {
  const eng::Prefs& prefs = engine().prefs();
  // Any number other than 1 counts as off, so a stored 7 reads as 0 and the next Toggle writes 1.
  return prefs.HasKey(key) ? (prefs.GetInt(key) == 1 ? 1 : 0) : (defaultValue == 1 ? 1 : 0);
}

// Shown again whenever the panel opens: the other menu may have changed it.
void PrefToggle::OnEnable() { Show(); }

void PrefToggle::Toggle() {
  if (key.empty()) return;
  engine().prefs().SetInt(key, 1 - value());
  Show();
}

void PrefToggle::Show() {
  const int v = value();
  for (size_t i = 0; i < OFF_ON.size() && i < 2; ++i)
    if (OFF_ON[i]) OFF_ON[i]->SetActive(static_cast<int>(i) == v);
}
