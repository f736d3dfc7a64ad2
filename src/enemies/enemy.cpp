#include "enemies/enemy.h"

#include <algorithm>

#include "common/game_screen.h"
#include "common/prefs_keys.h"
#include "common/script_calls.h"
#include "enemies/difficulty_script.h"
#include "enemies/ik_control.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "player/player_controller.h"
#include "world/doors/door.h"
#include "world/doors/door_siders.h"
#include "world/doors/hide_place.h"
#include "world/object_lists.h"

namespace {

// Within this of a last seen point the search there counts as done.
constexpr float kSearchReach = 2.0f;
// Snapping radii onto the navigation mesh: where the point is stored, and where it is walked to.
constexpr float kStoreSnap = 1.0f;
constexpr float kWalkSnap = 1.5f;
// A search whose walk has got no nearer than this for that long has gone as near as it can.
constexpr float kSearchProgress = 0.25f;
constexpr double kSearchStallSeconds = 3.0;
// A waypoint: longer, so a walk held a while by a door it opens or by the player in its way goes on.
constexpr double kWaypointStallSeconds = 12.0;
constexpr float kScreamSeconds = 2.0f;
constexpr float kDoorRay = 1.0f;
// The open catch strikes once the camera is this close to looking at the head.
constexpr float kFacedDegrees = 4.0f;

// The names the stalker's animator must carry.
constexpr std::string_view kMagnitude = "Magnitude";  // the walk blend: 0 stands, 1 walks
constexpr std::string_view kChasing = "Chasing";      // 1 runs
constexpr std::string_view kPatrol = "Patrol";        // waits where it stands
constexpr std::string_view kHitId = "HitID";          // which blow the strike plays
constexpr std::string_view kHitPlayer = "HitPlayer";  // the strike
constexpr std::string_view kAgonyState = "agony";
constexpr std::string_view kSpeed = "Speed";  // the agent's speed: the walk and run play at it

eng::Vec3 Flat(eng::Vec3 from, eng::Vec3 to) { return {to.x - from.x, 0, to.z - from.z}; }

}  // namespace

void Enemy::Reflect(eng::TypeBuilder<Enemy>& t) {
  t.field("player", &Enemy::player)
      .field("head", &Enemy::head)
      .field("searchLayers", &Enemy::searchLayers)
      .field("Scream", &Enemy::Scream)
      .field("doorsLayer", &Enemy::doorsLayer)
      .field("seeDistance", &Enemy::seeDistance).state().unit("units")
      .field("enemyFOV", &Enemy::enemyFOV)
      .field("closeDistance", &Enemy::closeDistance).unit("units")
      .field("lostTime", &Enemy::lostTime).unit("s")
      .field("patrolTime", &Enemy::patrolTime).unit("s")
      .field("walkSpeed", &Enemy::walkSpeed).state().unit("units/s")
      .field("seePlayer", &Enemy::seePlayer).state()
      .field("footSteps", &Enemy::footSteps)
      .field("catchSound", &Enemy::catchSound)
      .field("hitSound", &Enemy::hitSound)
      .field("wayPoints", &Enemy::wayPoints)
      .field("wayPointWaitTime", &Enemy::wayPointWaitTime).unit("s")
      .field("playerLookSpeed", &Enemy::playerLookSpeed).unit("degrees/s")
      .field("catchDistance", &Enemy::catchDistance).unit("units")
      .field("Dificuldade", &Enemy::Dificuldade)
      .field("I_see_you", &Enemy::I_see_you)
      .field("agonizing", &Enemy::agonizing).state()
      .field("can_warn", &Enemy::can_warn).state()
      .field("EnemyJill", &Enemy::EnemyJill)
      .field("_ghostmode", &Enemy::_ghostmode).state()
      .field("grace", &Enemy::grace);
  t.op("RestartEnemyStats", &Enemy::RestartEnemyStats)
      .op("StartRespawnGrace", &Enemy::StartRespawnGrace)
      .op("SendHidePlace", &Enemy::SendHidePlace)
      .op("FootStepPlay", &Enemy::FootStepPlay)
      .op("PlayAnimationSound", &Enemy::PlayAnimationSound);
}
ENG_REGISTER_COMPONENT(Enemy);

