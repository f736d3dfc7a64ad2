// A footstep surface volume: the designer-set player walks on concrete, grass
// or footstep set 2 from the moment the player enters.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"

class PlayerBody;

class ChangeFootStepsScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<ChangeFootStepsScript>& t);

  eng::Ref<PlayerBody> Player;
  bool concrete = false;
  bool grass = false;
  bool stop = false;

  void OnTriggerEnter(eng::GameObject& other) override;
};
