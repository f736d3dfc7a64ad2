// The interaction ray from the camera: shows the interact button while it
// finds a tagged object and, on "Interact", dispatches on what that object
// carries (event hook, item, lock, door side, note, elevator, code lock,
// light switch, candle). Short messages stay 3.5 s in one label.
#pragma once

#include <string>

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class Inventory;
class PlayerController;
class Lock;
class DoorSiders;
class Item;

class Interact : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<Interact>& t);

  float rayDistance = 0;
  int interactLayers = 0;
  std::string interactTag;
  eng::Ref<Inventory> inventory;
  eng::Ref<eng::GameObject> interactButton;

 private:
  eng::Ref<PlayerController> player;

 public:
  eng::Ref<eng::Label> Item_Description;
  bool chamou_text = false;

  void Awake() override;
  void Update() override;

 private:
  eng::GameObject* RayCastCheck();
  void Dispatch(eng::GameObject& hit);
  void PickUp(Item& item, eng::GameObject& hit);
  void UseLock(Lock& lock);
  void UseDoorSide(DoorSiders& side);
  void ShowMessage(const std::string& text);
  eng::Routine ShowTextItem();
};
