#include "enemies/warn_player_script.h"

void WarnPlayerScript::Reflect(eng::TypeBuilder<WarnPlayerScript>& t) {}
ENG_REGISTER_COMPONENT(WarnPlayerScript);

void WarnPlayerScript::Start() { _audio.Reset(gameObject().GetComponent<eng::AudioSource>()); }

// The clip, its looping and playing are the scene's: only the volume follows the stalker.
void WarnPlayerScript::OnTriggerEnter(eng::GameObject& other) {
  if (other.CompareTag("Enemy") && _audio) _audio->volume = 1;
}

void WarnPlayerScript::OnTriggerExit(eng::GameObject& other) {
  if (other.CompareTag("Enemy") && _audio) _audio->volume = 0;
}
