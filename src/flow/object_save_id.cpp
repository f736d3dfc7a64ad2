/*
 * Carries one scene object's state into a saved element and back. Saving goes through GetElement;
 * loading goes through Restore, which checks the element, settles who gets the hand, then either
 * applies it at once or parks it in kept_ until Start. Apply serves both the trial read and the
 * real change, so what was checked is what gets applied. Until Start takes the parked element,
 * GetElement hands it back in place of the live state.
 */
#include "flow/object_save_id.h"

#include <cmath>

#include "flow/game_controll.h"
#include "flow/save_game_manager.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "player/inventory.h"
#include "player/item.h"
#include "world/doors/door.h"
#include "world/doors/lock.h"
#include "world/puzzles/puzzle_block.h"
#include "world/staging/trigger_events.h"

void ObjectSaveID::Reflect(eng::TypeBuilder<ObjectSaveID>& t) {
  t.field("objectID", &ObjectSaveID::objectID).field("objectType", &ObjectSaveID::objectType);
}

void ObjectSaveID::Awake() {
  // From here on Restore applies an element directly instead of parking it for Start.
  woke_ = true;
  // The manager lists the scene's saved objects at load, asleep ones too; an
  // object made later joins when it wakes.
  if (!saveManager) saveManager.Reset(scene().FindComponent<SaveGameManager>());
  if (saveManager) saveManager->Register(this);
}

// Takes the element that Restore parked while the object was asleep; with nothing parked there is
// nothing to do.
void ObjectSaveID::Start() {
  if (!kept_) return;
  // The element is moved out and kept_ emptied before applying, so that a later GetElement reads
  // the live object and not the old file's values.
  save::KeptElement kept = std::move(*kept_);
  kept_.reset();
  ApplyElement(save::Attributes(kept));  // read once already: it applies
}

// False means only that an attribute could not be read. A value out of range is logged and still
// gives true, with the object untouched.
bool ObjectSaveID::Restore(const save::Attributes& e) {
  // Read first: a missing or unreadable attribute stops the restore here.
  if (!Apply(e, false)) return false;
  // Values that read but cannot be this object's: it is left as the scene
  // has it, and the restore goes on with the next object.
  if (std::string why = OutOfRange(e); !why.empty()) {
    engine().log().Info("saved game: object " + std::to_string(objectID) + " (" + gameObject().traceName() +
                        "): " + why + ": left as the scene has it");
    return true;
  }
  // Cleared on every restore, so a refusal from an earlier load does not keep this item out of the
  // hand.
  handRefused_ = false;
  bool held = false;
  // The claim is made only for an item whose element says held, and it must come before
  // ApplyElement or parking, because Apply consults handRefused_ even when it runs later from
  // Start. Without a manager no claim is made and the item is not refused.
  if (objectType == ObjectType::item && e.Has("held") && e.Bool("held", held) && held &&
      !(saveManager && saveManager->ClaimHand(this))) {
    handRefused_ = true;
    engine().log().Info("saved game: object " + std::to_string(objectID) + " (" + gameObject().traceName() +
                        "): another item is already in the hand: this one is put where it was saved");
  }
  if (woke_) return ApplyElement(e);
  kept_ = e.Keep();
  return true;
}

// Gives the first reason found. Restore calls it after the trial read, so an attribute absent here
// is one this kind does not need, and it passes.
std::string ObjectSaveID::OutOfRange(const save::Attributes& e) const {
  // Positions within the physics world's reach, angles finite (a position
  // that is not one would wreck the body it moves).
  auto check = [&](const char* name, bool position) -> std::string {
    float v = 0;
    if (!e.Has(name) || !e.Float(name, v)) return "";
    // Both tests are written as what is acceptable, so a NaN, for which every comparison is false,
    // is reported just as an infinity is.
    if (position ? std::fabs(v) <= eng::kWorldLimit : std::isfinite(v)) return "";
    return std::string(name) + "=" + save::FormatFloat(v) + " is " +
           (position ? "not a position in the world (finite, within 10 km)" : "not an angle (not finite)");
  };
  for (const char* name : {"x", "y", "z"})
    if (std::string why = check(name, true); !why.empty()) return why;
  for (const char* name : {"rx", "ry", "rz"})
    if (std::string why = check(name, false); !why.empty()) return why;
  int v = 0;
  // Limited to doors because a trigger event also has a "state", kept as a bool. For a door,
  // state=2 with locks=0 passes, while state=3 or locks=-1 is refused.
  if (objectType == ObjectType::door) {
    if (e.Int("state", v) && (v < 0 || v > 2)) return "state=" + std::to_string(v) + " is not a door's (0 to 2)";
    if (e.Int("locks", v) && v < 0) return "locks=" + std::to_string(v) + " is below 0";
  }
  return "";
}

