// The haunting entity's unseen presence: an activity level drawn on timers
// (awakening delay, holds, rests), a five-second check that turns activity
// into world events (a door near the player, a whisper, a lamp on request)
// and, above the difficulty's threshold, a summon of the hunting body at a
// spawn point away from the player; and the flashlight flicker.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/lights.h"
#include "platform/math.h"
#include "platform/objects.h"
#include "platform/physics.h"
#include "platform/registry.h"

class DifficultyScript;
class PlayerBody;

// A line the player reads when the entity does something (its captions):
// `event` is "whisper", "warning", "appear" or "hunt".
struct EntityCaption {
  static void Reflect(eng::TypeBuilder<EntityCaption>& t);
  std::string event;
  std::string text;
  std::string text_pt;
  std::string text_es;
};

class EntityControllerScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<EntityControllerScript>& t);

  eng::Ref<eng::GameObject> Ghost;  // the hunting body (EntityEnemyScript)
  eng::Ref<eng::Transform> Player;
  eng::Ref<eng::BoxCollider> Point_Player;
  eng::Ref<eng::Light> Player_Light;
  float flashlight_intensity = 0;
  bool flash_light_on = true;
  std::vector<eng::Collider*> colliders;  // the last box overlap; valid only within the step that made it
  int mask = 0;
  int SpawnMask = 0;
  std::vector<eng::Vec3> Spawns_Points;
  float minimum_distance = 15;
  eng::Vec3 Spawn_Ghost_Pos;
  bool Appearing = false;
  eng::Ref<DifficultyScript> Dificuldade;
  int dif = 0;
  int Change_Door_State = 0;
  int Change_Whisper_State = 0;
  int appear_tresh = 0;
  bool can_close_door_again = true;
  bool can_whisper_player_again = true;
  bool Entity_Awake = false;
  int Time_until_Awake = 0;
  eng::Ref<eng::AudioSource> _audiosource;
  std::vector<eng::AudioClip> Scary_sounds;
  int activity = 0;
  int maximum_activity = 0;
  float door_and_light_threshold = 0;
  bool stay_in_this_activity = false;
  int subtract_timer_rest = 0;
  bool only_one_door = false;
  bool only_one_light = false;
  eng::Ref<eng::AudioSource> EMF_SOUND;
  bool Resting = false;
  bool flashlightON = false;
  // The scene's captions (Captions, called through "CaptionEvent") and the
  // lines of the entity's events; without them nothing is captioned.
  eng::Ref<eng::Component> Captions;
  std::vector<EntityCaption> Captions_Lines;
  // Seconds after each respawn of the player (whoever killed) during which no
  // summon starts; a summon or hunt under way at the respawn ends there.
  float respawnGrace = 30;
  // Seconds from the meter's shriek (the summon's warning) to the body's appearance, on normal and
  // on hard: the time a player has to hide.
  float warningSeconds = 5;
  float warningSecondsHard = 5;
  // The first summon's warning in the chapter, on either difficulty, when longer than the above
  // (0: none): a newcomer's first shriek leaves time to find how a chest is got into.
  float firstWarningSeconds = 0;

  void Start() override;
  // Watches the player's spawns (the grace).
  void Update() override;

  // Ends an appearance that ended with a kill (the hunter, 2 s after it).
  void ChangeToAppear();
  // Ends an appearance without a kill.
  void OnlyChangeAppear();
  // The restart after a kill; callers clear Appearing first.
  void RestartMyLevel();
  // The restart after the entity gave up; callers clear Appearing first.
  void LeavePlayerAlone();
  void StartEMFSound();
  void StopEMFSound();
  void AngerMeter();

  // World events and the summon.
  void ChanceToInteractWorld();
  void CheckDoorsAndLightsNearby(bool door, bool light);
  void AddGhostSpawnPoints(eng::Vec3 point);
  void ClearListSpawnPoint();
  void StartFlicker();

  eng::Routine MyUpdate();
  eng::Routine Timer();
  eng::Routine StayInActivityLevel();
  eng::Routine RespawnTimer();
  eng::Routine CheckStateActivity();
  eng::Routine ResetDoorState();
  eng::Routine ResetWhisperState();
  eng::Routine ResetLightState();
  eng::Routine SpawnGhost();
  eng::Routine StartFlickerRoutine();

  // Captions the event (a row of Captions_Lines), with its side seen from the
  // player when `at` is given.
  void Caption(std::string_view event, eng::Transform* at);
  // Whether the player respawned less than respawnGrace seconds ago.
  bool InGrace() const;

  // The warning's length on the scene's difficulty (the first summon's until that one starts).
  float warningLength() const;

  // Whether the running summon has placed the body yet.
  bool summonPlaced() const { return placed_; }
  // Seconds left of the running summon's warning, before the body appears (0 when none runs).
  float warningRemaining() const;
  // The running summon's warning as a share gone by, 0 at the shriek to 1 at the appearance.
  float warningProgress() const;

 private:
  void Restart(bool silenceWarning);
  void SetFlashlight(float intensity);
  void Note(const char* event, const eng::Vec3* at = nullptr);
  void WatchPlayer();
  PlayerBody* body_ = nullptr;
  bool playerHeld_ = false;
  bool spawned_ = false;
  double graceUntil_ = 0;
  bool placed_ = false;
  bool reportedWhispers_ = false;
  bool summoned_ = false;  // a summon has begun in this chapter
  double warningEnds_ = 0;  // when the running summon's warning ends
  float warning_ = 0;       // its length
};
