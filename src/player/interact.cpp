#include "player/interact.h"

#include <algorithm>
#include <cmath>

#include "common/game_screen.h"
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
#include "world/doors/hide_place.h"
#include "world/doors/lock.h"

void Interact::Reflect(eng::TypeBuilder<Interact>& t) {
  t.field("rayDistance", &Interact::rayDistance).unit("units")
      .field("interactLayers", &Interact::interactLayers)
      .field("interactTag", &Interact::interactTag)
      .field("inventory", &Interact::inventory)
      .field("interactButton", &Interact::interactButton)
      .field("Item_Description", &Interact::Item_Description)
      .field("chamou_text", &Interact::chamou_text).state()
      .field("tooFarReach", &Interact::tooFarReach).unit("units")
      .field("tooFarText", &Interact::tooFarText)
      .field("tooFarText_pt", &Interact::tooFarText_pt)
      .field("tooFarText_es", &Interact::tooFarText_es)
      .field("unlockedText", &Interact::unlockedText)
      .field("unlockedText_pt", &Interact::unlockedText_pt)
      .field("unlockedText_es", &Interact::unlockedText_es)
      .field("aimingAtUsable", &Interact::aimingAtUsable).state();
}
ENG_REGISTER_COMPONENT(Interact);

void Interact::Awake() {
  // The controller is looked up on the inventory's object, so without an inventory there is no
  // player and UseLock plays no item animation.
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
  if (hit.object && hit.object->CompareTag(interactTag)) {
    rayCollider_ = hit.collider;
    return hit.object;
  }
  // A door's leaf is the door wherever it is hit: its sides on the faces are a little smaller than
  // the leaf, and a press at its edge uses the side toward the eye.
  if (eng::GameObject* side = DoorSideOfLeaf(hit, cam.position())) return side;
  return nullptr;
}

eng::GameObject* Interact::DoorSideOfLeaf(const eng::RaycastHit& hit, eng::Vec3 eye) {
  if (!hit.object || !hit.collider || hit.collider->isTrigger) return nullptr;
  const eng::GameObject* leaf = hit.object->parent();
  if (!leaf) return nullptr;
  eng::GameObject* best = nullptr;
  float bestDistance = 0;
  for (eng::GameObject* o : leaf->children()) {
    if (o == hit.object || !o->activeInHierarchy() || !o->CompareTag(interactTag) || !o->GetComponent<DoorSiders>())
      continue;
    auto* c = o->GetComponent<eng::Collider>();
    if (!c || !c->isActiveAndEnabled()) continue;
    const float d = eng::Vec3::Distance(o->transform().TransformPoint(c->center), eye);
    if (!best || d < bestDistance) {
      best = o;
      bestDistance = d;
      rayCollider_ = c;
    }
  }
  return best;
}

bool Interact::FirstSolid(eng::Vec3 from, eng::Vec3 dir, float distance, eng::RaycastHit& hit) {
  eng::Physics& physics = eng::PhysicsOf(scene());
  const uint32_t mask = static_cast<uint32_t>(interactLayers);
  // A volume to step or crawl into (a trigger, such as a cot's hiding space) hides nothing: look on
  // past it, a few at most.
  for (int k = 0; k < 4; ++k) {
    if (!physics.Raycast(from, dir, distance, hit, mask)) return false;
    if (!hit.collider || !hit.collider->isTrigger) return true;
    const float on = hit.distance + 0.002f;
    from = from + dir * on;
    distance -= on;
    if (distance <= 0) return false;
  }
  return false;
}

void Interact::GatherTagged() {
  const std::vector<eng::Component*>& all = scene().components();
  gatheredFrom_ = all.size();
  tagged_.clear();
  for (eng::Component* c : all) {
    auto* collider = dynamic_cast<eng::Collider*>(c);
    if (collider && collider->gameObject().CompareTag(interactTag)) tagged_.emplace_back(collider);
  }
  // Room to spare, so that objects woken later seldom make the list grow during play.
  if (tagged_.capacity() < tagged_.size() * 2 + 32) tagged_.reserve(tagged_.size() * 2 + 32);
}

namespace {
// An opened lock with nothing else to use on it (an opened chest): a press there does nothing, so
// the aim looks past it, for what it held.
bool SpentLock(const eng::GameObject* o) {
  const Lock* lock = o ? o->GetComponent<Lock>() : nullptr;
  return lock && lock->isOpen && !o->GetComponent<InteractCallEvent>() && !o->GetComponent<Item>();
}
}  // namespace

