// A floor swap volume: when the player enters, the objects of one floor are
// switched on and the other floor's off.
#pragma once

#include <vector>

#include "platform/objects.h"
#include "platform/registry.h"

class OptimizeDeactivateScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<OptimizeDeactivateScript>& t);

  bool FirstFloor = false;
  bool SecondFloor = false;
  std::vector<eng::Ref<eng::GameObject>> First;
  std::vector<eng::Ref<eng::GameObject>> Second;

  void OnTriggerEnter(eng::GameObject& other) override;
  void ActivateFirstFloor();
};
