// A warning region: its sound is audible only while the stalker is inside.
#pragma once

#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/registry.h"

class WarnPlayerScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<WarnPlayerScript>& t);

 private:
  eng::Ref<eng::AudioSource> _audio;

 public:
  void Start() override;
  void OnTriggerEnter(eng::GameObject& other) override;
  void OnTriggerExit(eng::GameObject& other) override;
};
