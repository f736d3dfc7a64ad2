#include "enemies/chainsaw_man_script.h"

#include <algorithm>
#include <cmath>

#include "common/difficulty.h"
#include "common/game_screen.h"
#include "common/prefs_keys.h"
#include "common/script_calls.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "player/player_controller.h"

void ChainsawManScript::Reflect(eng::TypeBuilder<ChainsawManScript>& t) {
  t.field("Obstacle_Mask", &ChainsawManScript::Obstacle_Mask)
      .field("Player_Mask", &ChainsawManScript::Player_Mask)
      .field("Spawn_Point", &ChainsawManScript::Spawn_Point)
      .field("Model", &ChainsawManScript::Model)
      .field("Walk_Speed", &ChainsawManScript::Walk_Speed).state().unit("units/s")
      .field("Sprint_Speed", &ChainsawManScript::Sprint_Speed).state().unit("units/s")
      .field("View_Radius", &ChainsawManScript::View_Radius).state().unit("units")
      .field("View_Angle", &ChainsawManScript::View_Angle).state().unit("degrees")
      .field("Saw_Player", &ChainsawManScript::Saw_Player).state()
      .field("Chasing", &ChainsawManScript::Chasing).state()
      .field("Stop", &ChainsawManScript::Stop).state()
      .field("Patrolling", &ChainsawManScript::Patrolling).state()
      .field("Rest_timer_duration", &ChainsawManScript::Rest_timer_duration).unit("s")
      .field("Sprinting_duration", &ChainsawManScript::Sprinting_duration).unit("s")
      .field("Destination", &ChainsawManScript::Destination).state()
      .field("Arrived_Destination_Waypoint", &ChainsawManScript::Arrived_Destination_Waypoint).state()
      .field("in_game", &ChainsawManScript::in_game).state()
      .field("Resting_after_Chase", &ChainsawManScript::Resting_after_Chase).state()
      .field("can_Kill_player", &ChainsawManScript::can_Kill_player).state()
      .field("Player", &ChainsawManScript::Player)
      .field("Player_controller", &ChainsawManScript::Player_controller)
      .field("GC", &ChainsawManScript::GC)
      .field("_AudioSource", &ChainsawManScript::_AudioSource)
      .field("_Audioclips", &ChainsawManScript::_Audioclips)
      .field("_anim", &ChainsawManScript::_anim)
      .field("Waypoints", &ChainsawManScript::Waypoints)
      .field("_ghostmode", &ChainsawManScript::_ghostmode).state()
      .field("chaseMusic", &ChainsawManScript::chaseMusic).state()
      .field("dangerAmbient", &ChainsawManScript::dangerAmbient)
      .field("grace", &ChainsawManScript::grace);
  t.op("StartRespawnGrace", &ChainsawManScript::StartRespawnGrace);
}
ENG_REGISTER_COMPONENT(ChainsawManScript);

namespace {
constexpr size_t kPatrolClip = 0, kAlertClip = 1, kSprintClip = 2, kEndChaseClip = 3, kKillClip = 4,
                 kContactClip = 5, kClipCount = 6;
}  // namespace

void ChainsawManScript::Start() {
  eng::Engine& e = engine();
  _ghostmode = game::keys::Get(e.prefs(), game::keys::kGhostMode);
  chaseMusic = game::keys::Get(e.prefs(), game::keys::kChaseMusic);
  if (_ghostmode == 1) {
    View_Radius = 0;
    View_Angle = 0;
    if (auto* box = gameObject().GetComponent<eng::BoxCollider>()) box->SetEnabled(false);
  }
  _view_radius_save = View_Radius;
  _bc.Reset(gameObject().GetComponent<eng::BoxCollider>());
  Agent.Reset(gameObject().GetComponent<eng::NavAgent>());

  difficulty = game::ReadDifficulty(e.prefs());
  if (difficulty == game::kNoStalker) gameObject().SetActive(false);
  difficulty_timer = 0;
  if (difficulty == game::kNormal) {
    Walk_Speed = 2.5f;
    Sprint_Speed = 6.0f;
    WaypointsLength = 4;
  } else if (difficulty == game::kHard) {
    Walk_Speed = 3.5f;
    Sprint_Speed = 7.0f;
    difficulty_timer = 2;
    WaypointsLength = 9;
  }

  const std::string& file = scene().file();
  const std::string& me = gameObject().traceName();
  if (_Audioclips.size() < kClipCount)
    e.log().ConfigError(file, me, "_Audioclips", "needs six clips; the missing ones stay silent");
  if (WaypointsLength > static_cast<int>(Waypoints.size()))
    e.log().ConfigError(file, me, "Waypoints",
                        "fewer than the " + std::to_string(WaypointsLength) + " this difficulty uses");
  if (!Player) e.log().ConfigError(file, me, "Player", "missing: the stalker cannot see anyone");
  if (!Agent) e.log().ConfigError(file, me, "Agent", "the stalker's object has no NavAgent");
  for (size_t i = 0; Agent && i < Waypoints.size(); ++i)
    Agent->CheckTarget(*this, "Waypoints[" + std::to_string(i) + "]", Waypoints[i].get());

  SetAgentSpeed(Walk_Speed);
  SetClipAndPlay(kPatrolClip);
  SetDestinationWaypoint();
  // The lives screen and then the player's first moments (the controller's first respawn starts it again).
  grace.Start(difficulty, engine().time().time());
}

