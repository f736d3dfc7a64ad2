// A squeaky floor: creaks when the player steps in and lures the stalker to
// it, at most once every 6 seconds.
#pragma once

#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/routines.h"

class Enemy;

class CallEnemyScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<CallEnemyScript>& t);

  eng::AudioClip Squeaky;
  eng::Ref<eng::AudioSource> _audio;
  eng::Ref<::Enemy> Enemy;

 private:
  bool can_make_sound = true;

 public:
  bool Make_Sound = true;

  // Seconds between two squeaks.
  static constexpr float kCoolDown = 6.0f;

  void OnTriggerEnter(eng::GameObject& other) override;
  bool ready() const { return can_make_sound; }

 private:
  eng::Routine CallEnem();
};
