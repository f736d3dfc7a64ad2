// The one-item hand: a held item hangs at a hand anchor chosen through the
// item table, is drawn on its own layer, and can be dropped or used up.
#pragma once

#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/registry.h"

class ItemsDatabase;

class Inventory : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<Inventory>& t);

  std::vector<eng::Ref<eng::Transform>> handsPos;
  eng::Ref<ItemsDatabase> database;
  int CurrentItemID = -1;

 private:
  eng::Ref<eng::GameObject> CurrentItem;

 public:
  int itemCameraLayerID = 0;
  int itemLayerID = 0;

 private:
  int currentHandPos = 0;

 public:
  eng::Ref<eng::GameObject> DropButton;
  // Where a dropped item is let go (position and rotation): ahead of the
  // player, clear of the capsule the hands are in. None: where it is held.
  eng::Ref<eng::Transform> dropPoint;

  void Awake() override;
  void AddItem(int ID, eng::GameObject* ItemGO);
  void DropItem();
  void RemoveItem();
  void PlayItemAnim(std::string animName);

  eng::GameObject* currentItem() const { return CurrentItem.get(); }
  int handPosition() const { return currentHandPos; }

 private:
  int GetDatabaseID(int id) const;
  std::vector<int> unlistedReported_;
};
