// A flickering lamp: alternates lit (its scene range) and dark (range 0),
// starting lit, each phase lasting a fresh random 0.3 to 2.0 s.
#pragma once

#include "platform/lights.h"
#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/routines.h"

class LightFlickerScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<LightFlickerScript>& t);

 private:
  eng::Ref<eng::Light> _light;
  float range = 0;
  float _timer = 0;
  bool _on = false;

 public:
  void Start() override;

  float phaseLength() const { return _timer; }

 private:
  eng::Routine Flicker();
};