void ObjectSaveID::OnDestroy() {
  if (saveManager) saveManager->Unregister(this);
}

// Saving and loading share reported_, so an object saved many times logs its missing component
// once.
void ObjectSaveID::Missing(const char* component) {
  if (reported_) return;
  reported_ = true;
  engine().log().ConfigError(scene().file(), gameObject().traceName(), "objectType",
                             std::string("the object has no ") + component + " to save");
}

std::optional<save::Element> ObjectSaveID::GetElement() {
  if (kept_) {
    // Nothing of it has changed since the file it came from.
    save::Element e;
    for (const auto& [name, value] : kept_->attributes) e.attributes.emplace_back(name.c_str(), value);
    return e;
  }
  save::Element e;
  // Every kind carries the id; for a switchable it is the whole element, since being listed at all
  // says that it still exists.
  e.Add("id", objectID);
  eng::Vec3 p = transform().position();
  switch (objectType) {
    case ObjectType::item: {
      eng::Vec3 r = transform().eulerAngles();
      e.Add("x", p.x).Add("y", p.y).Add("z", p.z).Add("rx", r.x).Add("ry", r.y).Add("rz", r.z);
      // Only an item in the hand says so: files without it read as lying in the world.
      if (InHand()) e.Add("held", true);
      return e;
    }
    case ObjectType::door: {
      Door* d = gameObject().GetComponent<Door>();
      // Leaving the switch by break means the component is missing: the code below reports it and
      // nothing is saved for this object.
      if (!d) break;
      e.Add("locked", d->locked).Add("state", d->state).Add("locks", d->locksCount);
      return e;
    }
    case ObjectType::switchable:
      return e;
    case ObjectType::puzzle: {
      PuzzleBlock* b = gameObject().GetComponent<PuzzleBlock>();
      if (!b) break;
      e.Add("puzzleID", b->ID).Add("x", p.x).Add("y", p.y).Add("z", p.z);
      return e;
    }
    case ObjectType::locks: {
      Lock* l = gameObject().GetComponent<Lock>();
      if (!l) break;
      eng::Vec3 r = transform().eulerAngles();
      e.Add("lockState", l->isOpen).Add("x", p.x).Add("y", p.y).Add("z", p.z).Add("rx", r.x).Add("ry", r.y).Add("rz", r.z);
      return e;
    }
    case ObjectType::triggerEvent: {
      TriggerEvents* tr = gameObject().GetComponent<TriggerEvents>();
      if (!tr) break;
      e.Add("state", tr->activated);
      return e;
    }
    default:
      return std::nullopt;  // a kind outside the table is not saved
  }
  // Indexed by the ObjectType value, so the order must follow the enum: a puzzle is 3 and gives
  // "PuzzleBlock". The empty entries belong to item and switchable, which return inside the
  // switch.
  static const char* const kNeeds[] = {"", "Door", "", "PuzzleBlock", "Lock", "TriggerEvents"};
  Missing(kNeeds[static_cast<int>(objectType)]);
  return std::nullopt;
}

bool ObjectSaveID::ApplyElement(const save::Attributes& e) { return Apply(e, true); }