void Enemy::Awake() {
  stepSource.Reset(gameObject().GetComponent<eng::AudioSource>());
  agent.Reset(gameObject().GetComponent<eng::NavAgent>());
  if (agent) agent->speed = walkSpeed;
  animator.Reset(gameObject().GetComponent<eng::Animator>());
  lastSawPoint.reset();
  currentWaypoint = -1;
  chasePlayer = false;
  _ghostmode = game::keys::Get(engine().prefs(), game::keys::kGhostMode);
  if (_ghostmode == 1) {
    // Neither seen nor sensed, so never caught; and the player walks through.
    seeDistance = 0;
    if (auto* capsule = gameObject().GetComponent<eng::CapsuleCollider>()) capsule->SetEnabled(false);
  }

  // Clips are loaded once here so that no step of a frame touches the files.
  footClips_.clear();
  for (const auto& f : footSteps) footClips_.push_back(f.empty() ? eng::AudioClip() : eng::LoadAudioClip(engine(), f));
  if (!catchSound.empty()) catchClip_ = eng::LoadAudioClip(engine(), catchSound);
  if (!hitSound.empty()) hitClip_ = eng::LoadAudioClip(engine(), hitSound);

  CheckTargets();

  if (!player) game::LogContentProblem(*this, "player", "no player set: the stalker stands still");
  if (!agent) game::LogContentProblem(*this, "NavAgent", "no path agent on the stalker: it cannot walk");
  if (!head) game::LogContentProblem(*this, "head", "no head point: no sight window and no door ray");
  if (wayPoints.size() < 2) game::LogContentProblem(*this, "wayPoints", "fewer than two waypoints: it does not patrol");
  if (footSteps.size() < 2) game::LogContentProblem(*this, "footSteps", "fewer than two footsteps: it walks silently");
}

// The places it walks to must meet the navigation mesh within its reach:
// its waypoints (entry 0 is never walked to) and every hiding place's point
// in front of it.
void Enemy::CheckTargets() {
  if (!agent) return;
  for (size_t i = 1; i < wayPoints.size(); ++i)
    agent->CheckTarget(*this, "wayPoints[" + std::to_string(i) + "]", wayPoints[i].get());
  for (eng::Component* c : scene().components())
    if (auto* place = dynamic_cast<HidePlace*>(c); place && place->enemyPosition)
      agent->CheckTarget(*place, "enemyPosition", place->enemyPosition.get());
}

// Switching the object off drops its routines, the scream's end among them
// (the difficulty's check switches the stalker off on difficulty 0, and may do
// so mid-scream); back on, it would stay "agonizing" and hold at speed 0.
// The same holds for the following after sight was lost: back on, it ends
// when it would have.
void Enemy::OnEnable() {
  if (agonizing) EndScream();
  if (routinesDropped_) ResumeFollowWait();
  routinesDropped_ = false;
}

// Switching the object off stops the waits too (disabling only the component
// does not).
void Enemy::OnDisable() {
  if (!gameObject().activeInHierarchy()) {
    standingWait_ = searchWait_ = false;
    routinesDropped_ = true;
  }
}

void Enemy::Update() {
  if (!player) return;
  SearchPlayer();
  CatchingPlayer();
  DoorCheck();
  CheckLastPoint();
  PatrolWayPoints();
  CheckHidePlace();
  if (agent && agent->enabled()) {
    SetAnimFloat(kMagnitude, walkBlend);
    agent->speed = walkSpeed;
    game::SetAnimatorFloat(animator.get(), kSpeed, walkSpeed);
  } else {
    SetAnimFloat(kMagnitude, 0);
  }
  TraceMode();
}

// ---- perception -----------------------------------------------------------

bool Enemy::PlayerRaycast() {
  eng::Vec3 from = transform().position();
  eng::RaycastHit hit;
  if (!eng::PhysicsOf(scene()).Raycast(from, player->transform().position() - from, seeDistance, hit)) return false;
  return hit.object == &player->gameObject();
}

