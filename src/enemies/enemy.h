// The main stalker: patrols its waypoints, senses and sees the player, screams
// once per search cycle, chases at the difficulty's speeds, follows for a while
// after losing sight, searches the last seen point, opens doors in its way,
// answers noise lures, catches the player in the open and pulls the player out
// of a hiding place it saw the player enter.
//
// Each frame: SearchPlayer, CatchingPlayer, DoorCheck, CheckLastPoint,
// PatrolWayPoints, CheckHidePlace, then the agent's speed. Several of them set
// the agent's destination; the last one in a frame holds, so a hiding place
// wins over a waypoint, a waypoint over the last seen point, and that over the
// chase.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/respawn_grace.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/math.h"
#include "platform/navigation.h"
#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/routines.h"

class PlayerController;
class HidePlace;
class DifficultyScript;
class IKControl;

class Enemy : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<Enemy>& t);

  eng::Ref<PlayerController> player;
  eng::Ref<eng::Transform> head;
  int searchLayers = 0;

 private:
  eng::Ref<eng::NavAgent> agent;
  float walkBlend = 0;  // written to "Magnitude" while the agent walks: 0 stands, 1 walks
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

  // Where a search for the player stands (searchState).
  enum SearchState : int {
    kSearchFree = 0,          // free to walk to the last seen point
    kSearchAtPoint = 1,       // standing at a reached point (also right after a respawn)
    kSearchAtHidePlace = 2,   // waiting at a hiding place
  };
  // The stalker's side of a catch (catchPlayerState).
  enum CatchState : int {
    kNoCatch = 0,
    kCatchTurning = 1,          // stalker, player and camera turn toward each other
    kCatchStrikingInOpen = 2,   // waits for the respawn
    kCatchHidePlaceCheck = 3,   // the check of the hiding place is due
    kCatchStrikingFromBed = 4,  // waits for the respawn
  };

 private:
  bool chasePlayer = false;
  bool searchPlayer = false;
  int searchState = kSearchFree;
  eng::Ref<HidePlace> playerHidePlace;

 public:
  std::vector<std::string> footSteps;  // content file names; entry 0 is never played
  std::string catchSound;
  std::string hitSound;

 private:
  eng::Ref<eng::AudioSource> stepSource;  // the footsteps

 public:
  std::vector<eng::Ref<eng::Transform>> wayPoints;
  float wayPointWaitTime = 0;

 private:
  int currentWaypoint = -1;  // the waypoint walked to, -1 for none

 public:
  float playerLookSpeed = 0;
  float catchDistance = 0;

 private:
  int catchPlayerState = kNoCatch;
  // The point to search: where the player was last seen or sensed, or a lure;
  // none while there is nothing to search (a point at the world's origin is a point too).
  std::optional<eng::Vec3> lastSawPoint;

 public:
  // The scene's difficulty component; the stalker asks it for every speed change.
  eng::Ref<DifficultyScript> Dificuldade;
  std::string I_see_you;
  bool agonizing = false;
  bool can_warn = true;
  bool EnemyJill = false;
  int _ghostmode = 0;
  // After every spawn it neither sees nor senses the player for a while.
  game::RespawnGrace grace;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Lures the stalker to `pos` (noise lures).
  void CallEnemy(eng::Vec3 pos);
  // Puts the stalker back into its state after a death (the controller has
  // already moved it to its spawn point).
  void RestartEnemyStats();
  // Remembers the hiding place the player has just entered in sight of the stalker.
  void SendHidePlace();
  // Animation events: a footstep of the walk and run clips, the blow of a catch.
  void FootStepPlay();
  void PlayAnimationSound();
  // The game controller's respawn: the grace starts (difficulty: game::Difficulty).
  void StartRespawnGrace(int difficulty);
  bool inGrace() const;

  // What the stalker is doing, as the trace names it (ModeName).
  enum class Mode { Patrol, Scream, Chase, Follow, Search, Wait, HidePlace, Catch, Idle };
  static std::string_view ModeName(Mode m);

  // Read access for the controller's tests and the simulator's probes.
  int catchState() const { return catchPlayerState; }
  int searchStateValue() const { return searchState; }
  // The point it is to search, none when there is none.
  std::optional<eng::Vec3> pointToSearch() const { return lastSawPoint; }
  // The same, the world's origin for none (older tests' reading).
  eng::Vec3 lastSeenPoint() const { return lastSawPoint.value_or(eng::Vec3::Zero()); }
  HidePlace* rememberedHidePlace() const { return playerHidePlace.get(); }
  bool chasing() const { return chasePlayer; }
  bool searching() const { return searchPlayer; }
  int wayPointIndex() const { return currentWaypoint; }
  eng::NavAgent* navAgent() const { return agent.get(); }
  // The stalker's mode, and its name in the trace ("patrol", "scream", "chase",
  // "follow", "search", "wait", "hideplace", "catch", "idle").
  Mode state() const;
  std::string_view mode() const { return ModeName(state()); }

 private:
  void CheckTargets();
  void SearchPlayer();
  bool PlayerRaycast();
  bool PlayerFOV();
  void CheckLastPoint();
  // Whether the walk to the point to search has stopped getting nearer:
  // `pathLeft`, the way left along its path there, has not shrunk for a while.
  // Asked only while the stalker walks there (not held at a waypoint).
  bool SearchStalled(eng::Vec3 point, float pathLeft);
  // The same for a walk watched by `watch` (the search's, or the waypoint's).
  struct WalkWatch;
  bool Stalled(std::optional<WalkWatch>& watch, eng::Vec3 point, float pathLeft, double seconds);
  void PatrolWayPoints();
  void DoorCheck();
  void EnemySetDestination(eng::Vec3 pos);
  // Closes the search (searched point, waypoint, search cycle); ResetSearchStates
  // also gives it the walk's pose and speed, to walk on.
  void ForgetSearch();
  void ResetSearchStates();
  void WarnPlayer();
  void CatchingPlayer();
  void CheckHidePlace();
  void ChangeVel(bool chasing);
  // Distance to `pos` where it meets the navigation mesh, and whether the
  // agent stands within its stopping distance of it (NavAgent::Reached).
  float DistanceTo(eng::Vec3 pos) const;
  bool Reached(eng::Vec3 pos) const;
  // `pos`, moved onto the navigation mesh when a mesh point lies within `radius`.
  eng::Vec3 Snap(eng::Vec3 pos, float radius) const;
  void SetAnimFloat(std::string_view name, float v);
  void SetAnimBool(std::string_view name, bool v);
  void SetIkActive(bool on);
  void TraceMode();
  void TellCatch();
  void StopRoutines();
  // Starts the wait that ends the following again for the time it has left.
  void ResumeFollowWait();
  void EndScream();

  eng::Routine WaitLostTime(float seconds);
  // Standing at the waypoint reached, then the next one is chosen.
  eng::Routine WaitAtWaypoint();
  // Standing at the searched point reached, then the search is over.
  eng::Routine WaitAtSearchedPoint();
  // What both stands share: the stand's pose, then the patrol's time.
  void BeginStand();
  void EndStand();
  eng::Routine AnimAgony();
  eng::Routine WaitOnHidePlace();
  void LeaveHidePlace();

  std::vector<eng::AudioClip> footClips_;
  eng::AudioClip catchClip_;
  eng::AudioClip hitClip_;
  std::optional<Mode> tracedMode_;
  float speedBeforeScream_ = 0;
  // A WaitAtWaypoint or a WaitAtSearchedPoint is running.
  bool standingWait_ = false;
  bool searchWait_ = false;
  // Scene time at which following the player after sight was lost ends
  // (WaitLostTime); negative while no such wait runs.
  double followEndsAt_ = -1;
  // A walk to a point (the point to search, the waypoint): the nearest it got, and since when.
  struct WalkWatch {
    eng::Vec3 point;
    float nearest = 0;
    double since = 0;
  };
  std::optional<WalkWatch> searchWatch_, waypointWatch_;
  // The object was switched off, which dropped every routine.
  bool routinesDropped_ = false;
};