eng::GameObject* Interact::NearMiss(const eng::GameObject* rayObject) { return NearMissWithin(rayObject, rayDistance); }

namespace {
// What the look at `target` met is the target itself, or a solid part of the same thing beside it
// (a door's leaf, whose faces carry the tagged sides).
// A side met past its own centre is the leaf's far face: the other side.
bool SeenAs(const eng::RaycastHit& met, const eng::GameObject* target, float targetDistance) {
  if (met.object == target) return true;
  return met.object && target && target->parent() && met.object->parent() == target->parent() &&
         !met.object->CompareTag(target->tag()) && met.distance + 0.01f >= targetDistance;
}
}  // namespace

eng::GameObject* Interact::NearMissWithin(const eng::GameObject* rayObject, float reach, float* seenAt,
                                          bool locksOnly) {
  if (reach <= 0) return nullptr;
  if (scene().components().size() != gatheredFrom_) GatherTagged();
  const eng::Transform& cam = transform();
  const eng::Vec3 eye = cam.position(), ahead = cam.forward();
  const uint32_t mask = static_cast<uint32_t>(interactLayers);
  float minCos = std::cos(kNearMissDegrees * eng::kDeg2Rad);
  // Past a tagged object the ray found (a cot a page lies on), only one nearer the aim than that
  // object's own centre.
  if (rayObject && rayCollider_ && !locksOnly) {
    const eng::Vec3 to = rayObject->transform().TransformPoint(rayCollider_->center) - eye;
    if (to.Length() > 1e-4f) minCos = std::max(minCos, eng::Vec3::Dot(to * (1.0f / to.Length()), ahead));
  }
  // The tagged object nearest the aim that nothing hides; a few tries, nearest first.
  const eng::GameObject* hidden[4] = {};
  for (int attempt = 0; attempt < 4; ++attempt) {
    eng::GameObject* best = nullptr;
    float bestCos = minCos, bestDistance = 0;
    eng::Vec3 bestDir;
    for (const eng::Ref<eng::Collider>& ref : tagged_) {
      eng::Collider* c = ref.get();
      if (!c || !c->isActiveAndEnabled()) continue;
      eng::GameObject& o = c->gameObject();
      // Of the volumes one walks into, only a door's sides (on the faces of its leaf) are aimed at.
      if (c->isTrigger && !o.GetComponent<DoorSiders>()) continue;
      if (&o == rayObject || !(mask & (1u << (o.layer() & 31))) || !o.CompareTag(interactTag)) continue;
      // A hiding place is got into only when aimed at: a near miss beside a key must not shut the
      // player in the chest it lies by.
      if (o.GetComponent<HidePlace>()) continue;
      if (SpentLock(&o)) continue;
      if (locksOnly && !o.GetComponent<Lock>()) continue;
      bool seenHidden = false;
      for (int k = 0; k < attempt; ++k) seenHidden |= hidden[k] == &o;
      if (seenHidden) continue;
      const eng::Vec3 to = o.transform().TransformPoint(c->center) - eye;
      const float d = to.Length();
      // The centre may lie a little past what the look meets (a panel's face before its middle).
      if (d < 1e-4f || d > reach + 0.5f) continue;
      const eng::Vec3 dir = to * (1.0f / d);
      const float cosine = eng::Vec3::Dot(dir, ahead);
      if (cosine <= bestCos) continue;
      best = &o;
      bestCos = cosine;
      bestDistance = d;
      bestDir = dir;
    }
    if (!best) return nullptr;
    // In plain sight: the first solid thing on the way to its centre is itself (or the leaf its
    // side lies on), and it is in reach where the look meets it, as the ray measures.
    eng::RaycastHit hit;
    if (FirstSolid(eye, bestDir, bestDistance + 0.05f, hit) && SeenAs(hit, best, bestDistance) && hit.distance <= reach) {
      if (seenAt) *seenAt = hit.distance;
      return best;
    }
    hidden[attempt] = best;
  }
  return nullptr;
}

eng::GameObject* Interact::AimedObject() {
  eng::GameObject* hit = RayCastCheck();
  if (SpentLock(hit)) hit = nullptr;
  return Aim(hit);
}

