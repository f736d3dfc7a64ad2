#include "enemies/enemy.h"

#include "flow/script_calls.h"
#include "platform/engine.h"
#include "player/player_controller.h"
#include "world/hide_place.h"

void Enemy::Reflect(eng::TypeBuilder<Enemy>& t) {
  t.field("player", &Enemy::player)
      .field("head", &Enemy::head)
      .field("searchLayers", &Enemy::searchLayers)
      .field("Scream", &Enemy::Scream)
      .field("doorsLayer", &Enemy::doorsLayer)
      .field("seeDistance", &Enemy::seeDistance)
      .field("enemyFOV", &Enemy::enemyFOV)
      .field("closeDistance", &Enemy::closeDistance)
      .field("lostTime", &Enemy::lostTime)
      .field("patrolTime", &Enemy::patrolTime)
      .field("walkSpeed", &Enemy::walkSpeed)
      .field("seePlayer", &Enemy::seePlayer)
      .field("footSteps", &Enemy::footSteps)
      .field("catchSound", &Enemy::catchSound)
      .field("hitSound", &Enemy::hitSound)
      .field("wayPoints", &Enemy::wayPoints)
      .field("wayPointWaitTime", &Enemy::wayPointWaitTime)
      .field("playerLookSpeed", &Enemy::playerLookSpeed)
      .field("catchDistance", &Enemy::catchDistance)
      .field("Dificuldade", &Enemy::Dificuldade)
      .field("I_see_you", &Enemy::I_see_you)
      .field("agonizing", &Enemy::agonizing)
      .field("can_warn", &Enemy::can_warn)
      .field("EnemyJill", &Enemy::EnemyJill)
      .field("_ghostmode", &Enemy::_ghostmode);
  t.op("RestartEnemyStats", &Enemy::RestartEnemyStats).op("SendHidePlace", &Enemy::SendHidePlace);
}
ENG_REGISTER_COMPONENT(Enemy);

void Enemy::Awake() {
  AS.Reset(gameObject().GetComponent<eng::AudioSource>());
  agent.Reset(gameObject().GetComponent<eng::NavAgent>());
  if (agent) agent->speed = walkSpeed;
  animator.Reset(gameObject().GetComponent<eng::Animator>());
  lastSawPoint = eng::Vec3::Zero();
  wpID = -1;
  chasePlayer = false;
  _ghostmode = engine().prefs().GetInt("GhostMode");
  if (_ghostmode == 1) {
    seeDistance = 0;
    // The capsule volume goes with the stalker's catch behaviour.
  }
}

void Enemy::ChangeVel(bool chasing) { game::CallOperation(Dificuldade.get(), "ChangeVel", eng::Value(chasing)); }

void Enemy::RestartEnemyStats() {
  StopAllRoutines();
  game::SetComponentField(gameObject().GetComponentByType("IKControl"), "ikActive", eng::Value(false));
  if (agent) agent->SetEnabled(true);
  catchPlayerState = 0;
  seePlayer = false;
  chasePlayer = false;
  ChangeVel(false);
  if (animator) {
    animator->SetFloat("Magnitude", 1);
    animator->SetFloat("Chasing", 0);
  }
  can_warn = true;
  magnit = 1;
  lastSawPoint = eng::Vec3::Zero();
  searchState = 1;
  if (animator) animator->SetBool("Patrol", true);
}

void Enemy::SendHidePlace() {
  lastSawPoint = eng::Vec3::Zero();
  playerHidePlace = player ? player->hidePlace : eng::Ref<HidePlace>();
}