bool Enemy::PlayerFOV() {
  if (!head) return false;
  float a = eng::Vec3::Angle(player->transform().position() - head->position(), head->forward());
  return enemyFOV.x <= a && a <= enemyFOV.y;
}

void Enemy::SearchPlayer() {
  eng::Vec3 target = player->transform().position();
  // In the grace after a spawn the player is as good as hidden: no sight, no sensing.
  bool hidden = static_cast<bool>(player->hidePlace) || inGrace();

  // Close sensing hears a walking player nearby; it only marks the point.
  if (!seePlayer && eng::Vec3::Distance(transform().position(), target) <= closeDistance && !hidden &&
      player->playerMoving && PlayerRaycast())
    lastSawPoint = Snap(target, kStoreSnap);

  if (PlayerRaycast() && PlayerFOV() && !hidden) {
    seePlayer = true;
    chasePlayer = true;
    // The search it had open is over; its run stays the chase's (the walk's
    // pose, written too, flickered "Magnitude" and "Chasing" every frame of a chase).
    ForgetSearch();
    ChangeVel(true);
    walkBlend = 0;
    SetAnimFloat(kMagnitude, 0);
    SetAnimFloat(kChasing, 1);
    if (agonizing) {
      walkSpeed = 0;
    } else {
      StopRoutines();
      ChangeVel(true);
    }
  } else if (seePlayer && !searchPlayer) {
    searchPlayer = true;
    seePlayer = false;
    followEndsAt_ = engine().time().time() + lostTime;
    StartRoutine(WaitLostTime(lostTime));
  } else {
    seePlayer = false;
  }

  if (seePlayer || chasePlayer) {
    EnemySetDestination(target);
    if (can_warn) WarnPlayer();
    SetAnimFloat(kMagnitude, 0);
    SetAnimFloat(kChasing, 1);
    walkBlend = 0;
  }
}

void Enemy::WarnPlayer() {
  if (Scream) Scream->Play();
  can_warn = false;
  StartRoutine(AnimAgony());
}

eng::Routine Enemy::AnimAgony() {
  speedBeforeScream_ = walkSpeed;
  walkSpeed = 0;
  agonizing = true;
  if (animator) animator->Play(kAgonyState);
  co_await eng::WaitSeconds(kScreamSeconds);
  EndScream();
  ChangeVel(true);
}

// Without a difficulty that writes speeds (Level_2 chapters, or before the
// difficulty is known) the stalker takes back the speed it had.
void Enemy::EndScream() {
  agonizing = false;
  if (walkSpeed == 0) walkSpeed = speedBeforeScream_;
}

// A scream cut short by a stop must not leave the stalker agonizing: every
// later sighting would hold it at speed 0, and a respawn keeps the flag.
// Nor may a stop end the following after sight was lost: that wait is the only
// thing that ever lets the stalker give the player up. Cut short by the new
// waypoint after a searched point, or by a hiding-place check the player had
// already left, it left the stalker following for good, standing beside a
// player it could neither see nor catch. So it goes on for the time it had
// left; only sight (which starts it anew at the next loss) and the respawn
// end it.
void Enemy::StopRoutines() {
  StopAllRoutines();
  standingWait_ = searchWait_ = false;
  if (agonizing) EndScream();
  ResumeFollowWait();
}

void Enemy::ResumeFollowWait() {
  if (followEndsAt_ < 0) return;
  if (seePlayer || !chasePlayer) {
    followEndsAt_ = -1;
    return;
  }
  double left = followEndsAt_ - engine().time().time();
  StartRoutine(WaitLostTime(left > 0 ? static_cast<float>(left) : 0.0f));
}

eng::Routine Enemy::WaitLostTime(float seconds) {
  co_await eng::WaitSeconds(seconds);
  followEndsAt_ = -1;
  if (player) lastSawPoint = Snap(player->transform().position(), kStoreSnap);
  chasePlayer = false;
}

// ---- search and patrol ----------------------------------------------------

