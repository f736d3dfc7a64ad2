// A blackout: one sound, the listed lamps off and the presence lamps on; it
// can also unlock one door (the way on after the lights went out).
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/registry.h"

class Door;

class TurnOffLightsScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<TurnOffLightsScript>& t);

  eng::AudioClip _lights_off;

 private:
  eng::Ref<eng::AudioSource> _audio;

 public:
  std::vector<eng::Ref<eng::GameObject>> Lights;
  std::vector<eng::Ref<eng::GameObject>> Presence_Lights;
  eng::Ref<Door> Door_To_Unlock;

  void Start() override;
  void TurnOff();
  void UnlockDoor();
};
