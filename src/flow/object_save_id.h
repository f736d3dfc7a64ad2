// Marks a scene object as part of the saved game and says which of its
// states the file keeps (docs/flow.md lists the attributes of each kind).
#pragma once

#include <cstdint>
#include <optional>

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
  void OnDestroy() override;

  // This object's "instance" element, or nothing for a kind outside the
  // table (or a kind whose component the object lacks).
  std::optional<save::Element> GetElement();
  // Applies a saved element; false when an attribute it needs is missing or
  // does not parse (nothing of this object is applied then).
  bool ApplyElement(const save::Attributes& e);

 private:
  // A kind whose component is missing is a content fault, reported once.
  void Missing(const char* component);
  // An item held in the player's hand is saved as held and restored to it.
  Inventory* HandInventory() const;
  bool InHand() const;
  void BackToHand();
  bool reported_ = false;
};
