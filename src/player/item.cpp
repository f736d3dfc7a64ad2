#include "player/item.h"

#include "common/script_calls.h"

void Item::Reflect(eng::TypeBuilder<Item>& t) {
  t.field("itemID", &Item::itemID)
      .field("itemName", &Item::itemName)
      .field("itemName_pt", &Item::itemName_pt)
      .field("itemName_es", &Item::itemName_es)
      .field("pickupSound", &Item::pickupSound)
      .field("onPickUp", &Item::onPickUp);
}
ENG_REGISTER_COMPONENT(Item);

void Item::Awake() { pickupClip_ = game::LoadClip(*this, pickupSound); }

const std::string& Item::getItemName() { return game::LocalizedText(engine(), itemName, itemName_pt, itemName_es); }
