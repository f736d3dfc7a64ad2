// One side of a door: the collider the player's ray and the stalker's door ray
// hit. It tells the door which side was used and carries the locked-door hint.
#pragma once

#include <string>

#include "platform/objects.h"
#include "platform/registry.h"

class Door;

class DoorSiders : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<DoorSiders>& t);

  int doorSideID = 0;
  eng::Ref<Door> genDoor;
  std::string hint;
  std::string hint_pt;
  std::string hint_es;

  void InteractWithDoor();
  const std::string& getHint();
};
