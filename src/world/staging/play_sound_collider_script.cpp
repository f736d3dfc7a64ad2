/*
 * Plays a sound on the player's first entry and ignores later ones. The collided flag, registered
 * as state, blocks a repeat by itself, even where no box collider is found to disable.
 */
#include "world/staging/play_sound_collider_script.h"

#include "platform/physics.h"

void PlaySoundColliderScript::Reflect(eng::TypeBuilder<PlaySoundColliderScript>& t) {
  t.field("collided", &PlaySoundColliderScript::collided).state().field("_audio", &PlaySoundColliderScript::_audio);
}
ENG_REGISTER_COMPONENT(PlaySoundColliderScript);

void PlaySoundColliderScript::OnTriggerEnter(eng::GameObject& other) {
  if (!other.CompareTag("Player") || collided) return;
  if (auto* box = gameObject().GetComponent<eng::BoxCollider>()) box->SetEnabled(false);
  collided = true;
  if (_audio) _audio->Play();
}
