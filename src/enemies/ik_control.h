// Turns the stalker's head and body to the player while it pulls the player
// out of a bed: the stalker's animator calls it in its look-at pass.
#pragma once

#include "platform/animation.h"
#include "platform/objects.h"
#include "platform/registry.h"

class IKControl : public eng::Component, public eng::LookAtHandler {
 public:
  static void Reflect(eng::TypeBuilder<IKControl>& t);

  eng::Ref<eng::Animator> animator;
  bool ikActive = false;
  eng::Ref<eng::Transform> lookObj;

  void Start() override;
  void OnAnimatorLookAt(eng::Animator& animator) override;
};