void Enemy::CheckLastPoint() {
  if (seePlayer || !lastSawPoint || searchState != kSearchFree) return;
  lastSawPoint = Snap(*lastSawPoint, kWalkSnap);
  // Whether the last frame left it walking there (a stand at its waypoint may have held it instead).
  const bool walkingThere =
      agent && agent->enabled() && eng::Vec3::Distance(agent->destination(), *lastSawPoint) < 0.01f;
  // The way left along its path (a detour may lead away from the point for a while).
  const float pathLeft = walkingThere ? agent->remainingDistance() : 0.0f;
  if (!walkingThere) searchWatch_.reset();
  EnemySetDestination(*lastSawPoint);
  if (DistanceTo(*lastSawPoint) <= kSearchReach || (walkingThere && SearchStalled(*lastSawPoint, pathLeft))) {
    eng::Vec3 here = transform().position();
    EnemySetDestination(here);
    lastSawPoint.reset();
    searchWatch_.reset();
    searchState = kSearchAtPoint;
    SetAnimBool(kPatrol, true);
    StartRoutine(WaitAtSearchedPoint());
  }
}

// A point no path reaches (beyond a cell's bars, say) is walked to as near as
// the mesh goes; standing there, it would never be reached and the stalker
// would search it for good. Once the walk has stopped getting nearer for a
// while, it is as reached as it can be.
bool Enemy::SearchStalled(eng::Vec3 point, float d) { return Stalled(searchWatch_, point, d, kSearchStallSeconds); }

bool Enemy::Stalled(std::optional<WalkWatch>& watch, eng::Vec3 point, float d, double seconds) {
  const double now = engine().time().time();
  const bool samePoint = watch && eng::Vec3::Distance(watch->point, point) <= kSearchReach;
  if (!samePoint || d < watch->nearest - kSearchProgress || walkSpeed <= 0) {
    watch = WalkWatch{point, std::min(d, samePoint ? watch->nearest : d), now};
    return false;
  }
  return now - watch->since >= seconds;
}

void Enemy::PatrolWayPoints() {
  // Entry 0 is never chosen, so a patrol needs two entries at least.
  if (wayPoints.size() < 2) return;
  if (!seePlayer && !searchPlayer && currentWaypoint == -1) {
    StopRoutines();
    int i = engine().random().Range(1, static_cast<int>(wayPoints.size()));
    if (wayPoints[i]) EnemySetDestination(wayPoints[i]->position());
    currentWaypoint = i;
  }
  if (currentWaypoint == -1 || !wayPoints[currentWaypoint]) return;
  const eng::Vec3 target = wayPoints[currentWaypoint]->position();
  // A waypoint it cannot get nearer to (a leaf or a piece of furniture in the way) is as reached
  // as it can be once the walk has stopped getting nearer for a while, as a point to search is:
  // else it would walk on the spot there for good.
  const bool walkingThere = agent && agent->enabled() && !standingWait_ &&
                            eng::Vec3::Distance(agent->destination(), target) < 0.01f;
  if (!walkingThere) waypointWatch_.reset();
  const bool stalled = walkingThere && Stalled(waypointWatch_, target, agent->remainingDistance(), kWaypointStallSeconds);
  // Standing there keeps it stopped every frame; one wait, begun on arrival,
  // ends the stand (the first of the waits a stand would start each frame
  // is the one that counts: the new waypoint of the next frame stops the
  // rest).
  if (Reached(target) || stalled) {
    waypointWatch_.reset();
    EnemySetDestination(transform().position());
    if (!standingWait_) StartRoutine(WaitAtWaypoint());
  }
}

eng::Routine Enemy::WaitAtWaypoint() {
  standingWait_ = true;
  BeginStand();
  co_await eng::WaitSeconds(patrolTime);
  standingWait_ = false;
  EndStand();
}

eng::Routine Enemy::WaitAtSearchedPoint() {
  searchWait_ = true;
  BeginStand();
  co_await eng::WaitSeconds(patrolTime);
  searchWait_ = false;
  lastSawPoint.reset();
  EndStand();
}

void Enemy::BeginStand() {
  walkBlend = 0;
  SetAnimFloat(kMagnitude, 0);
  SetAnimFloat(kChasing, 0);
}

// The stand is over: the next frame chooses a waypoint.
void Enemy::EndStand() { ResetSearchStates(); }

