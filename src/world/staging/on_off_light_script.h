// A light switch: toggles one lamp between its scene intensity and dark, and
// clicks every time it is used.
#pragma once

#include "platform/audio.h"
#include "platform/lights.h"
#include "platform/objects.h"
#include "platform/registry.h"

class OnOffLightScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<OnOffLightScript>& t);

  eng::Ref<eng::Light> _Light;
  bool On = true;

 private:
  float _light_int = 0;
  eng::Ref<eng::AudioSource> _audiosource;

 public:
  void Start() override;
  void ChangeLightState();

  float litIntensity() const { return _light_int; }
};
