/*
 * Offers the item asset of a used object to the inventory and destroys the object only if Add
 * returns true, so a refused item stays in the world and can be tried again. A missing asset or
 * inventory ends the attempt early.
 */
#include "world/notes/item_pick_up.h"

#include "platform/engine.h"
#include "platform/scene.h"
#include "world/notes/inventory_script.h"

void ItemPickUp::Reflect(eng::TypeBuilder<ItemPickUp>& t) {
  t.inherit<InteractableScript>();
  t.field("item", &ItemPickUp::item);
}

void ItemPickUp::Interact() {
  InteractableScript::Interact();
  PickUp();
}

void ItemPickUp::PickUp() {
  // Both are scene faults: say so once and leave the pickup where it is.
  auto fault = [this](const char* field, const char* message) {
    // One flag covers both faults, so after the first report neither is logged again by this
    // component.
    if (!reported_) engine().log().ConfigError(scene().file(), gameObject().traceName(), field, message);
    reported_ = true;
  };
  if (!item) return fault("item", "no item asset to pick up");
  engine().log().Info("Picking " + item->name);
  InventoryScript* inventory = InventoryScript::instance(engine());
  if (!inventory) return fault("item", "no InventoryScript in the scene to take it");
  if (inventory->Add(item)) scene().Destroy(&gameObject());
}

ENG_REGISTER_COMPONENT(ItemPickUp);
