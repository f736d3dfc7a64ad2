// Locks a set of doors at once (the hard difficulty locks extra doors).
#pragma once

#include <vector>

#include "platform/objects.h"
#include "platform/registry.h"

class Door;

class LockDoorsScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<LockDoorsScript>& t);
  std::vector<eng::Ref<Door>> Doors_To_Lock;
  void LockDoors();
};
