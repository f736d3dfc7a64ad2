/*
 * Turns the stored difficulty into level changes. Start reads the preferences once into members,
 * settles the flashlight arms and door locks in that same call, and leaves walking speed, squeaks
 * and removal of the stalker to a delayed routine. Enemy calls ChangeVel as its chase begins or
 * ends, and both paths meet in SetEnemySpeed, which writes the stalker's walkSpeed.
 */
#include "enemies/difficulty_script.h"

#include "common/difficulty.h"
#include "common/prefs_keys.h"
#include "common/script_calls.h"
#include "enemies/enemy.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "world/doors/lock_doors_script.h"
#include "world/object_lists.h"

void DifficultyScript::Reflect(eng::TypeBuilder<DifficultyScript>& t) {
  t.field("enemy_script", &DifficultyScript::enemy_script)
      .field("hard_velocity", &DifficultyScript::hard_velocity).unit("units/s")
      .field("normal_velocity", &DifficultyScript::normal_velocity).unit("units/s")
      .field("hard_chase_vel", &DifficultyScript::hard_chase_vel).unit("units/s")
      .field("normal_chase_vel", &DifficultyScript::normal_chase_vel).unit("units/s")
      .field("difficulty", &DifficultyScript::difficulty).state()
      .field("Level_2", &DifficultyScript::Level_2)
      .field("Enemy_object", &DifficultyScript::Enemy_object)
      .field("Squeaks", &DifficultyScript::Squeaks)
      .field("TURN_FLASHLIGHT_OFF", &DifficultyScript::TURN_FLASHLIGHT_OFF)
      .field("FlashLights", &DifficultyScript::FlashLights)
      .field("ArmsAndFlash", &DifficultyScript::ArmsAndFlash)
      .field("Fog", &DifficultyScript::Fog)
      .field("No_Enemy", &DifficultyScript::No_Enemy)
      .field("School_MAP", &DifficultyScript::School_MAP)
      .field("Squeaks_off", &DifficultyScript::Squeaks_off)
      .field("flashlight", &DifficultyScript::flashlight).state()
      .field("Any_Doors_To_Lock", &DifficultyScript::Any_Doors_To_Lock)
      .field("LockDoorsScript", &DifficultyScript::LockDoorsScript);
  t.op("ChangeVel", &DifficultyScript::ChangeVel).op("DeActivateEnemy", &DifficultyScript::DeActivateEnemy);
}
ENG_REGISTER_COMPONENT(DifficultyScript);

void DifficultyScript::Start() {
  // Must come before the calls below: ChangeVel, the delayed check and CheckFlashlights use these
  // stored members and do not read the preferences again.
  difficulty = game::ReadDifficulty(engine().prefs());
  flashlight = game::keys::Get(engine().prefs(), game::keys::kFlashlightWakeUp);
  if (!Level_2) StartRoutine(checkEnemyDif());
  CheckFlashlights();
  // A missing door list is logged only on hard, the one difficulty that would use it.
  if (Any_Doors_To_Lock && difficulty == game::kHard) {
    if (LockDoorsScript)
      LockDoorsScript->LockDoors();
    else
      game::LogContentProblem(*this, "LockDoorsScript", "no door list set: no extra doors are locked on hard");
  }
}

void DifficultyScript::ChangeVel(bool chasing) {
  if (Level_2) return;
  // With the default fields, a chase on hard writes 2.2 and the return to walking 0.15. Before
  // Start has run, difficulty is still 0 and neither line writes.
  if (difficulty == game::kNormal) SetEnemySpeed(chasing ? normal_chase_vel : normal_velocity);
  if (difficulty == game::kHard) SetEnemySpeed(chasing ? hard_chase_vel : hard_velocity);
}

void DifficultyScript::SetEnemySpeed(float speed) {
  // Enemy copies walkSpeed to its path agent in Update, so a write here needs no further call.
  if (enemy_script) enemy_script->walkSpeed = speed;
}

void DifficultyScript::DeActivateEnemy() {
  if (Enemy_object) Enemy_object->SetActive(false);
}

eng::Routine DifficultyScript::checkEnemyDif() {
  co_await eng::WaitSeconds(5.0f);
  switch (difficulty) {
    case game::kNormal:
      SetEnemySpeed(normal_velocity);
      SqueaksOff();
      break;
    case game::kHard:
      SetEnemySpeed(hard_velocity);
      SqueaksOn();
      break;
    // kNoStalker lands here: speed and squeaks stay as they are, and the test below removes the
    // stalker.
    default:
      break;
  }
  if (RemovesStalkerAt(difficulty)) DeActivateEnemy();
}

bool DifficultyScript::RemovesStalker() const {
  return !Level_2 && RemovesStalkerAt(game::ReadDifficulty(engine().prefs()));
}

bool DifficultyRemovesStalker(const eng::Scene& scene) {
  const DifficultyScript* d = scene.FindComponent<DifficultyScript>();
  return d && d->RemovesStalker();
}

bool DifficultyScript::RemovesStalkerAt(int chosen) const {
  if (chosen == game::kNoStalker) return true;
  // No_Enemy counts only for these two values; any other value except kNoStalker keeps the stalker
  // even with it set.
  return No_Enemy && (chosen == game::kNormal || chosen == game::kHard);
}

// With Squeaks_off set nothing is switched, so on normal the squeaks keep the state they already
// have; SqueaksOn ignores the flag.
void DifficultyScript::SqueaksOff() {
  if (!Squeaks_off) world::SetAllActive(Squeaks, false);
}

void DifficultyScript::SqueaksOn() { world::SetAllActive(Squeaks, true); }

void DifficultyScript::CheckFlashlights() {
  if (!ArmsAndFlash) return;
  // TURN_FLASHLIGHT_OFF wins over the stored value: with it set, flashlight 1 still hides the
  // arms.
  ArmsAndFlash->SetActive(!TURN_FLASHLIGHT_OFF && flashlight == 1);
}
