/*
 * Turns the player's step into the trigger into one run of CallEnem, which makes the noise, gives
 * the enemy this object's position and then holds the trigger off.
 */
#include "enemies/call_enemy_script.h"

#include "enemies/enemy.h"

void CallEnemyScript::Reflect(eng::TypeBuilder<CallEnemyScript>& t) {
  t.field("Squeaky", &CallEnemyScript::Squeaky)
      .field("_audio", &CallEnemyScript::_audio)
      .field("Enemy", &CallEnemyScript::Enemy)
      .field("Make_Sound", &CallEnemyScript::Make_Sound);
}
ENG_REGISTER_COMPONENT(CallEnemyScript);

void CallEnemyScript::OnTriggerEnter(eng::GameObject& other) {
  if (!other.CompareTag("Player") || !can_make_sound) return;
  // Cleared before the routine starts, so entering again during the wait starts no second run.
  can_make_sound = false;
  StartRoutine(CallEnem());
}

eng::Routine CallEnemyScript::CallEnem() {
  if (Make_Sound && _audio) _audio->PlayOneShot(Squeaky, 1.0f);
  if (Enemy) Enemy->CallEnemy(transform().position());
  co_await eng::WaitSeconds(kCoolDown);
  can_make_sound = true;
}
