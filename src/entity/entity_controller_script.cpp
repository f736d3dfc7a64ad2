#include "entity/entity_controller_script.h"

#include <algorithm>

#include "common/difficulty.h"
#include "common/prefs_keys.h"
#include "enemies/difficulty_script.h"
#include "entity/entity_enemy_script.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "common/script_calls.h"
#include "platform/trace.h"
#include "world/doors/door.h"
#include "world/player_body.h"
#include "world/staging/on_off_light_script.h"

namespace {

constexpr float kHeartbeat = 0.034f;
constexpr float kCheckInterval = 5.0f;
constexpr float kFlickerLength = 2.9f;
const eng::Vec3 kDoorBox{8, 2, 8};
const eng::Vec3 kSpawnBox{30, 2, 30};

}  // namespace

void EntityCaption::Reflect(eng::TypeBuilder<EntityCaption>& t) {
  t.field("event", &EntityCaption::event)
      .field("text", &EntityCaption::text)
      .field("text_pt", &EntityCaption::text_pt)
      .field("text_es", &EntityCaption::text_es);
}

void EntityControllerScript::Reflect(eng::TypeBuilder<EntityControllerScript>& t) {
  using C = EntityControllerScript;
  t.field("Ghost", &C::Ghost)
      .field("Player", &C::Player)
      .field("Point_Player", &C::Point_Player).state()
      .field("Player_Light", &C::Player_Light)
      .field("flashlight_intensity", &C::flashlight_intensity).state()
      .field("flash_light_on", &C::flash_light_on).state()
      .field("mask", &C::mask)
      .field("SpawnMask", &C::SpawnMask)
      .field("Spawns_Points", &C::Spawns_Points).state()
      .field("Spawn_Ghost_Pos", &C::Spawn_Ghost_Pos).state()
      .field("Appearing", &C::Appearing).state()
      .field("Dificuldade", &C::Dificuldade)
      .field("dif", &C::dif).state()
      .field("Change_Door_State", &C::Change_Door_State).state()
      .field("Change_Whisper_State", &C::Change_Whisper_State).state()
      .field("appear_tresh", &C::appear_tresh).state()
      .field("can_close_door_again", &C::can_close_door_again).state()
      .field("can_whisper_player_again", &C::can_whisper_player_again).state()
      .field("Entity_Awake", &C::Entity_Awake).state()
      .field("Time_until_Awake", &C::Time_until_Awake).state()
      .field("_audiosource", &C::_audiosource)
      .field("Scary_sounds", &C::Scary_sounds)
      .field("activity", &C::activity).state()
      .field("maximum_activity", &C::maximum_activity).state()
      .field("door_and_light_threshold", &C::door_and_light_threshold).state()
      .field("stay_in_this_activity", &C::stay_in_this_activity).state()
      .field("subtract_timer_rest", &C::subtract_timer_rest).state()
      .field("only_one_door", &C::only_one_door).state()
      .field("only_one_light", &C::only_one_light).state()
      .field("EMF_SOUND", &C::EMF_SOUND)
      .field("Resting", &C::Resting).state()
      .field("flashlightON", &C::flashlightON).state()
      .field("Captions", &C::Captions)
      .field("Captions_Lines", &C::Captions_Lines)
      .field("respawnGrace", &C::respawnGrace).unit("s")
      .field("warningSeconds", &C::warningSeconds).unit("s")
      .field("warningSecondsHard", &C::warningSecondsHard).unit("s")
      .field("firstWarningSeconds", &C::firstWarningSeconds).unit("s");
  t.op("ChangeToAppear", &C::ChangeToAppear)
      .op("OnlyChangeAppear", &C::OnlyChangeAppear)
      .op("RestartMyLevel", &C::RestartMyLevel)
      .op("StopEMFSound", &C::StopEMFSound)
      .op("CheckDoorsAndLightsNearby", &C::CheckDoorsAndLightsNearby)
      .op("StartFlicker", &C::StartFlicker);
}
ENG_REGISTER_COMPONENT(EntityControllerScript);

// The entity's own trace lines ("entity": object, event, activity[, position]):
// what the simulator shows of an unseen presence.
void EntityControllerScript::Note(const char* event, const eng::Vec3* at) {
  eng::Trace& tr = engine().trace();
  if (!tr.enabled()) return;
  auto line = tr.Begin("entity");
  line.Str("object", gameObject().traceName()).Str("event", event).Int("activity", activity);
  if (at) line.Val("position", eng::Value(eng::Value::Array{eng::Value(at->x), eng::Value(at->y), eng::Value(at->z)}));
  line.End();
}

