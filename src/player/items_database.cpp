/*
 * Names the item table's fields for reflection and holds no logic; Inventory looks up rows by id
 * and checks their values itself.
 */
#include "player/items_database.h"

void Database::Reflect(eng::TypeBuilder<Database>& t) {
  t.field("name", &Database::name)
      .field("id", &Database::id)
      .field("itemPrefab", &Database::itemPrefab)
      .field("handPosID", &Database::handPosID)
      .field("handScale", &Database::handScale);
}

void ItemsDatabase::Reflect(eng::TypeBuilder<ItemsDatabase>& t) { t.field("Items", &ItemsDatabase::Items); }
ENG_REGISTER_COMPONENT(ItemsDatabase);
