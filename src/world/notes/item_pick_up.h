// A world object that gives its item asset to the list inventory when used,
// and disappears once the inventory took it.
#pragma once

#include "world/notes/interactable_script.h"
#include "world/notes/item_script.h"

class ItemPickUp : public InteractableScript {
 public:
  static void Reflect(eng::TypeBuilder<ItemPickUp>& t);
  ItemAsset item;
  void Interact() override;

 private:
  void PickUp();
  bool reported_ = false;
};
