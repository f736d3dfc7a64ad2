// The crew's EMF meter on the screen. It reads honestly: green, filled to the entity's activity
// (empty while it sleeps) and never past `calmTop`, as long as no hunt can come of it; amber only
// once one is due (the activity over the summon's threshold) and through the summon's warning, when
// the bar climbs steadily from `calmTop` to full at the moment the body appears; red and full while
// it hunts. The warning mark ("HIDE") blinks for the last `hideLead` seconds of the warning and
// through the hunt. A falling reading sinks at `fall` a second rather than dropping at once.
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
  eng::Ref<eng::GameObject> warning;  // blinks while the entity is near coming or hunting
  float rise = 2.0f;                  // fill per second toward a higher level (unscaled)
  float fall = 0.3f;                  // fill per second toward a lower level (unscaled)
  float calmTop = 0.6f;               // the fill at the summon's threshold, short of it
  float hideLead = 9.0f;              // seconds before the appearance from which "HIDE" blinks
  float level = 0;                    // the shown fill, 0..1 (run-time state)

  void Update() override;
  // The fill the entity asks for now (see the header's comment).
  float target() const;
  // 0 calm, 1 a hunt is due or its warning runs, 2 the body is out.
  int phase() const;
  // Whether "HIDE" is called for now (it blinks while this holds).
  bool hideCalled() const;

 private:
  float blink_ = 0;
};
