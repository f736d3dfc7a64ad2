/*
 * Counts released locks down on one component and, when the count reaches zero, plays the statue's
 * state and fires SolvedEvent.
 */
#include "world/puzzles/lion_check_script.h"

void LionCheckScript::Reflect(eng::TypeBuilder<LionCheckScript>& t) {
  t.field("locks", &LionCheckScript::locks)
      .field("_anim", &LionCheckScript::_anim)
      .field("Lion", &LionCheckScript::Lion)
      .field("SolvedEvent", &LionCheckScript::SolvedEvent);
  t.op("SubAndCheck", &LionCheckScript::SubAndCheck).op("GetFunction", &LionCheckScript::GetFunction);
}
ENG_REGISTER_COMPONENT(LionCheckScript);

void LionCheckScript::SubAndCheck() {
  locks -= 1;
  // Exactly zero: a lock released again after the statue opened plays nothing.
  if (locks != 0) return;
  if (_anim) _anim->Play("LionCheck");
  SolvedEvent.Invoke();
}

void LionCheckScript::GetFunction() {
  if (!Lion) return;
  // Runs on the component found on Lion, so that one's locks, _anim and SolvedEvent are used, not
  // the relay's.
  if (auto* counter = Lion->GetComponent<LionCheckScript>()) counter->SubAndCheck();
}