void ChainsawManScript::Update() {
  // Ahead of the early return, so the danger sound still fades while the stalker rests.
  AmbientChange();
  if (!in_game || Resting_after_Chase) return;
  Saw_Player = SearchPlayer();
  // Chasing holds the chase after sight is lost: until Sprinting runs out, the stalker follows the
  // player's position even through walls.
  if (Saw_Player || Chasing) {
    StartChase();
  } else {
    GoToNewWaypoint();
  }
  GoToDestination();
}

void ChainsawManScript::AmbientChange() {
  if (chaseMusic == 0 || !dangerAmbient) return;
  const float v = dangerAmbient->volume;
  const float dt = engine().time().deltaTime();
  // Kept within the source's range: a step past zero must not leave a negative volume.
  if (midChase()) {
    if (v < 0.35f) dangerAmbient->volume = eng::Clamp01(v + 0.5f * dt);
  } else if (v > 0) {
    dangerAmbient->volume = eng::Clamp01(v - 0.125f * dt);
  }
}

bool ChainsawManScript::SearchPlayer() {
  if (_ghostmode == 1 || !Player || inGrace() || (GC && GC->playerDying())) return false;
  // Inside a hiding place (the hunter's chest) the player is out of its sight.
  if (playerHidden()) return false;
  // The player it killed is not there to be seen until the respawn gives them control back:
  // back at its spawn point before they are, the saw must not chase them from where they fell
  // to where they reappear.
  if (_player_down) {
    if (Player_controller && Player_controller->locked) return false;
    _player_down = false;
  }
  const eng::Vec3 self = transform().position();
  const eng::Vec3 toPlayer = Player->position() - self;
  const float distance = toPlayer.Length();
  if (distance <= 0 || View_Radius <= 0) return false;
  const eng::Vec3 dir = toPlayer / distance;

  // Anything within reach in the player's direction lets the cone test go on;
  // the confirmation ray below decides what blocks the view.
  eng::RaycastHit hit;
  if (!eng::PhysicsOf(scene()).Raycast(self, dir, View_Radius, hit)) return false;

  // Measured in double with a hair of tolerance, so a player exactly on the
  // cone's edge is inside it whatever the rounding of the angle.
  const eng::Vec3 fwd = transform().forward();
  const double dot = static_cast<double>(dir.x) * fwd.x + static_cast<double>(dir.y) * fwd.y +
                     static_cast<double>(dir.z) * fwd.z;
  const double len = std::sqrt(static_cast<double>(fwd.SqrLength()));
  const double angle = len > 0 ? std::acos(std::clamp(dot / len, -1.0, 1.0)) * (180.0 / 3.14159265358979323846) : 0.0;
  if (angle > static_cast<double>(View_Angle) * 0.5 + 1e-4) return false;

  transform().LookAt(Player->position());
  return RayCastCheck();
}

bool ChainsawManScript::RayCastCheck() {
  eng::RaycastHit hit;
  if (!eng::PhysicsOf(scene()).Raycast(transform().position(), transform().forward(), View_Radius, hit,
                                       static_cast<uint32_t>(Player_Mask)))
    return false;
  // Something else within Player_Mask that the ray meets first hides the player, so what should
  // block the view has to be in that mask.
  return hit.object && hit.object->CompareTag("Player");
}

