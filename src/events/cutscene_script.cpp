/*
 * Finds the Animator on its own object at start and fires its "Attack" trigger on request; without
 * an Animator the request does nothing.
 */
#include "events/cutscene_script.h"

void CutsceneScript::Reflect(eng::TypeBuilder<CutsceneScript>& t) {
  t.field("_anim", &CutsceneScript::_anim);
  t.op("TriggerAttack", &CutsceneScript::TriggerAttack);
}
ENG_REGISTER_COMPONENT(CutsceneScript);

void CutsceneScript::Start() { _anim.Reset(gameObject().GetComponent<eng::Animator>()); }

void CutsceneScript::TriggerAttack() {
  if (_anim) _anim->SetTrigger("Attack");
}