void EntityControllerScript::Start() {
  eng::Engine& e = engine();
  // Room for what a box overlap and a summon gather, kept from here.
  colliders.reserve(32);
  Spawns_Points.reserve(32);
  int wake = game::keys::Get(e.prefs(), game::keys::kFlashlightWakeUp);
  if (wake == 1) flashlightON = true;
  else if (wake == 0) flashlightON = false;

  Point_Player.Reset(gameObject().GetComponent<eng::BoxCollider>());
  body_ = Player ? Player->gameObject().GetComponent<PlayerBody>() : nullptr;
  // The difficulty comes from the store, as the difficulty component reads it
  // in its own Start: which of the two starts first depends on the scene's
  // order of objects, and a designer who reorders them must not change the game.
  if (Dificuldade) {
    dif = game::ReadDifficulty(e.prefs());
  } else {
    e.log().ConfigError(scene().file(), gameObject().traceName(), "Dificuldade",
                        "no difficulty component: the entity stays inert");
    dif = game::kNoStalker;
  }
  flashlight_intensity = Player_Light ? Player_Light->intensity : 0.0f;
  subtract_timer_rest = 0;

  switch (dif) {
    case game::kNoStalker:
      appear_tresh = 11;
      break;
    case game::kNormal:
      appear_tresh = 8;
      Time_until_Awake = 90;
      break;
    case game::kHard:
      appear_tresh = 7;
      Time_until_Awake = 60;
      subtract_timer_rest = 15;
      break;
    default:
      break;
  }
  if (dif == game::kNormal || dif == game::kHard) {
    StartRoutine(Timer());
    StartRoutine(MyUpdate());
    StartRoutine(CheckStateActivity());
  }
}

// ---- the activity model ------------------------------------------------------

eng::Routine EntityControllerScript::MyUpdate() {
  // A loop is the one live copy of the self-restarting heartbeat.
  for (;;) {
    AngerMeter();
    co_await eng::WaitSeconds(kHeartbeat);
  }
}

// Draws a new level whenever the last hold has run out. The integer range leaves out its upper
// bound, so a maximum of 11 gives 1 to 10 and 9 gives 1 to 8. Nothing is drawn during an
// appearance or before Timer sets Entity_Awake.
void EntityControllerScript::AngerMeter() {
  if (Appearing) return;
  if (!Entity_Awake) {
    maximum_activity = 9;
    return;
  }
  if (!stay_in_this_activity) {
    activity = engine().random().Range(1, maximum_activity);
    Note("activity");
    StartRoutine(StayInActivityLevel());
  }
}

eng::Routine EntityControllerScript::StayInActivityLevel() {
  stay_in_this_activity = true;
  // The level at this moment fixes the length: a 6 holds for 15 seconds, a 7 for 20.
  co_await eng::WaitSeconds(activity < 7 ? 15.0f : 20.0f);
  stay_in_this_activity = false;
}

eng::Routine EntityControllerScript::Timer() {
  co_await eng::WaitSeconds(static_cast<float>(Time_until_Awake));
  Entity_Awake = true;
  maximum_activity = 11;
  Note("awake");
}

eng::Routine EntityControllerScript::RespawnTimer() {
  Resting = true;
  // Normal rests 20 to 40 seconds; hard takes 15 off the upper end, giving 20 to 25.
  float rest = engine().random().Range(20.0f, 40.0f - static_cast<float>(subtract_timer_rest));
  maximum_activity = 9;
  Note("rest");
  co_await eng::WaitSeconds(rest);
  Resting = false;
  maximum_activity = 11;
  Note("rested");
}

