// The crew's EMF reader on the screen: a bar filled to the entity's activity
// (empty while it sleeps, a tenth a level), going from a calm green to red as
// it rises, and a warning mark that blinks from the summon's warning until
// the appearance ends. What a player who cannot hear the reader's shriek sees.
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
  float level = 0;                    // the shown fill, 0..1 (run-time state)

  void Update() override;
  // The fill the activity asks for now: activity / 10, full while it appears.
  float target() const;

 private:
  float blink_ = 0;
};
