// The player's flashlight: a toggle of the light on the same object.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"

class FlashlightScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<FlashlightScript>& t);

  bool FlashLight_ON = false;

  void Start() override;
  void ChangeFlashLightState();
};
