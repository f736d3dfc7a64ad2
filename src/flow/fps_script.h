// Applies the stored frame-rate choice in the scenes after the menu.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"

class FPSScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<FPSScript>& t);
  void Start() override;

 private:
  int sixty_fps = 0;
};
