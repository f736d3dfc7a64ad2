// The chainsaw stalker: patrols random waypoints, sees the player in a cone
// confirmed by a ray, stands alert for 4.6 s while turning after the player,
// sprints at the player's true position for a fixed time, rests, and patrols
// again. Touching the player while its chase is armed kills at once; it
// reappears at its spawn point 4 s later. It ramps its own chase music.
#pragma once

#include <string_view>
#include <vector>

#include "common/respawn_grace.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/math.h"
#include "platform/navigation.h"
#include "platform/objects.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/routines.h"

class GameScreen;
class PlayerController;

class ChainsawManScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<ChainsawManScript>& t);
  ChainsawManScript() : Patrolling(true), in_game(true) {}

  // What it is doing; each mode is entered by one function (Enter...):
  // Patrol (walking its waypoints) -> sight -> Alert (standing 4.6 s, turning
  // after the player) -> Sprint (at the player, the difficulty's time) ->
  // Rest (standing, Rest_timer_duration) -> Patrol. A touch while the kill
  // volume is armed (from the first alert to the end of the chase after a
  // kill) -> Kill (4 s, then back at its spawn point) -> Patrol. A respawn of
  // the player during Alert or Sprint -> Patrol.
  enum class Mode { Patrol, Alert, Sprint, Rest, Kill };
  static std::string_view ModeName(Mode m);
  Mode state() const { return mode_; }

  int Obstacle_Mask = 0;  // layer masks (-1 for every layer)
  int Player_Mask = 0;
  eng::Ref<eng::Transform> Spawn_Point;
  eng::Ref<eng::Transform> Model;
  float Walk_Speed = 0;
  float Sprint_Speed = 0;
  float View_Radius = 0;
  float View_Angle = 0;  // full width of the cone, degrees

 private:
  float _view_radius_save = 0;

 public:
  bool Saw_Player = false;
  bool Chasing = false;
  bool Stop = false;
  bool Patrolling;
  float Rest_timer_duration = 0;
  float Sprinting_duration = 0;
  eng::Vec3 Destination;

 private:
  int difficulty = 0;
  int difficulty_timer = 0;

 public:
  bool Arrived_Destination_Waypoint = false;

 private:
  Mode mode_ = Mode::Patrol;
  // The kill under way ended a chase (the volume stays armed after a kill, so
  // a touch while it walks kills too).
  bool killEndedChase_ = false;
  bool _player_down = false;  // from a kill until the player has control again (not seen meanwhile)

 public:
  bool in_game;
  bool Resting_after_Chase = false;
  bool can_Kill_player = false;
  eng::Ref<eng::Transform> Player;
  eng::Ref<PlayerController> Player_controller;

 private:
  eng::Ref<eng::BoxCollider> _bc;
  eng::Ref<eng::NavAgent> Agent;

 public:
  eng::Ref<GameScreen> GC;
  eng::Ref<eng::AudioSource> _AudioSource;
  std::vector<eng::AudioClip> _Audioclips;  // patrol, alert, sprint, end of chase, kill, contact
  eng::Ref<eng::Animator> _anim;
  std::vector<eng::Ref<eng::Transform>> Waypoints;

 private:
  int WaypointsLength = 0;

 public:
  int _ghostmode = 0;
  int chaseMusic = 0;
  eng::Ref<eng::AudioSource> dangerAmbient;
  // After every spawn (the scene's start, its own respawn, the player's) it
  // does not see the player for a while.
  game::RespawnGrace grace;

  // Length of the alert pose before the sprint, and the respawn delay.
  static constexpr float kAlertSeconds = 4.6f;
  static constexpr float kRespawnSeconds = 4.0f;
  // A waypoint counts as reached within this distance.
  static constexpr float kArrivalDistance = 3.0f;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(eng::GameObject& other) override;
  // The game controller's respawn: the grace starts (difficulty: game::Difficulty)
  // and a chase still running is called off.
  void StartRespawnGrace(int difficulty);
  bool inGrace() const;
  // The player is inside a hiding place: neither seen nor cut.
  bool playerHidden() const;

  // The direction (sin, 0, cos) of an angle in degrees; with `angleIsGlobal`
  // the stalker's own yaw is added first. A scene tool's helper.
  eng::Vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;

  // Read access for tests and probes.
  bool killedPlayer() const { return mode_ == Mode::Kill; }
  // A chase (the alert, the sprint) or the kill that ended one: its music plays.
  bool midChase() const {
    return mode_ == Mode::Alert || mode_ == Mode::Sprint || (mode_ == Mode::Kill && killEndedChase_);
  }
  int waypointsLength() const { return WaypointsLength; }
  int sprintExtraSeconds() const { return difficulty_timer; }
  float savedViewRadius() const { return _view_radius_save; }

 private:
  bool SearchPlayer();
  bool RayCastCheck();
  void StartChase();
  void EnterAlert();
  void EnterSprint();
  void EnterRest();
  // Back to the patrol from a rest, a kill or a chase called off by a respawn.
  void EnterPatrol();
  void GoToDestination();
  void GoToNewWaypoint();
  void SetDestinationWaypoint();
  void LookAtDestination();
  void AmbientChange();
  void ResetEnemyStats();
  void KillPlayer();
  void Respawn();
  void BackToPatrol();
  eng::Routine Sprinting();
  eng::Routine RestartPatrolling();
  eng::Routine MyRespawn();

  const eng::AudioClip& Clip(size_t index) const;
  void SetClipAndPlay(size_t index);
  void PlayOnce(size_t index);
  void SetAgentSpeed(float speed);
  void SetAnim(const char* name, bool value);
  void ResetModel();
};
