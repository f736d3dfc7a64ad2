// The one-item hand: a held item hangs at a hand anchor chosen through the
// item table, is drawn on its own layer, and can be dropped or used up. An
// item held at a death is lost: it goes back where it was found and
// `lostLabel` tells it ("You dropped the shovel..."), and after the respawn
// the message line `lostMessage` says it again for `lostMessageSeconds`.
#pragma once

#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/routines.h"
#include "platform/ui.h"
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
  // What a lost item says, "{item}" standing for its name (first letter in lower case).
  eng::Ref<eng::Label> lostLabel;
  std::string lostText;
  std::string lostText_pt;
  std::string lostText_es;
  // The message line that repeats the lost item's line after the respawn, and how long it stays.
  eng::Ref<eng::Label> lostMessage;
  float lostMessageSeconds = 7;

  void Awake() override;
  void AddItem(int ID, eng::GameObject* ItemGO);
  void DropItem();
  void RemoveItem();
  void PlayItemAnim(std::string animName);
  // A death: the held item (if any) goes back where it was found and `lostLabel`
  // says so; returns the item, or null when the hand was empty.
  eng::GameObject* LoseItem();
  // The respawn: the lost item's line leaves the lives screen for the message line.
  void ForgetLost();
  const std::string& lostLine() const { return lostLine_; }

  eng::GameObject* currentItem() const { return CurrentItem.get(); }
  int handPosition() const { return currentHandPos; }

 private:
  int GetDatabaseID(int id) const;
  // Puts the held item back to its size in the world (it is shrunk to its
  // row's handScale while held).
  void RestoreScale(eng::GameObject& item);
  std::vector<int> unlistedReported_;
  eng::Vec3 worldScale_ = eng::Vec3::One();  // the held item's size before it was taken
  std::string lostLine_;  // reserved at wake-up: a death allocates nothing
  eng::Routine ShowLostMessage();
  double lostMessageUntil_ = 0;
  std::string shownLost_;  // the line put on the message line (reserved at wake-up)
};
