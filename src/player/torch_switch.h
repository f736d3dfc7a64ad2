// The torch key and button ("Torch"): the player can always light the torch in
// a chapter. The menu's torch option only says whether a chapter starts with it
// lit (the arms holding it shown); when it starts dark, the first press brings
// the arms up with the torch lit, and later presses switch its light off and
// on. Nothing switches while the player is locked (a catch, the lives screen)
// or time stands still (a panel is open).
#pragma once

#include <string>

#include "platform/objects.h"
#include "platform/registry.h"

class FlashlightScript;
class PlayerController;

class TorchSwitch : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<TorchSwitch>& t);

  // Designer values.
  eng::Ref<eng::GameObject> arms;           // the arms holding the torch ("ArmsAndFlash")
  eng::Ref<FlashlightScript> flashlight;    // the torch's light
  eng::Ref<PlayerController> player;        // optional: no switching while it is locked
  bool available = true;                    // false in a chapter that gives no torch
  std::string buttonName = "Torch";

  void Update() override;
  // The press: the arms up with the torch lit, or the light switched.
  void Switch();
  // Whether the torch gives light now.
  bool lit() const;
};
