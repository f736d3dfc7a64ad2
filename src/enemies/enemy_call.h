// Lures the stalker to this object's position when called (a loud impact, a
// scene event).
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"

class Enemy;

class EnemyCall : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<EnemyCall>& t);

 private:
  eng::Ref<Enemy> enemy;

 public:
  void Awake() override;
  void CallEnemy();

  Enemy* foundEnemy() const { return enemy.get(); }
};
