// A spider's trap volume: kills the player on every entry.
#pragma once

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/registry.h"

class GameControll;

class SpiderKillScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<SpiderKillScript>& t);

  eng::Ref<GameControll> _control;
  eng::Ref<eng::AudioSource> _audio;
  eng::Ref<eng::Animator> _anim;

  void OnTriggerEnter(eng::GameObject& other) override;
};
