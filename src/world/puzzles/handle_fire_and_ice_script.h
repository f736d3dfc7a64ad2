// The fire-and-ice step: its scene event hides the ice block that holds a key.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"

class HandleFireAndIceScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<HandleFireAndIceScript>& t);

  eng::Ref<eng::GameObject> IceNKey;

  void DeactivateSec();
};