void ChainsawManScript::StartChase() {
  // A player who got into a hiding place is sought where last seen, not followed inside.
  if (Player && !playerHidden()) Destination = Player->position();
  if (mode_ == Mode::Patrol) StartRoutine(Sprinting());
}

void ChainsawManScript::GoToDestination() {
  if (Agent) Agent->SetDestination(Destination);
  LookAtDestination();
}

void ChainsawManScript::LookAtDestination() { transform().LookAt(Destination); }

void ChainsawManScript::GoToNewWaypoint() {
  if (eng::Vec3::Distance(transform().position(), Destination) <= kArrivalDistance) {
    Arrived_Destination_Waypoint = true;
    SetDestinationWaypoint();
  }
}

void ChainsawManScript::SetDestinationWaypoint() {
  SetAnim("Patrol", true);
  Arrived_Destination_Waypoint = false;
  // A difficulty without its own count (or a short list) uses what the list holds.
  int count = static_cast<int>(Waypoints.size());
  if (WaypointsLength > 0) count = std::min(count, WaypointsLength);
  if (count <= 0) return;
  const int i = engine().random().Range(0, count);
  if (const auto& wp = Waypoints[static_cast<size_t>(i)]) Destination = wp->position();
}

// The chase: the alert, the sprint, then the rest.
eng::Routine ChainsawManScript::Sprinting() {
  EnterAlert();
  co_await eng::WaitSeconds(kAlertSeconds);
  EnterSprint();
  co_await eng::WaitSeconds(Sprinting_duration + static_cast<float>(difficulty_timer));
  ResetEnemyStats();
}

// Standing, yet still turning after the player: the frame step keeps the
// destination on the player's position.
void ChainsawManScript::EnterAlert() {
  mode_ = Mode::Alert;
  SetAgentSpeed(0);
  can_Kill_player = true;
  Saw_Player = true;
  Chasing = true;
  Stop = false;
  Patrolling = false;
  SetAnim("SawPlayer", true);
  PlayOnce(kAlertClip);
  SetAnim("Chasing", true);
}

void ChainsawManScript::EnterSprint() {
  mode_ = Mode::Sprint;
  SetClipAndPlay(kSprintClip);
  SetAgentSpeed(Sprint_Speed);
}

void ChainsawManScript::ResetEnemyStats() { EnterRest(); }

void ChainsawManScript::EnterRest() {
  mode_ = Mode::Rest;
  PlayOnce(kEndChaseClip);
  SetClipAndPlay(kPatrolClip);
  SetAgentSpeed(0);
  can_Kill_player = false;
  Saw_Player = false;
  Chasing = false;
  Stop = true;
  Patrolling = false;
  SetAnim("Rest", true);
  SetAnim("Chasing", false);
  SetAnim("Stop", true);
  SetAnim("Patrol", false);
  SetAnim("SawPlayer", false);
  StartRoutine(RestartPatrolling());
}

eng::Routine ChainsawManScript::RestartPatrolling() {
  Resting_after_Chase = true;
  co_await eng::WaitSeconds(Rest_timer_duration);

  ResetModel();
  can_Kill_player = false;
  EnterPatrol();
}

void ChainsawManScript::EnterPatrol() {
  mode_ = Mode::Patrol;
  BackToPatrol();
  SetDestinationWaypoint();
}

// What the end of a rest and a respawn share: walking, no chase, patrol animation.
void ChainsawManScript::BackToPatrol() {
  SetAgentSpeed(Walk_Speed);
  Saw_Player = false;
  Chasing = false;
  Stop = true;
  Patrolling = true;
  SetAnim("Rest", false);
  SetAnim("Chasing", false);
  SetAnim("Stop", true);
  SetAnim("Patrol", true);
  SetAnim("SawPlayer", false);
  Resting_after_Chase = false;
}

void ChainsawManScript::OnTriggerEnter(eng::GameObject& other) {
  if (!other.CompareTag("Player") || mode_ == Mode::Kill || !can_Kill_player || playerHidden()) return;
  // A player already dying of something else is not killed twice.
  if (GC && GC->playerDying()) return;
  StopAllRoutines();
  PlayOnce(kContactClip);
  SetAnim("Chasing", false);
  SetAnim("SawPlayer", false);
  SetAnim("Patrol", true);
  SetAnim("Stop", true);
  // Its parameters now read as a patrol's; the kill is played by name and
  // walks on at its end, as the respawn comes.
  game::PlayAnimatorState(_anim.get(), "Kill");
  killEndedChase_ = mode_ == Mode::Alert || mode_ == Mode::Sprint;
  mode_ = Mode::Kill;
  in_game = false;
  KillPlayer();
}

