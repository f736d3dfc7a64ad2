// A switch-on volume: every entry of the player switches one object on.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"

class ActivaObjectoScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<ActivaObjectoScript>& t);

  eng::Ref<eng::GameObject> Activa;

  void OnTriggerEnter(eng::GameObject& other) override;
  void Activate();
};
