// Impact noise of a loose object: a hard hit plays its sound and, with an
// EnemyCall on the same object, lures the stalker to it.
#pragma once

#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/registry.h"

class CollideEvent : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<CollideEvent>& t);

  eng::AudioClip collideSound;

  // Relative speeds above this make a noise (units per second).
  static constexpr float kNoiseSpeed = 2.0f;

  void OnCollisionEnter(const eng::Collision& contact) override;
};
