/*
 * Runs the body from its summon to a kill or a departure. ChangeRageMode starts the hunt and its
 * timer; Update then measures the distance to the player and either strikes or steers the agent. A
 * hunt ends through LeavePlayer, or through KillPlayer and the delayed MyRespawn, and both endings
 * report to the owner before they deactivate the object. Rage_Mode and Killed_Player are the state
 * these paths share: the first marks a running hunt, the second a kill still playing out.
 */
#include "entity/entity_enemy_script.h"

#include "common/difficulty.h"
#include "common/game_screen.h"
#include "common/prefs_keys.h"
#include "common/script_calls.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/trace.h"
#include "player/player_controller.h"

namespace {
constexpr float kSightRange = 130.0f;
constexpr float kSightCone = 20.0f;  // degrees either side of the body's forward
// Seconds between the kill and the report to the owner; Killed_Player stays set throughout.
constexpr float kRespawnDelay = 2.0f;
// While it hunts, its caption comes again this often, with the side it is on now.
constexpr float kHuntCaptionEvery = 4.0f;
// The body's animator: it unfolds at each summon, hunts at the agent's speed, kills.
constexpr std::string_view kAppearState = "Appear";
constexpr std::string_view kKillState = "Kill";
constexpr std::string_view kSpeed = "Speed";

// Climbs the parents, so a hit on a collider anywhere below root counts as a hit on root. A null
// object gives false.
bool IsOrIsUnder(const eng::GameObject* o, const eng::GameObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}
}  // namespace

void EntityEnemyScript::Reflect(eng::TypeBuilder<EntityEnemyScript>& t) {
  using E = EntityEnemyScript;
  t.field("Entity_Controller", &E::Entity_Controller)
      .field("Agent", &E::Agent)
      .field("GC", &E::GC)
      .field("Player", &E::Player)
      .field("Player_controller", &E::Player_controller)
      .field("_audio", &E::_audio)
      .field("Rage_Mode", &E::Rage_Mode).state()
      .field("Hunt_Timer", &E::Hunt_Timer).state().unit("s")
      .field("Kill_Distance", &E::Kill_Distance).unit("units")
      .field("in_Range_kill", &E::in_Range_kill).state()
      .field("Killed_Player", &E::Killed_Player).state()
      .field("distance", &E::distance).state().unit("units")
      .field("saw_player", &E::saw_player).state()
      .field("difficulty", &E::difficulty).state()
      .field("Destination", &E::Destination).state()
      .field("_ghostmode", &E::_ghostmode).state();
  t.op("LeavePlayer", &E::LeavePlayer).op("KillPlayer", &E::KillPlayer);
}
ENG_REGISTER_COMPONENT(EntityEnemyScript);

void EntityEnemyScript::Start() {
  // Without a Player, a controller set in the scene is kept.
  if (Player) Player_controller.Reset(Player->GetComponent<PlayerController>());
  Agent.Reset(gameObject().GetComponent<eng::NavAgent>());
  eng::Prefs& prefs = engine().prefs();
  difficulty = game::ReadDifficulty(prefs);
  if (Agent) {
    // Any other difficulty value leaves the agent's own speed as it was.
    if (difficulty == game::kNormal) Agent->speed = 4.0f;
    else if (difficulty == game::kHard) Agent->speed = 5.5f;
  }
  _ghostmode = game::keys::Get(prefs, game::keys::kGhostMode);
  // Ghost mode also makes KillPlayer return at once, so a kill found by distance and sight is
  // refused too.
  if (_ghostmode == 1) {
    if (auto* box = gameObject().GetComponent<eng::BoxCollider>()) box->SetEnabled(false);
  }
}

eng::Animator* EntityEnemyScript::FigureAnimator() {
  // The flag records the search rather than its result, so a body without an animator is not
  // searched again every frame.
  if (!animatorLooked_) {
    animator_.Reset(gameObject().GetComponentInChildren<eng::Animator>(true));
    animatorLooked_ = true;
  }
  return animator_.get();
}

void EntityEnemyScript::Update() {
  // This is the speed setting chosen in Start, not the measured movement.
  if (Agent) game::SetAnimatorFloat(FigureAnimator(), kSpeed, Agent->speed);
  if (!Player) return;
  distance = eng::Vec3::Distance(Player->transform().position(), transform().position());
  // Strictly less: at exactly Kill_Distance the hunt still steers instead of striking.
  in_Range_kill = distance < Kill_Distance;
  if (Rage_Mode && !Killed_Player) {
    huntCaptionIn_ -= engine().time().deltaTime();
    if (huntCaptionIn_ <= 0) {
      huntCaptionIn_ = kHuntCaptionEvery;
      if (Entity_Controller) Entity_Controller->HuntCaption(&transform());
    }
  }
  if (Rage_Mode) {
    // In range but unseen, nothing new is sent: the agent keeps its last destination until the
    // player is seen or leaves the range.
    if (in_Range_kill) {
      if (PlayerRaycast()) KillPlayer();
    } else {
      if (Killed_Player) return;
      GoToDestination();
    }
  } else if (in_Range_kill && PlayerRaycast()) {
    KillPlayer();
  }
}

