/*
 * Changes the footstep set when an object tagged Player enters. The tag only opens the gate: the
 * change goes to the Player reference, not to the object that entered. Leaving is not handled, so
 * the set stays.
 */
#include "world/staging/change_foot_steps_script.h"

#include "world/player_body.h"

void ChangeFootStepsScript::Reflect(eng::TypeBuilder<ChangeFootStepsScript>& t) {
  t.field("Player", &ChangeFootStepsScript::Player)
      .field("concrete", &ChangeFootStepsScript::concrete)
      .field("grass", &ChangeFootStepsScript::grass)
      .field("stop", &ChangeFootStepsScript::stop);
}
ENG_REGISTER_COMPONENT(ChangeFootStepsScript);

void ChangeFootStepsScript::OnTriggerEnter(eng::GameObject& other) {
  if (!other.CompareTag("Player") || !Player) return;
  // In this order, so with several flags set the last one wins.
  if (concrete) Player->ChangeFootSteps(0);
  if (grass) Player->ChangeFootSteps(1);
  if (stop) Player->ChangeFootSteps(2);
}