eng::GameObject* Interact::Aim(eng::GameObject* hit) {
  // A small thing lying on or in a tagged one the ray found (a page on a cot) is what the aim means.
  if (eng::GameObject* inside = NearMiss(hit)) return inside;
  // A lock by a hiding place the ray found (a padlock over a bed) is what the press is for: the
  // player hides by aiming at the bed alone.
  if (hit && hit->GetComponent<HidePlace>())
    if (eng::GameObject* lock = NearMissWithin(hit, rayDistance, nullptr, true)) return lock;
  return hit;
}

void Interact::Update() {
  eng::GameObject* hit = RayCastCheck();
  // The on-screen button follows the ray alone, as a finger's aim always did.
  if (interactButton) interactButton->SetActive(hit != nullptr);
  if (SpentLock(hit)) hit = nullptr;
  GameScreen* screen = player ? player->gameControll.get() : nullptr;
  const bool panel = screen && screen->PanelTakesInput();
  const bool looking = !panel && !(player && player->locked) && engine().time().timeScale() != 0;
  if (looking) hit = Aim(hit);
  aimingAtUsable = looking && hit;
  engine().device().SetAim(looking, aimingAtUsable);
  // A press while a panel is open belongs to the panel (it closes it); a player being caught or
  // dying uses nothing (no hiding in a chest once the blow has begun).
  const bool dying = (player && player->locked) || (screen && screen->playerDying());
  if (panel || dying || !engine().input().GetButtonDown("Interact")) return;
  if (!hit) {
    // Nothing in reach: a usable thing a step or two beyond it is told, not silently ignored.
    if (looking && TooFarObject()) ShowMessage(game::LocalizedText(engine(), tooFarText, tooFarText_pt, tooFarText_es));
    return;
  }
  usedPressFrame_ = engine().time().frameCount();
  Dispatch(*hit);
}

bool Interact::Usable(eng::GameObject& o) {
  return o.GetComponent<InteractCallEvent>() || o.GetComponent<Item>() || o.GetComponent<Lock>() ||
         o.GetComponent<DoorSiders>() || o.GetComponentByType("NoteScript") || o.GetComponentByType("ElevatorScript") ||
         o.GetComponentByType("CodeLockScript") || o.GetComponentByType("OnOffLightScript") ||
         o.GetComponentByType("CandleScript");
}

eng::GameObject* Interact::TooFarObject() {
  if (tooFarReach <= 0 || rayDistance <= 0) return nullptr;
  const float reach = rayDistance + tooFarReach;
  const eng::Transform& cam = transform();
  eng::RaycastHit hit;
  // On the line of the aim: the first thing hit, when it is tagged and usable (a hiding place too).
  if (eng::PhysicsOf(scene()).Raycast(cam.position(), cam.forward(), reach, hit, static_cast<uint32_t>(interactLayers)) &&
      hit.object && hit.object->CompareTag(interactTag)) {
    if (hit.distance > rayDistance && Usable(*hit.object)) return hit.object;
    return nullptr;  // in reach the ray would have found it; a plain tagged thing is nothing to use
  }
  if (eng::GameObject* side = DoorSideOfLeaf(hit, cam.position()))
    return hit.distance > rayDistance ? side : nullptr;
  // A near miss of the aim, as a press in reach forgives it.
  // Measured as the ray measures: to where the look meets it, not to the object's origin.
  float met = 0;
  eng::GameObject* near = NearMissWithin(nullptr, reach, &met);
  if (near && Usable(*near) && met > rayDistance) return near;
  return nullptr;
}

bool Interact::usedPressThisFrame() const { return usedPressFrame_ == engine().time().frameCount(); }

void Interact::OnDisable() {
  aimingAtUsable = false;
  engine().device().SetAim(false, false);
}

// The order is a priority: an object with both an InteractCallEvent and an Item only raises the
// event and is not picked up. The named calls are tried in turn until one reports success.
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
      // It stays shut until the next press: say the key worked.
      ShowMessage(game::LocalizedText(engine(), unlockedText, unlockedText_pt, unlockedText_es));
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
  // One timer runs at a time. If a second text arrives 2 seconds into the first, its routine ends
  // here after a frame and the first timer clears the label 1.5 seconds later.
  if (chamou_text) {
    co_await eng::NextFrame();
    co_return;
  }
  chamou_text = true;
  co_await eng::WaitSeconds(3.5f);
  chamou_text = false;
  if (Item_Description) Item_Description->SetText("");
}
