/*
 * Gates the ghost's activation on MatouGhost, which FollowPlayerGhostScript sets on contact with
 * salt; until then each entry by the player can wake it again.
 */
#include "entity/spawn_library_ghost_script.h"

void SpawnLibraryGhostScript::Reflect(eng::TypeBuilder<SpawnLibraryGhostScript>& t) {
  t.field("LibraryGhost", &SpawnLibraryGhostScript::LibraryGhost)
      .field("MatouGhost", &SpawnLibraryGhostScript::MatouGhost).state();
}
ENG_REGISTER_COMPONENT(SpawnLibraryGhostScript);

void SpawnLibraryGhostScript::OnTriggerEnter(eng::GameObject& other) {
  if (other.CompareTag("Player") && !MatouGhost && LibraryGhost) LibraryGhost->SetActive(true);
}
