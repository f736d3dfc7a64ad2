// A one-shot sound volume: the first time the player enters, its sound plays
// and its box volume is switched off.
#pragma once

#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/registry.h"

class PlaySoundColliderScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<PlaySoundColliderScript>& t);

  bool collided = false;
  eng::Ref<eng::AudioSource> _audio;

  void OnTriggerEnter(eng::GameObject& other) override;
};
