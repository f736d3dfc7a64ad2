// The crew's EMF meter on the screen: a bar filled to the entity's activity
// (empty while it sleeps), from a calm green to amber as the house stirs, never
// past `calmTop` below the summon's threshold; full and red, with the warning
// mark ("HIDE") blinking, only from the summon's warning until the appearance
// ends. So red always means it is coming. What a player who cannot hear the
// meter's shriek sees.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class EntityControllerScript;

class EntityMeter : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<EntityMeter>& t);

  eng::Ref<EntityControllerScript> Entity_Controller;
  eng::Ref<eng::Image> fill;          // filled horizontally to the level
  eng::Ref<eng::GameObject> warning;  // blinks while the entity is coming or hunting
  float rise = 2.0f;                  // fill per second toward the level (unscaled)
  float calmTop = 0.6f;               // the fill at the summon's threshold, short of it
  float level = 0;                    // the shown fill, 0..1 (run-time state)

  void Update() override;
  // The fill the activity asks for now: calmTop * activity / threshold (at most calmTop), full while it appears.
  float target() const;

 private:
  float blink_ = 0;
};
