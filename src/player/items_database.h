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
  // The item's size in the hand, as a share of its size in the world (0.05
  // to 1): the arms hold things a hand's length from the eye, where a key the
  // world shows large enough to find would fill the view and a long tool
  // would reach through a wall; the hand keeps it inside the player's capsule.
  float handScale = 1.0f;
};

class ItemsDatabase : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<ItemsDatabase>& t);
  std::vector<Database> Items;
};
