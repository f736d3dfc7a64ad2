// Something in the world the player can use. `radius` is the reach that the
// level editor draws around a selected interactable as a yellow wire sphere.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"

class InteractableScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<InteractableScript>& t);
  float radius = 3;
  // The base only notes the use in the developer log.
  virtual void Interact();
};
