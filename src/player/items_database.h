// The item table: which hand anchor each item id hangs at.
#pragma once

#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/registry.h"

// One row of the item table.
struct Database {
  static void Reflect(eng::TypeBuilder<Database>& t);
  std::string name;        // label for designers
  int id = 0;              // item id, as Item.itemID
  std::string itemPrefab;  // the item's prefab file (for designers; not used by the game)
  int handPosID = 0;       // index into Inventory.handsPos
};

class ItemsDatabase : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<ItemsDatabase>& t);
  std::vector<Database> Items;
};
