// The fall-death collider: objects other than the player that touch it are
// put back at the respawn point; the player controller calls KillPlayer after
// a deadly fall.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"

class GameControll;
class PlayerController;

class ItemRespawnKillPlayerScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<ItemRespawnKillPlayerScript>& t);

  eng::Ref<eng::Transform> Respawn_Item_Point;
  eng::Ref<GameControll> _control;
  eng::Ref<PlayerController> _player;

  void OnCollisionEnter(const eng::Collision& contact) override;
  void KillPlayer();
};
