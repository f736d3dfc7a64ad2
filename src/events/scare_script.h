// A one-shot scare volume: the first time the player enters it, a scare
// sound plays and a monster model shows (standing or gliding forward), with an
// optional full-screen scare, particles and a light going out; the scare then
// removes itself after designer-set times.
#pragma once

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/lights.h"
#include "platform/objects.h"
#include "platform/registry.h"

class ScareScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<ScareScript>& t);

  eng::Ref<eng::AudioSource> _as;
  eng::AudioClip Scare_Sound;
  float speed = 3;
  eng::Ref<eng::GameObject> Monster_Model;
  bool Quieto = false;
  float time_before_destruction = 0;
  float Sound_Duration = 0;
  eng::Ref<eng::Transform> _m_m;
  eng::Ref<eng::GameObject> TO_destroy;
  bool scared = false;
  bool Activate_Canvas_Scare = false;
  eng::Ref<eng::GameObject> Canvas_Scare;
  bool Has_Particles = false;
  bool Has_Light = false;
  eng::Ref<eng::Animator> Jill_Trap_Animator;
  bool Has_Enemy_Script = false;
  eng::Ref<eng::GameObject> particles;
  eng::Ref<eng::Light> _light;

  void Start() override;
  void OnTriggerEnter(eng::GameObject& other) override;
  void Scare();

  eng::Routine ForwardMove();
  eng::Routine SetObjectActiveFalse();
  eng::Routine DestroyToDestroy();
  eng::Routine DestroyObject();
};
