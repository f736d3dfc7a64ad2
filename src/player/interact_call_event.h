// The generic interaction hook: runs a scene-wired event when the player
// interacts with its object (hiding places, puzzle blocks, one-off objects).
#pragma once

#include "platform/event.h"
#include "platform/objects.h"
#include "platform/registry.h"

class InteractCallEvent : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<InteractCallEvent>& t);
  eng::Event interactEvent;
  void InteractCall();
};