void Enemy::ForgetSearch() {
  searchState = kSearchFree;
  currentWaypoint = -1;
  searchPlayer = false;
  SetAnimBool(kPatrol, false);
}

void Enemy::ResetSearchStates() {
  ForgetSearch();
  ChangeVel(false);
  SetAnimFloat(kMagnitude, 1);
  SetAnimFloat(kChasing, 0);
  walkBlend = 1;
  // A new search cycle may scream again.
  if (!chasePlayer) can_warn = true;
}

void Enemy::EnemySetDestination(eng::Vec3 pos) {
  if (!agent || !agent->enabled()) return;
  SetAnimBool(kPatrol, false);
  agent->SetDestination(pos);
}

void Enemy::DoorCheck() {
  if (!head) return;
  eng::RaycastHit hit;
  if (!eng::PhysicsOf(scene()).Raycast(head->position(), head->forward(), kDoorRay, hit,
                                       static_cast<uint32_t>(doorsLayer)))
    return;
  auto* side = hit.object ? hit.object->GetComponent<DoorSiders>() : nullptr;
  if (!side || !side->genDoor) return;
  // A door still swinging ignores the call; the ray tries again next frame.
  if (side->genDoor->state == 0 && !side->genDoor->locked) side->InteractWithDoor();
}

void Enemy::CallEnemy(eng::Vec3 pos) {
  // A switched-off stalker hears nothing (the game controller keeps it off
  // during the lives screen; a loose object may still fall then).
  if (!isActiveAndEnabled()) return;
  if (can_warn) WarnPlayer();
  walkBlend = 0;
  SetAnimFloat(kMagnitude, 0);
  SetAnimFloat(kChasing, 1);
  if (seePlayer) return;
  lastSawPoint = Snap(pos, kStoreSnap);
  searchState = kSearchFree;
}

// ---- catching -------------------------------------------------------------

void Enemy::CatchingPlayer() {
  eng::Vec3 here = transform().position();
  eng::Vec3 target = player->transform().position();

  // A: a catch in the open.
  if (catchPlayerState == kNoCatch && seePlayer && player->canBeCatchen &&
      eng::Vec3::Distance(here, target) <= catchDistance) {
    if (EnemyJill && animator) {
      animator->SetInteger(kHitId, 0);
      animator->SetTrigger(kHitPlayer);
    }
    eng::PlayClipAtPoint(scene(), catchClip_, here);
    TellCatch();
    player->CatchPlayer(kCatchSeized, std::string());
    catchPlayerState = kCatchTurning;
    if (agent) agent->SetEnabled(false);
  }

  // B: the stalker, the player and the camera turn toward each other.
  if (catchPlayerState == kCatchTurning) {
    eng::Transform* cam = player->cameraTransform.get();
    eng::Vec3 headPos = head ? head->position() : here;
    eng::Vec3 camPos = cam ? cam->position() : target;
    eng::Quat lookAtHead = eng::Quat::LookRotation(headPos - camPos);
    float step = playerLookSpeed * engine().time().deltaTime();
    if (cam) cam->SetRotation(eng::Quat::RotateTowards(cam->rotation(), lookAtHead, step));
    eng::Vec3 h = Flat(here, target);
    eng::Quat qE = eng::Quat::LookRotation(h);
    eng::Quat qP = eng::Quat::LookRotation(-h);
    transform().SetRotation(eng::Quat::RotateTowards(transform().rotation(), qE, step));
    player->transform().SetRotation(eng::Quat::RotateTowards(player->transform().rotation(), qP, step));
    float left = cam ? eng::Quat::Angle(cam->rotation(), lookAtHead) : 0.0f;
    if (left <= kFacedDegrees) {
      transform().SetRotation(qE);
      player->transform().SetRotation(qP);
      if (cam) cam->SetRotation(eng::Quat::LookRotation((head ? head->position() : here) - cam->position()));
      if (animator) {
        animator->SetInteger(kHitId, 0);
        animator->SetTrigger(kHitPlayer);
      }
      catchPlayerState = kCatchStrikingInOpen;
      player->CatchPlayer(kCatchStruck, std::string());
    }
  }

  // C: the check of a hiding place the stalker waited in front of.
  if (catchPlayerState == kCatchHidePlaceCheck) {
    StopRoutines();
    HidePlace* place = playerHidePlace.get();
    if (!place || player->hidePlace.get() != place) {
      catchPlayerState = kNoCatch;
      LeaveHidePlace();
      return;
    }
    if (place->hidePlaceType == HidePlaceType::bed) {
      eng::PlayClipAtPoint(scene(), catchClip_, here);
      SetIkActive(true);
      if (place->enemyPosition) {
        transform().SetPositionAndRotation(place->enemyPosition->position(), place->enemyPosition->rotation());
        // On the floor below the point, however high content placed it.
        if (agent) agent->Warp(transform().position());
      }
      eng::Quat q = eng::Quat::LookRotation(-Flat(transform().position(), target));
      player->transform().SetRotation(q);
      if (player->cameraTransform) player->cameraTransform->SetRotation(q);
      if (animator) {
        animator->SetInteger(kHitId, place->enemyAnimationState);
        animator->SetTrigger(kHitPlayer);
      }
      TellCatch();
      player->CatchPlayer(kCatchPulledOut, place->cameraAnimationName);
      catchPlayerState = kCatchStrikingFromBed;
    }
    if (place->hidePlaceType == HidePlaceType::chest) {
      eng::PlayClipAtPoint(scene(), catchClip_, here);
      TellCatch();
      player->CatchPlayer(kCatchSeized, std::string());
      catchPlayerState = kCatchTurning;
      if (agent) agent->SetEnabled(false);
      if (place->hidePlaceAnimation) place->hidePlaceAnimation->Play(place->hidePlaceUnhideAnimationName);
    }
  }
}