eng::Routine EntityControllerScript::CheckStateActivity() {
  for (;;) {
    if (Appearing) {
      co_await eng::NextFrame();
      co_await eng::WaitSeconds(kCheckInterval);
      continue;
    }
    StopEMFSound();
    if (activity >= 2) ChanceToInteractWorld();
    // Nothing starts a hunt while the player has just respawned:
    // the activity keeps its value and the first check after the grace acts on it.
    if (activity > appear_tresh && !InGrace()) {
      // The first summon after the entity's own kill only ends the kill's rage: the body would
      // leave as it appeared. That happens without the reader's shriek, so a shriek always means a hunt.
      EntityEnemyScript* hunter = Ghost ? Ghost->GetComponent<EntityEnemyScript>() : nullptr;
      if (hunter && hunter->Rage_Mode && !Ghost->activeSelf()) {
        Note("calm");
        hunter->LeavePlayer();  // restarts the controller (this routine too)
        co_await eng::NextFrame();
        continue;
      }
      Appearing = true;
      StartRoutine(SpawnGhost());
    }
    if (Appearing) co_await eng::NextFrame();
    co_await eng::WaitSeconds(kCheckInterval);
  }
}

// The player is held from the chapter's start until its first spawn and from
// every catch until the respawn (GameControll); each release after the first
// is a respawn, and starts the grace.
void EntityControllerScript::Update() { WatchPlayer(); }

void EntityControllerScript::WatchPlayer() {
  if (!body_ || (dif != game::kNormal && dif != game::kHard)) return;
  if (body_->locked) {
    playerHeld_ = true;
    return;
  }
  if (!playerHeld_) return;
  playerHeld_ = false;
  // The first release is the chapter's first spawn: the awakening delay keeps that minute.
  if (!spawned_) {
    spawned_ = true;
    return;
  }
  graceUntil_ = engine().time().time() + static_cast<double>(respawnGrace);
  Note("grace");
  // A summon or a hunt begun before the catch (another threat's, or a kill
  // whose body is still there) does not carry over onto the respawned player.
  if (!Appearing) return;
  EntityEnemyScript* hunter = Ghost ? Ghost->GetComponent<EntityEnemyScript>() : nullptr;
  if (hunter && hunter->Killed_Player) return;
  const bool bodyOut = Ghost && Ghost->activeSelf();
  // A summon after the entity's own kill only ends the kill's rage (no hunt comes of it): it goes on.
  if (hunter && hunter->Rage_Mode && !bodyOut) return;
  if (bodyOut && hunter) {
    hunter->LeavePlayer();
  } else {
    Appearing = false;
    LeavePlayerAlone();
  }
}

float EntityControllerScript::warningLength() const {
  const float usual = dif == game::kHard ? warningSecondsHard : warningSeconds;
  return summoned_ ? usual : std::max(usual, firstWarningSeconds);
}

float EntityControllerScript::warningRemaining() const {
  if (!Appearing || placed_ || (Ghost && Ghost->activeSelf())) return 0;
  return static_cast<float>(std::max(0.0, warningEnds_ - engine().time().time()));
}

float EntityControllerScript::warningProgress() const {
  if (!Appearing) return 0;
  if (warning_ <= 0) return 1;
  return std::clamp(1.0f - warningRemaining() / warning_, 0.0f, 1.0f);
}

bool EntityControllerScript::InGrace() const {
  return engine().time().time() < graceUntil_;
}

void EntityControllerScript::Caption(std::string_view event, eng::Transform* at) {
  // The option is read here too: with captions off the call's texts are never copied (no allocation).
  if (!Captions || game::keys::Get(engine().prefs(), game::keys::kCaptions) != 1) return;
  for (const EntityCaption& c : Captions_Lines) {
    if (c.event != event) continue;
    game::CallOperation(Captions.get(), "CaptionEvent",
                        eng::Value(eng::Value::Array{eng::Value(c.text), eng::Value(c.text_pt), eng::Value(c.text_es),
                                                     at ? eng::Value(eng::Ref<eng::GameObject>(&at->gameObject()))
                                                        : eng::Value()}));
    return;
  }
}

void EntityControllerScript::StartEMFSound() {
  if (EMF_SOUND) EMF_SOUND->volume = 1.0f;
}

void EntityControllerScript::StopEMFSound() {
  if (EMF_SOUND) EMF_SOUND->volume = 0.0f;
}

void EntityControllerScript::SetFlashlight(float intensity) {
  if (Player_Light) Player_Light->intensity = intensity;
}

// ---- restarts after an appearance -------------------------------------------

void EntityControllerScript::ChangeToAppear() {
  // Cleared before the restart: while it is set, the new heartbeat draws nothing and the new check
  // only waits.
  Appearing = false;
  StopAllRoutines();
  RestartMyLevel();
}

