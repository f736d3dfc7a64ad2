/*
 * Moves a ghost straight at the player and settles what it touches. The player is killed and the
 * ghost returns to Spawn, inactive; an object tagged "Sal" destroys it for good; one tagged
 * "BackToTransform" only sends it back. A kill also restarts the entity controller's cycle.
 */
#include "entity/follow_player_ghost_script.h"

#include "common/game_screen.h"
#include "entity/entity_controller_script.h"
#include "entity/spawn_library_ghost_script.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/trace.h"
#include "player/player_controller.h"

void FollowPlayerGhostScript::Reflect(eng::TypeBuilder<FollowPlayerGhostScript>& t) {
  using F = FollowPlayerGhostScript;
  t.field("Player", &F::Player)
      .field("Spawn", &F::Spawn)
      .field("speed", &F::speed).unit("units/s")
      .field("step", &F::step).state()
      .field("spawnghost", &F::spawnghost)
      .field("bateu_sal", &F::bateu_sal).state()
      .field("_audio", &F::_audio)
      .field("CLIP", &F::CLIP)
      .field("kill_player_audioclip", &F::kill_player_audioclip)
      .field("Player_controller", &F::Player_controller)
      .field("GC", &F::GC)
      .field("Entity_Controller", &F::Entity_Controller)
      .field("Death_Particles", &F::Death_Particles);
  t.op("KillPlayer", &F::KillPlayer).op("BackToTransform", &F::BackToTransform);
}
ENG_REGISTER_COMPONENT(FollowPlayerGhostScript);

void FollowPlayerGhostScript::FollorPlayer() {
  if (!Player) return;
  // Scaled by frame time, so this expects one call per frame: speed 3 over 0.02 s moves 0.06
  // units. MoveTowards stops at the player rather than passing.
  step = speed * engine().time().deltaTime();
  transform().SetPosition(eng::Vec3::MoveTowards(transform().position(), Player->position(), step));
}

void FollowPlayerGhostScript::OnTriggerEnter(eng::GameObject& other) {
  // Once salt has been touched, a later contact with the player no longer kills.
  if (other.CompareTag("Player") && !bateu_sal) {
    KillPlayer();
    BackToTransform();
  }
  if (other.CompareTag("Sal")) {
    bateu_sal = true;
    if (spawnghost) spawnghost->MatouGhost = true;
    if (_audio) _audio->PlayOneShot(CLIP, 1.0f);
    if (Death_Particles) {
      Death_Particles->transform().SetPosition(transform().position());
      Death_Particles->SetActive(true);
    }
    scene().Destroy(&gameObject());
  }
  if (other.CompareTag("BackToTransform")) BackToTransform();
}

// Does not move or deactivate the ghost; the trigger handler follows it with BackToTransform.
void FollowPlayerGhostScript::KillPlayer() {
  engine().trace().Begin("entity").Str("object", gameObject().traceName()).Str("event", "kill").End();
  if (GC) GC->ScreenBlood(0);
  if (GC) GC->TellDeathCause(game::kCauseGhost);
  if (Player_controller) Player_controller->CatchPlayer(kCatchKilled, Player_controller->CameraSpirit);
  if (_audio) _audio->PlayOneShot(kill_player_audioclip, 1.0f);
  if (GC) GC->StartKillSequence(1.0f);
  if (Entity_Controller) {
    // RestartMyLevel expects Appearing to be cleared first. Stopping the routines before it keeps
    // the old cycle from running beside the new one.
    Entity_Controller->Appearing = false;
    Entity_Controller->StopAllRoutines();
    Entity_Controller->RestartMyLevel();
  }
}

void FollowPlayerGhostScript::BackToTransform() {
  // Moved before it is deactivated, so the next activation begins at Spawn; without a Spawn it is
  // switched off where it stands.
  if (Spawn) transform().SetPosition(Spawn->position());
  gameObject().SetActive(false);
}