void EntityEnemyScript::GoToDestination() {
  saw_player = PlayerRaycast();
  // An upright body: it turns about the vertical only.
  eng::Vec3 here = transform().position();
  eng::Vec3 face{Destination.x, here.y, Destination.z};
  // A destination at, above or below the body gives no horizontal direction to look in, so the
  // facing is kept.
  if ((face - here).SqrLength() > 1e-8f) transform().LookAt(face);
  // Only sight moves the destination, so once the player is lost the body keeps heading for the
  // last seen position. The turn above used the value from before this update.
  if (saw_player && Player) Destination = Player->transform().position();
  SendAgent();
}

// The same destination again changes nothing for the agent but costs a path
// request, so it is sent only when it moved (or first in each activation).
void EntityEnemyScript::SendAgent() {
  if (!Agent) return;
  // The squared limit 1e-8 is a move of 0.0001 units. It is measured from the last sent point, so
  // tiny shifts add up until one is sent.
  if (agentSent_ && (Destination - sentDestination_).SqrLength() < 1e-8f) return;
  Agent->SetDestination(Destination);
  sentDestination_ = Destination;
  agentSent_ = true;
}

// Makes the first send after activation go through even if the destination equals the one sent
// before.
void EntityEnemyScript::OnEnable() { agentSent_ = false; }

bool EntityEnemyScript::PlayerHidden() const {
  return Player_controller && static_cast<bool>(Player_controller->hidePlace);
}

bool EntityEnemyScript::PlayerRaycast() {
  if (!Player || PlayerHidden()) return false;
  const eng::Vec3 from = transform().position();
  const eng::Vec3 toPlayer = Player->transform().position() - from;
  const float len = toPlayer.Length();
  // Also keeps the division below away from a zero length.
  if (len < 1e-5f) return true;  // standing on the player
  const eng::Vec3 dir = toPlayer / len;
  eng::RaycastHit hit;
  // A ray that meets nothing within the range counts as unseen, even with the player straight
  // ahead.
  if (!eng::PhysicsOf(scene()).Raycast(from, dir, kSightRange, hit)) return false;
  if (IsOrIsUnder(hit.object, Player.get())) return true;
  // Something else was hit first, so the angle decides: 15 degrees off forward is seen, 25 is not.
  // A direct hit above needs no facing.
  return eng::Vec3::Angle(transform().forward(), dir) <= kSightCone;
}

void EntityEnemyScript::KillPlayer() {
  // Update and a collision can both ask for the same kill; the latch lets only the first through
  // until MyRespawn clears it.
  if (_ghostmode == 1 || Killed_Player) return;
  if (Entity_Controller) Entity_Controller->HuntStrikes();
  Killed_Player = true;
  if (_audio) _audio->Play();
  game::PlayAnimatorState(FigureAnimator(), kKillState);
  engine().trace().Begin("entity").Str("object", gameObject().traceName()).Str("event", "kill").End();
  if (GC) GC->ScreenBlood(0);
  if (GC) GC->TellDeathCause(game::kCauseEntity);
  if (Player_controller) Player_controller->CatchPlayer(kCatchKilled, Player_controller->CameraSpirit);
  if (GC) GC->StartKillSequence(1.0f);
  StartRoutine(MyRespawn());
}

// The second half of a kill. While it waits, the latch holds back hunt captions, new destinations
// and further kills.
eng::Routine EntityEnemyScript::MyRespawn() {
  co_await eng::WaitSeconds(kRespawnDelay);
  if (Entity_Controller) Entity_Controller->HuntKilled();
  Killed_Player = false;
  gameObject().SetActive(false);
}

// Acts as a toggle: a call during a hunt ends it. Otherwise the given position becomes the first
// destination, so the body has somewhere to go before it has seen the player.
void EntityEnemyScript::ChangeRageMode(eng::Vec3 _player) {
  if (Rage_Mode) {
    LeavePlayer();
    return;
  }
  Rage_Mode = true;
  // Zero makes the next Update caption the hunt at once instead of after a full interval.
  huntCaptionIn_ = 0;
  // The body keeps its animator's state while it is away: each summon unfolds anew.
  game::PlayAnimatorState(FigureAnimator(), kAppearState);
  StartRoutine(Hunting());
  Destination = _player;
}

eng::Routine EntityEnemyScript::Hunting() {
  // Every difficulty other than normal gets the longer range.
  Hunt_Timer = difficulty == game::kNormal ? engine().random().Range(13.0f, 18.0f) : engine().random().Range(16.0f, 21.0f);
  engine().trace().Begin("entity").Str("object", gameObject().traceName()).Str("event", "hunt")
      .Num("length", Hunt_Timer).End();
  co_await eng::WaitSeconds(Hunt_Timer);
  // A kill in progress finishes through its own delay (ChangeToAppear);
  // leaving now would strand Killed_Player set and the next hunts harmless.
  if (Killed_Player) co_return;
  LeavePlayer();
}

void EntityEnemyScript::LeavePlayer() {
  // Cleared before the owner is told, so the body already counts as idle during that call and a
  // new ChangeRageMode would start a hunt rather than end one.
  Rage_Mode = false;
  engine().trace().Begin("entity").Str("object", gameObject().traceName()).Str("event", "leave").End();
  if (Entity_Controller) Entity_Controller->HuntLeft();
  gameObject().SetActive(false);
}

// Contact needs neither sight, distance nor a running hunt; hiding still protects the player, and
// KillPlayer drops repeats.
void EntityEnemyScript::OnCollisionEnter(const eng::Collision& contact) {
  if (contact.other && contact.other->CompareTag("Player") && !PlayerHidden()) KillPlayer();
}