void EntityControllerScript::OnlyChangeAppear() {
  Appearing = false;
  LeavePlayerAlone();
}

void EntityControllerScript::RestartMyLevel() { Restart(true); }

void EntityControllerScript::LeavePlayerAlone() { Restart(false); }

void EntityControllerScript::Restart(bool silenceWarning) {
  // Stopping everything first is what keeps one heartbeat and one check alive.
  StopAllRoutines();
  flash_light_on = true;
  activity = 2;
  // A flicker stopped midway may have left the light at zero.
  SetFlashlight(flashlight_intensity);
  if (silenceWarning && EMF_SOUND) EMF_SOUND->volume = 0.0f;
  // Start runs no routines at this difficulty, so a restart must not bring them to life.
  if (dif == game::kNoStalker) return;
  StartRoutine(RespawnTimer());
  // Besides holding level 2 for 15 seconds, this clears stay_in_this_activity when it ends; a hold
  // stopped above would have left it set and blocked further draws.
  StartRoutine(StayInActivityLevel());
  StartRoutine(MyUpdate());
  StartRoutine(CheckStateActivity());
  // The cooldown routines that would release these four flags were stopped above; without this, a
  // door, whisper or lamp used before the summon would stay barred.
  can_whisper_player_again = true;
  can_close_door_again = true;
  only_one_door = false;
  only_one_light = false;
}

// ---- world events --------------------------------------------------------------

void EntityControllerScript::ChanceToInteractWorld() {
  eng::Random& rnd = engine().random();
  Change_Door_State = rnd.Range(0, 100);
  Change_Whisper_State = rnd.Range(0, 100);
  door_and_light_threshold = static_cast<float>(100 - 10 * activity);

  if (static_cast<float>(Change_Door_State) > door_and_light_threshold && can_close_door_again) {
    can_close_door_again = false;
    Note("door");
    CheckDoorsAndLightsNearby(true, false);
    StartRoutine(ResetDoorState());
  }
  if (static_cast<float>(Change_Whisper_State) > door_and_light_threshold && can_whisper_player_again) {
    can_whisper_player_again = false;
    if (!Scary_sounds.empty()) {
      const eng::AudioClip& clip = Scary_sounds[static_cast<size_t>(rnd.Range(0, static_cast<int>(Scary_sounds.size())))];
      if (_audiosource) _audiosource->PlayOneShot(clip, 1.0f);
    } else if (!reportedWhispers_) {
      reportedWhispers_ = true;
      engine().log().ConfigError(scene().file(), gameObject().traceName(), "Scary_sounds", "no whisper clips");
    }
    Note("whisper");
    // Heard from where the body last stood: the way it will come from.
    Caption("whisper", Ghost ? &Ghost->transform() : nullptr);
    StartRoutine(ResetWhisperState());
  }
}

// Higher levels shorten the upper end of the wait: level 2 gives 18 to 36 seconds, level 10 gives
// 18 to 20. The level is read before waiting, so later changes do not matter.
eng::Routine EntityControllerScript::ResetDoorState() {
  float a = static_cast<float>(activity);
  co_await eng::WaitSeconds(engine().random().Range(18.0f, 40.0f - 2.0f * a));
  can_close_door_again = true;
  only_one_door = false;
}

eng::Routine EntityControllerScript::ResetWhisperState() {
  float a = static_cast<float>(activity);
  co_await eng::WaitSeconds(engine().random().Range(22.0f, 40.0f - 1.5f * a));
  can_whisper_player_again = true;
}

// Level 2 waits 8 to 26 seconds, level 10 waits 8 to 10. Unlike the door's cooldown, this one
// starts only once a lamp has been worked.
eng::Routine EntityControllerScript::ResetLightState() {
  float a = static_cast<float>(activity);
  co_await eng::WaitSeconds(engine().random().Range(8.0f, 30.0f - 2.0f * a));
  only_one_light = false;
}