void Enemy::CheckHidePlace() {
  if (!playerHidePlace || searchState == kSearchAtHidePlace) return;
  if (!player->hidePlace || seePlayer || player->hidePlace.get() != playerHidePlace.get()) {
    playerHidePlace.Reset();
    return;
  }
  eng::Transform* spot = playerHidePlace->enemyPosition.get();
  if (!spot) return;  // a hiding place the stalker cannot search (logged by the place's own check)
  EnemySetDestination(spot->position());
  if (Reached(spot->position())) {
    StartRoutine(WaitOnHidePlace());
    searchState = kSearchAtHidePlace;
    // It stands and looks the place over, as at a searched point; the next
    // destination, once it walks on, clears it.
    SetAnimBool(kPatrol, true);
    transform().SetRotation(spot->rotation());
    if (agent) agent->SetEnabled(false);
  }
}

eng::Routine Enemy::WaitOnHidePlace() {
  co_await eng::WaitSeconds(wayPointWaitTime);
  if (player && player->hidePlace && player->hidePlace.get() == playerHidePlace.get()) {
    catchPlayerState = kCatchHidePlaceCheck;
  } else {
    LeaveHidePlace();
  }
}

// The player is no longer in the hiding place it waited at: it looks about
// there as at a searched point, then the search is over and it patrols. Left
// standing at the place, it waited there until it saw the player again, for
// good when the search begun at the loss of sight was still open (no new
// waypoint is chosen then).
void Enemy::LeaveHidePlace() {
  if (agent) agent->SetEnabled(true);
  playerHidePlace.Reset();
  searchState = kSearchAtPoint;
  StartRoutine(WaitAtSearchedPoint());
}

void Enemy::SendHidePlace() {
  lastSawPoint.reset();
  playerHidePlace = player ? player->hidePlace : eng::Ref<HidePlace>();
}

void Enemy::PlayAnimationSound() {
  eng::PlayClipAtPoint(scene(), hitClip_, transform().position());
  if (player) player->CatchPlayer(kCatchBloodFades, std::string());
}

// ---- after a death ----------------------------------------------------------

