// The library ghost's waking zone: the player entering it wakes the ghost,
// until salt has destroyed it.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"

class SpawnLibraryGhostScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<SpawnLibraryGhostScript>& t);

  eng::Ref<eng::GameObject> LibraryGhost;
  bool MatouGhost = false;

  void OnTriggerEnter(eng::GameObject& other) override;
};
