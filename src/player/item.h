// A collectable world item: its id, its name in three languages and its
// pickup sound. The object also carries a physics body and the interactable tag.
// It remembers where it was found (its place when the scene woke), so an item
// lost at a death can go back there and the chapter stays winnable.
#pragma once

#include <string>

#include "platform/audio.h"
#include "platform/event.h"
#include "platform/objects.h"
#include "platform/registry.h"

class Item : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<Item>& t);

  int itemID = 0;
  std::string itemName;
  std::string itemName_pt;
  std::string itemName_es;
  std::string pickupSound;  // content file name
  eng::Event onPickUp;      // called when the item goes into the hand

  void Awake() override;
  const std::string& getItemName();
  // The first time the hand takes it: where it lies now is where it was found
  // (a chest's opening may have lifted it since the scene woke).
  void TakenFromHome();
  // Puts the item back where it was found, at rest, as it lay then.
  void ReturnHome();
  const eng::AudioClip& pickupClip() const { return pickupClip_; }

 private:
  void RememberHome();
  eng::AudioClip pickupClip_;
  bool taken_ = false;
  eng::Ref<eng::Transform> homeParent_;
  eng::Vec3 homePosition_;
  eng::Quat homeRotation_;
  int homeLayer_ = 0;
  bool homeKinematic_ = false;
};