// With commit false it stops after reading and only tells whether the element parses. A missing
// component is reported but still counts as true, since the element itself was sound.
bool ObjectSaveID::Apply(const save::Attributes& e, bool commit) {
  // Every attribute is read before anything changes.
  switch (objectType) {
    case ObjectType::item: {
      eng::Vec3 p, r;
      bool held = false;
      // "held" is optional: absent it stays false, but present and unreadable it fails the element
      // like any other attribute.
      if (!e.Float("x", p.x) || !e.Float("y", p.y) || !e.Float("z", p.z) || !e.Float("rx", r.x) ||
          !e.Float("ry", r.y) || !e.Float("rz", r.z) || (e.Has("held") && !e.Bool("held", held)))
        return false;
      if (!commit) return true;
      transform().SetPosition(p);
      transform().SetEulerAngles(r);
      // The saved position is already set, so an item that was not held, or was refused the hand,
      // simply stays there.
      if (held && !handRefused_) BackToHand();
      return true;
    }
    case ObjectType::door: {
      bool locked = false;
      int state = 0, locks = 0;
      if (!e.Bool("locked", locked) || !e.Int("state", state) || !e.Int("locks", locks)) return false;
      if (!commit) return true;
      Door* d = gameObject().GetComponent<Door>();
      if (!d) {
        Missing("Door");
        return true;
      }
      d->locked = locked;
      d->state = state;
      d->locksCount = locks;
      // Called last, once all three fields hold the saved values.
      d->LoadState();
      return true;
    }
    case ObjectType::puzzle: {
      eng::Vec3 p;
      int id = 0;
      if (!e.Float("x", p.x) || !e.Float("y", p.y) || !e.Float("z", p.z) || !e.Int("puzzleID", id)) return false;
      if (!commit) return true;
      // The position is applied even if the PuzzleBlock turns out to be missing; only the slot
      // needs the component.
      transform().SetPosition(p);
      if (PuzzleBlock* b = gameObject().GetComponent<PuzzleBlock>()) {
        b->ID = id;
      } else {
        Missing("PuzzleBlock");
      }
      return true;
    }
    case ObjectType::locks: {
      bool open = false;
      eng::Vec3 p, r;
      if (!e.Bool("lockState", open) || !e.Float("x", p.x) || !e.Float("y", p.y) || !e.Float("z", p.z) ||
          !e.Float("rx", r.x) || !e.Float("ry", r.y) || !e.Float("rz", r.z))
        return false;
      if (!commit) return true;
      transform().SetPosition(p);
      transform().SetEulerAngles(r);
      Lock* l = gameObject().GetComponent<Lock>();
      if (!l) {
        Missing("Lock");
        return true;
      }
      l->isOpen = open;
      l->LoadState();
      return true;
    }
    case ObjectType::triggerEvent: {
      bool state = false;
      if (!e.Bool("state", state)) return false;
      if (!commit) return true;
      if (TriggerEvents* tr = gameObject().GetComponent<TriggerEvents>()) {
        tr->activated = state;
        tr->LoadState();
      } else {
        Missing("TriggerEvents");
      }
      return true;
    }
    // Nothing to read for these kinds, so the element is accepted as it is.
    case ObjectType::switchable:
    default:
      return true;
  }
}

// Null when the manager or its game controller is not set; both callers test the result.
Inventory* ObjectSaveID::HandInventory() const {
  if (!saveManager || !saveManager->gameControll) return nullptr;
  return saveManager->gameControll->inventory.get();
}

bool ObjectSaveID::InHand() const {
  Inventory* inv = HandInventory();
  // Compares the object itself and not its item id, so a second item with the same id is not taken
  // for the one in the hand.
  return inv && inv->currentItem() == &gameObject();
}

// Needs both an inventory and an Item component; lacking either, the item is let go.
void ObjectSaveID::BackToHand() {
  Inventory* inv = HandInventory();
  Item* item = gameObject().GetComponent<Item>();
  if (inv && item) {
    inv->AddItem(item->itemID, &gameObject());
    return;
  }
  // No hand to take it: it falls to the floor from where the hand held it
  // rather than hanging in the air.
  engine().log().Info("the item \"" + gameObject().traceName() + "\" was in the hand and is dropped");
  if (auto* rb = gameObject().GetComponent<eng::RigidBody>()) {
    // Physics has to move the body again for it to fall, and it starts from rest.
    rb->SetKinematic(false);
    rb->SetVelocity(eng::Vec3::Zero());
  }
}

ENG_REGISTER_COMPONENT(ObjectSaveID);