// A respawn puts back the whole of the stalker's state, whatever killed the
// player: a death to the entity or a trap leaves it mid-patrol or mid-search,
// and a waypoint still chosen (its way to it dropped below) or a search still
// open would hold it at its spawn point for good.
void Enemy::RestartEnemyStats() {
  followEndsAt_ = -1;
  StopRoutines();
  SetIkActive(false);
  if (agent) {
    agent->SetEnabled(true);
    // The controller has just put the stalker on its spawn point by hand; the
    // way it was walking before the death is dropped, so it stands there.
    agent->Warp(transform().position());
    agent->SetDestination(transform().position());
  }
  catchPlayerState = kNoCatch;
  seePlayer = false;
  chasePlayer = false;
  ChangeVel(false);
  SetAnimFloat(kMagnitude, 1);
  SetAnimFloat(kChasing, 0);
  can_warn = true;
  walkBlend = 1;
  lastSawPoint.reset();
  searchState = kSearchAtPoint;
  SetAnimBool(kPatrol, true);
  currentWaypoint = -1;
  searchPlayer = false;
  playerHidePlace.Reset();
}

void Enemy::StartRespawnGrace(int difficulty) { grace.Start(difficulty, engine().time().time()); }

bool Enemy::inGrace() const { return grace.active(engine().time().time()); }

// A catch is a death: the game-over text names the stalker.
void Enemy::TellCatch() {
  if (player && player->gameControll) player->gameControll->TellDeathCause(game::kCauseStalker);
}

// ---- small helpers ----------------------------------------------------------

void Enemy::FootStepPlay() {
  if (footClips_.size() < 2 || !stepSource) return;
  int i = engine().random().Range(1, static_cast<int>(footClips_.size()));
  stepSource->PlayOneShot(footClips_[static_cast<size_t>(i)]);
}

void Enemy::ChangeVel(bool chasing) {
  if (Dificuldade) Dificuldade->ChangeVel(chasing);
}

// Arrival as the agent stops: at a point above the floor the agent stands
// where the point meets the mesh, so distances are taken to that.
float Enemy::DistanceTo(eng::Vec3 pos) const {
  return agent ? agent->DistanceTo(pos) : eng::Vec3::Distance(transform().position(), pos);
}

bool Enemy::Reached(eng::Vec3 pos) const { return agent ? agent->Reached(pos) : transform().position() == pos; }

eng::Vec3 Enemy::Snap(eng::Vec3 pos, float radius) const {
  eng::Vec3 nearest;
  if (eng::NavigationOf(scene()).SamplePosition(pos, radius, nearest)) return nearest;
  return pos;
}

void Enemy::SetAnimFloat(std::string_view name, float v) {
  if (animator) animator->SetFloat(name, v);
}

void Enemy::SetAnimBool(std::string_view name, bool v) {
  if (animator) animator->SetBool(name, v);
}

void Enemy::SetIkActive(bool on) {
  if (auto* ik = gameObject().GetComponent<IKControl>()) ik->ikActive = on;
}

std::string_view Enemy::ModeName(Mode m) {
  switch (m) {
    case Mode::Patrol: return "patrol";
    case Mode::Scream: return "scream";
    case Mode::Chase: return "chase";
    case Mode::Follow: return "follow";
    case Mode::Search: return "search";
    case Mode::Wait: return "wait";
    case Mode::HidePlace: return "hideplace";
    case Mode::Catch: return "catch";
    case Mode::Idle: return "idle";
  }
  return "idle";
}

Enemy::Mode Enemy::state() const {
  if (catchPlayerState != kNoCatch) return Mode::Catch;
  if (searchState == kSearchAtHidePlace) return Mode::HidePlace;
  if (agonizing) return Mode::Scream;
  if (seePlayer) return Mode::Chase;
  if (chasePlayer) return Mode::Follow;
  if (searchState == kSearchFree && lastSawPoint) return Mode::Search;
  // Standing at a searched (sensed, lured) point is a wait, even with the
  // waypoint it was walking to still chosen.
  if (searchWait_) return Mode::Wait;
  if (currentWaypoint != -1) return Mode::Patrol;
  if (searchState == kSearchAtPoint) return Mode::Wait;
  return Mode::Idle;
}

void Enemy::TraceMode() {
  const Mode m = state();
  if (tracedMode_ == m) return;
  tracedMode_ = m;
  engine().trace().Begin("enemy").Str("object", gameObject().traceName()).Str("mode", ModeName(m)).End();
}