void EntityControllerScript::CheckDoorsAndLightsNearby(bool door, bool light) {
  if (!Player) return;
  const eng::Vec3 at = Player->position();
  // The controller's own box goes with it, to where the player stands.
  transform().SetPosition(at);
  if (eng::PhysicsOf(scene()).OverlapBox(at, kDoorBox, eng::Quat::Identity(), colliders,
                                         static_cast<uint32_t>(mask)) == 0)
    return;
  for (eng::Collider* c : colliders) {
    eng::GameObject& o = c->gameObject();
    if (door && !only_one_door && o.CompareTag("Door")) {
      Door* d = o.GetComponent<Door>();
      // A locked door is passed over without using up the one door allowed, so a later one in the
      // overlap can still be worked.
      if (d && !d->locked) {
        // Skips further doors, in this overlap and in later calls, until ResetDoorState or Restart
        // clears it.
        only_one_door = true;
        d->InteractDoor(0);
        engine().trace().Begin("entity").Str("object", gameObject().traceName()).Str("event", "door-worked")
            .Str("door", o.traceName()).End();
      }
    }
    if (light && !only_one_light && o.CompareTag("Light")) {
      OnOffLightScript* lamp = o.GetComponentInChildren<OnOffLightScript>();
      if (lamp && lamp->_Light && lamp->_Light->intensity > 0.0f) {
        lamp->ChangeLightState();
        only_one_light = true;
        StartRoutine(ResetLightState());
      }
    }
  }
}

void EntityControllerScript::AddGhostSpawnPoints(eng::Vec3 point) { Spawns_Points.push_back(point); }

void EntityControllerScript::ClearListSpawnPoint() { Spawns_Points.clear(); }

// ---- the summon ----------------------------------------------------------------

eng::Routine EntityControllerScript::SpawnGhost() {
  StartEMFSound();
  placed_ = false;
  Note("warning");
  Caption("warning", nullptr);
  const float warning = warningLength();
  summoned_ = true;
  warning_ = warning;
  warningEnds_ = engine().time().time() + static_cast<double>(warning);
  co_await eng::WaitSeconds(warning);

  const eng::Vec3 at = Player ? Player->position() : eng::Vec3::Zero();
  eng::PhysicsOf(scene()).OverlapBox(at, kSpawnBox, eng::Quat::Identity(), colliders,
                                     static_cast<uint32_t>(SpawnMask));
  for (eng::Collider* c : colliders)
    if (c->gameObject().CompareTag("Spawns")) AddGhostSpawnPoints(c->gameObject().transform().position());

  EntityEnemyScript* hunter = Ghost ? Ghost->GetComponent<EntityEnemyScript>() : nullptr;
  for (size_t i = 0; i < Spawns_Points.size(); ++i) {
    Spawn_Ghost_Pos = Spawns_Points[i];
    if (eng::Vec3::Distance(Spawn_Ghost_Pos, at) > minimum_distance) {
      if (Ghost) {
        Ghost->transform().SetPosition(Spawn_Ghost_Pos);
        Note("appear", &Spawn_Ghost_Pos);
        Ghost->SetActive(true);
        Caption("appear", &Ghost->transform());
        if (hunter) hunter->ChangeRageMode(Player ? Player->position() : at);
      }
      ClearListSpawnPoint();
      placed_ = true;
      co_await eng::NextFrame();
      co_return;
    }
  }
  // No spawn point far enough: it appears where it last stood, and the points
  // gathered now stay in the list for the next summon to test first.
  if (Ghost) {
    const eng::Vec3 stood = Ghost->transform().position();
    Note("appear", &stood);
    Ghost->SetActive(true);
    Caption("appear", &Ghost->transform());
    if (hunter) hunter->ChangeRageMode(Player ? Player->position() : at);
  }
}

// ---- the flashlight flicker ----------------------------------------------------

void EntityControllerScript::StartFlicker() {
  if (flashlightON) StartRoutine(StartFlickerRoutine());
}

eng::Routine EntityControllerScript::StartFlickerRoutine() {
  float clock = 0;
  // At 60 frames a second each pass adds about 0.017, which makes some 174 passes; with waits
  // averaging 0.125 seconds the flicker lasts about 22 seconds.
  while (clock < kFlickerLength) {
    float wait = engine().random().Range(0.05f, 0.2f);
    // The clock counts frames, not the drawn waits: a faster frame rate flickers longer.
    clock += engine().time().deltaTime();
    flash_light_on = !flash_light_on;
    co_await eng::WaitSeconds(wait);
    SetFlashlight(flash_light_on ? 0.0f : flashlight_intensity);
  }
  // The loop may end on a dark step, so the saved brightness is put back.
  flash_light_on = true;
  SetFlashlight(flashlight_intensity);
}
