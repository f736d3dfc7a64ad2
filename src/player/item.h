// A collectable world item: its id, its name in three languages and its
// pickup sound. The object also carries a physics body and the interactable tag.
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
  const eng::AudioClip& pickupClip() const { return pickupClip_; }

 private:
  eng::AudioClip pickupClip_;
};
