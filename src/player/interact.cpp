#include "player/interact.h"

#include "common/script_calls.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "player/interact_call_event.h"
#include "player/inventory.h"
#include "player/item.h"
#include "player/player_controller.h"
#include "world/doors/door.h"
#include "world/doors/door_siders.h"
#include "world/doors/lock.h"

void Interact::Reflect(eng::TypeBuilder<Interact>& t) {
  t.field("rayDistance", &Interact::rayDistance).unit("units")
      .field("interactLayers", &Interact::interactLayers)
      .field("interactTag", &Interact::interactTag)
      .field("inventory", &Interact::inventory)
      .field("interactButton", &Interact::interactButton)
      .field("Item_Description", &Interact::Item_Description)
      .field("chamou_text", &Interact::chamou_text).state();
}
ENG_REGISTER_COMPONENT(Interact);

void Interact::Awake() {
  if (inventory) player.Reset(inventory->gameObject().GetComponent<PlayerController>());
  if (Item_Description) Item_Description->SetText("");
}

eng::GameObject* Interact::RayCastCheck() {
  eng::RaycastHit hit;
  const eng::Transform& cam = transform();
  if (!eng::PhysicsOf(scene()).Raycast(cam.position(), cam.forward(), rayDistance, hit,
                                       static_cast<uint32_t>(interactLayers)))
    return nullptr;
  // Only the first hit counts: an untagged object in front hides what lies behind it.
  if (hit.object && hit.object->CompareTag(interactTag)) return hit.object;
  return nullptr;
}

void Interact::Update() {
  eng::GameObject* hit = RayCastCheck();
  if (!hit) {
    if (interactButton) interactButton->SetActive(false);
    return;
  }
  if (interactButton) interactButton->SetActive(true);
  if (!engine().input().GetButtonDown("Interact")) return;
  Dispatch(*hit);
}

void Interact::Dispatch(eng::GameObject& hit) {
  if (auto* hook = hit.GetComponent<InteractCallEvent>()) {
    hook->interactEvent.Invoke();
  } else if (auto* item = hit.GetComponent<Item>()) {
    PickUp(*item, hit);
  } else if (auto* lock = hit.GetComponent<Lock>()) {
    UseLock(*lock);
  } else if (auto* side = hit.GetComponent<DoorSiders>()) {
    UseDoorSide(*side);
  } else if (game::CallOperationOn(hit, "NoteScript", "ShowNote")) {
  } else if (game::CallOperationOn(hit, "ElevatorScript", "StartElevatorRoutine")) {
  } else if (game::CallOperationOn(hit, "CodeLockScript", "ShowCode")) {
  } else if (game::CallOperationOn(hit, "OnOffLightScript", "ChangeLightState")) {
  } else {
    game::CallOperationOn(hit, "CandleScript", "LightOrOffCandle");
  }
}

void Interact::PickUp(Item& item, eng::GameObject& hit) {
  const std::string& name = item.getItemName();
  if (Item_Description) Item_Description->SetText(name);
  if (item.pickupClip().valid()) eng::PlayClipAtPoint(scene(), item.pickupClip(), transform().position());
  if (inventory) inventory->AddItem(item.itemID, &hit);
  item.onPickUp.Invoke();
  StartRoutine(ShowTextItem());
}

void Interact::UseLock(Lock& lock) {
  // An open lock has nothing left to ask for: its need-item message ("padlocked", "locked",
  // "you need something to dig with") would no longer be true.
  if (lock.isOpen) return;
  int h = inventory ? inventory->CurrentItemID : -1;
  if (h != lock.needItem) {
    if (lock.JustRemove) {
      lock.UnlockLock();
    } else {
      ShowMessage(lock.getName());
    }
    return;
  }
  if (lock.removeAfterOpen && inventory) inventory->RemoveItem();
  if (lock.playItemAnim && player && player->inventory) player->inventory->PlayItemAnim(lock.itemAnimation);
  lock.UnlockLock();
}

void Interact::UseDoorSide(DoorSiders& side) {
  Door* door = side.genDoor.get();
  if (!door) return;
  int h = inventory ? inventory->CurrentItemID : -1;
  if (door->locked) {
    if (h == door->keyID) {
      if (inventory) inventory->RemoveItem();
      door->UnlockDoor();
      return;
    }
    ShowMessage(side.getHint());
  }
  side.InteractWithDoor();
}

void Interact::ShowMessage(const std::string& text) {
  if (Item_Description) Item_Description->SetText(text);
  StartRoutine(ShowTextItem());
}

eng::Routine Interact::ShowTextItem() {
  if (chamou_text) {
    co_await eng::NextFrame();
    co_return;
  }
  chamou_text = true;
  co_await eng::WaitSeconds(3.5f);
  chamou_text = false;
  if (Item_Description) Item_Description->SetText("");
}
