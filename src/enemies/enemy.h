// The main stalker. This file declares every field the stalker's perception,
// patrol and catch work with, plus the two operations the game controller and
// the player call (RestartEnemyStats, SendHidePlace). The stalker's own frame
// step (sight, patrol, search, chase, catch) is added by its own change.
#pragma once

#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/math.h"
#include "platform/navigation.h"
#include "platform/objects.h"
#include "platform/registry.h"

class PlayerController;
class HidePlace;

class Enemy : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<Enemy>& t);

  eng::Ref<PlayerController> player;
  eng::Ref<eng::Transform> head;
  int searchLayers = 0;

 private:
  eng::Ref<eng::NavAgent> agent;
  float magnit = 0;
  float chas = 0;
  eng::Ref<eng::Animator> animator;

 public:
  eng::Ref<eng::AudioSource> Scream;
  int doorsLayer = 0;
  float seeDistance = 0;
  eng::Vec2 enemyFOV;
  float closeDistance = 0;
  float lostTime = 0;
  float patrolTime = 0;
  float walkSpeed = 0;
  bool seePlayer = false;

 private:
  bool chasePlayer = false;
  bool searchPlayer = false;
  int searchState = 0;
  eng::Ref<HidePlace> playerHidePlace;

 public:
  std::vector<std::string> footSteps;  // content file names; entry 0 is never played
  std::string catchSound;
  std::string hitSound;

 private:
  eng::Ref<eng::AudioSource> AS;

 public:
  std::vector<eng::Ref<eng::Transform>> wayPoints;
  float wayPointWaitTime = 0;

 private:
  int wpID = -1;

 public:
  float playerLookSpeed = 0;
  float catchDistance = 0;

 private:
  int catchPlayerState = 0;
  eng::Vec3 lastSawPoint;

 public:
  // The scene's difficulty component (DifficultyScript); asked for speeds through "ChangeVel".
  eng::Ref<eng::Component> Dificuldade;
  std::string I_see_you;
  bool agonizing = false;
  bool can_warn = true;
  bool EnemyJill = false;
  int _ghostmode = 0;

  void Awake() override;

  // Puts the stalker back into its state after a death (the controller has
  // already moved it to its spawn point).
  void RestartEnemyStats();
  // Remembers the hiding place the player has just entered in sight of the stalker.
  void SendHidePlace();

  // Read access for the controller's tests and the simulator's probes.
  int catchState() const { return catchPlayerState; }
  int searchStateValue() const { return searchState; }
  eng::Vec3 lastSeenPoint() const { return lastSawPoint; }
  HidePlace* rememberedHidePlace() const { return playerHidePlace.get(); }
  bool chasing() const { return chasePlayer; }

 private:
  void ChangeVel(bool chasing);
};
