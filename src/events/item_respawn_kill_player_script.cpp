/*
 * Puts objects that hit the collider back at a fixed point, and runs the player's death by falling
 * as one sequence of calls on the game control and the player controller. Each reference is
 * checked by itself, so a missing one skips its own step and the rest still run.
 */
#include "events/item_respawn_kill_player_script.h"

#include "flow/game_controll.h"
#include "player/inventory.h"
#include "player/player_controller.h"

void ItemRespawnKillPlayerScript::Reflect(eng::TypeBuilder<ItemRespawnKillPlayerScript>& t) {
  t.field("Respawn_Item_Point", &ItemRespawnKillPlayerScript::Respawn_Item_Point)
      .field("_control", &ItemRespawnKillPlayerScript::_control)
      .field("_player", &ItemRespawnKillPlayerScript::_player);
  // The player controller reaches it by this name after a deadly fall.
  t.op("KillPlayer", &ItemRespawnKillPlayerScript::KillPlayer);
}
ENG_REGISTER_COMPONENT(ItemRespawnKillPlayerScript);

void ItemRespawnKillPlayerScript::OnCollisionEnter(const eng::Collision& contact) {
  if (!contact.other || contact.other->CompareTag("Player") || !Respawn_Item_Point) return;
  contact.other->transform().SetPosition(Respawn_Item_Point->position());
}

void ItemRespawnKillPlayerScript::KillPlayer() {
  if (_control) _control->TellDeathCause(game::kCauseFall);
  if (_control) _control->ScreenBlood(0);
  if (_player) _player->CatchPlayer(kCatchKilled, _player->CameraHitAnimFastSpider);
  if (_control && _control->inventory) _control->inventory->DropItem();
  // Started on the game control, so the routine belongs to that component and not to this
  // collider.
  if (_control) _control->StartRoutine(_control->WaitKillAnim(1.0f));
}
