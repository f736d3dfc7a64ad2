// Lets a cutscene (a scene or animation event) fire its character's attack.
#pragma once

#include "platform/animation.h"
#include "platform/objects.h"
#include "platform/registry.h"

class CutsceneScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<CutsceneScript>& t);

  eng::Ref<eng::Animator> _anim;

  void Start() override;
  void TriggerAttack();
};
