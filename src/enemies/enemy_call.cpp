#include "enemies/enemy_call.h"

#include "enemies/enemy.h"
#include "platform/scene.h"

void EnemyCall::Reflect(eng::TypeBuilder<EnemyCall>& t) { t.op("CallEnemy", &EnemyCall::CallEnemy); }
ENG_REGISTER_COMPONENT(EnemyCall);

// Only a stalker that is switched on when this object wakes is found; one
// switched on later is never lured from here.
void EnemyCall::Awake() {
  eng::GameObject* o = scene().FindWithTag("Enemy");
  enemy.Reset(o ? o->GetComponent<Enemy>() : nullptr);
}

void EnemyCall::CallEnemy() {
  if (enemy) enemy->CallEnemy(transform().position());
}