void ChainsawManScript::KillPlayer() {
  _player_down = true;
  View_Radius = 0;
  if (_bc) _bc->SetEnabled(false);
  ResetModel();
  PlayOnce(kKillClip);
  if (GC) GC->TellDeathCause(game::kCauseChainsaw);
  if (GC) GC->ScreenBlood(0);
  if (Player_controller) Player_controller->CatchPlayer(kCatchKilled, Player_controller->ChainsawCutHead);
  // On the game controller, so the death sequence outlives this stalker.
  if (GC) GC->StartKillSequence(1.0f);
  StartRoutine(MyRespawn());
}

eng::Routine ChainsawManScript::MyRespawn() {
  co_await eng::WaitSeconds(kRespawnSeconds);
  Respawn();
}

void ChainsawManScript::Respawn() {
  SetClipAndPlay(kPatrolClip);
  BackToPatrol();
  if (Spawn_Point) {
    const eng::Vec3 spawn = Spawn_Point->position();
    if (!Agent || !Agent->Warp(spawn)) transform().SetPosition(spawn);
  }
  in_game = true;
  ResetModel();
  if (_bc) _bc->SetEnabled(true);
  View_Radius = _view_radius_save;
  mode_ = Mode::Patrol;
  SetDestinationWaypoint();
  // The player is still down: it must not find the body and strike again.
  grace.Start(difficulty, engine().time().time());
}

// A chase still running when the player comes back (a death by something
// else) is called off for the grace: it would sprint at the spawn point.
void ChainsawManScript::StartRespawnGrace(int difficulty_) {
  grace.Start(difficulty_, engine().time().time());
  if (!inGrace() || (mode_ != Mode::Alert && mode_ != Mode::Sprint)) return;
  StopAllRoutines();
  can_Kill_player = false;
  SetClipAndPlay(kPatrolClip);
  EnterPatrol();
}

std::string_view ChainsawManScript::ModeName(Mode m) {
  switch (m) {
    case Mode::Patrol: return "walk";
    case Mode::Alert: return "alert";
    case Mode::Sprint: return "run";
    case Mode::Rest: return "rest";
    case Mode::Kill: return "kill";
  }
  return "walk";
}

bool ChainsawManScript::playerHidden() const { return Player_controller && Player_controller->hidePlace; }

bool ChainsawManScript::inGrace() const { return grace.active(engine().time().time()); }

eng::Vec3 ChainsawManScript::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
  if (angleIsGlobal) angleInDegrees += transform().eulerAngles().y;
  const float rad = angleInDegrees * (eng::kPi / 180.0f);
  // Angle 0 points along +z and 90 along +x, always level.
  return eng::Vec3(std::sin(rad), 0, std::cos(rad));
}

const eng::AudioClip& ChainsawManScript::Clip(size_t index) const {
  // Static, so the returned reference stays valid when the clip list is too short.
  static const eng::AudioClip kNone;
  return index < _Audioclips.size() ? _Audioclips[index] : kNone;
}

void ChainsawManScript::SetClipAndPlay(size_t index) {
  if (!_AudioSource) return;
  _AudioSource->clip = Clip(index);
  _AudioSource->Play();
}

void ChainsawManScript::PlayOnce(size_t index) {
  if (_AudioSource) _AudioSource->PlayOneShot(Clip(index), 1.0f);
}

// The animator's "Speed" follows: the walk and the sprint play at it, and
// a chase at speed 0 is the alert.
void ChainsawManScript::SetAgentSpeed(float speed) {
  if (Agent) Agent->speed = speed;
  game::SetAnimatorFloat(_anim.get(), "Speed", speed);
}

void ChainsawManScript::SetAnim(const char* name, bool value) {
  if (_anim) _anim->SetBool(name, value);
}

// Puts the model back on its parent's origin, undoing any local offset or turn it has picked up.
void ChainsawManScript::ResetModel() {
  if (!Model) return;
  Model->SetLocalPosition(eng::Vec3());
  Model->SetLocalRotation(eng::Quat::Identity());
}
