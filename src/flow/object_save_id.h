// Marks a scene object as part of the saved game and says which of its
// states the file keeps (docs/flow.md lists the attributes of each kind).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "flow/save_format.h"
#include "platform/objects.h"
#include "platform/registry.h"

class Inventory;
class SaveGameManager;

enum class ObjectType : int32_t {
  item = 0,          // position and rotation
  door = 1,          // Door: locked, state, locks still closed
  switchable = 2,    // only that it still exists
  puzzle = 3,        // PuzzleBlock: its slot and position
  locks = 4,         // Lock: open or not, position and rotation
  triggerEvent = 5,  // TriggerEvents: fired or not
};
ENG_ENUM(ObjectType, "item", "door", "switchable", "puzzle", "locks", "triggerEvent");

class ObjectSaveID : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<ObjectSaveID>& t);

  int objectID = 0;
  ObjectType objectType = ObjectType::door;
  eng::Ref<SaveGameManager> saveManager;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // This object's "instance" element, or nothing for a kind outside the
  // table (or a kind whose component the object lacks). An object restored
  // while asleep gives back the element it keeps until it wakes.
  std::optional<save::Element> GetElement();
  // Applies a saved element; false when an attribute it needs is missing or
  // does not parse (nothing of this object is applied then).
  bool ApplyElement(const save::Attributes& e);
  // The restore's step: an object that has woken takes the element at once;
  // one that has not (switched off since the scene loaded) keeps it and takes
  // it before its first frame, once its components have woken (their own
  // wake-up would undo it otherwise). False as ApplyElement, checked at once.
  bool Restore(const save::Attributes& e);
  // Whether the object has woken since the scene loaded.
  bool awake() const { return woke_; }

 private:
  // Reads the element; changes the object only when `commit` is set.
  bool Apply(const save::Attributes& e, bool commit);
  // Why a value that reads is out of this object's range ("" when none is).
  std::string OutOfRange(const save::Attributes& e) const;
  // A kind whose component is missing is a content fault, reported once.
  void Missing(const char* component);
  // An item held in the player's hand is saved as held and restored to it.
  Inventory* HandInventory() const;
  bool InHand() const;
  void BackToHand();
  bool reported_ = false;
  bool woke_ = false;
  bool handRefused_ = false;  // saved as held, but another item took the hand
  std::optional<save::KeptElement> kept_;
};
