// The scene's difficulty component: the stalker's walking and chasing speeds
// for the stored difficulty, and what the difficulty changes in the level five
// seconds in (the stalker kept or removed, squeaky floors), at once (extra
// locked doors on hard) and the flashlight arms.
#pragma once

#include <vector>

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/routines.h"

class Enemy;
class LockDoorsScript;

class DifficultyScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<DifficultyScript>& t);

  // Speeds.
  eng::Ref<Enemy> enemy_script;
  float hard_velocity = 0.15f;
  float normal_velocity = 0.15f;
  float hard_chase_vel = 2.2f;
  float normal_chase_vel = 1.6f;
  int difficulty = 0;
  bool Level_2 = false;

  // The level.
  eng::Ref<eng::GameObject> Enemy_object;
  std::vector<eng::Ref<eng::GameObject>> Squeaks;
  bool TURN_FLASHLIGHT_OFF = false;
  std::vector<eng::Ref<eng::GameObject>> FlashLights;
  eng::Ref<eng::GameObject> ArmsAndFlash;
  eng::Ref<eng::GameObject> Fog;
  bool No_Enemy = false;
  bool School_MAP = false;
  bool Squeaks_off = false;
  int flashlight = 0;
  bool Any_Doors_To_Lock = false;
  eng::Ref<::LockDoorsScript> LockDoorsScript;

  void Start() override;
  // Writes the stalker's walkSpeed: the chase speed of the difficulty when
  // `chasing`, else its walking speed. Difficulty 0 (or any value outside
  // 1 and 2) and Level_2 leave it alone.
  void ChangeVel(bool chasing);
  void DeActivateEnemy();
  // Whether the stored difficulty takes the stalker out of this chapter, as
  // the check five seconds in does: no stalker chosen, or No_Enemy on normal
  // and hard. Never with Level_2, which skips that check. Reads the store, so
  // it holds before this component's first frame too.
  bool RemovesStalker() const;

 private:
  bool RemovesStalkerAt(int chosen) const;
  void CheckFlashlights();
  void SqueaksOff();
  void SqueaksOn();
  void SetEnemySpeed(float speed);
  eng::Routine checkEnemyDif();
};

// Whether the scene's difficulty component takes its stalker out of the
// chapter (false in a scene without one): nothing may wake such a stalker.
bool DifficultyRemovesStalker(const eng::Scene& scene);
