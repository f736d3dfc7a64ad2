// The interaction ray from the camera: shows the interact button while it
// finds a tagged object and, on "Interact", dispatches on what that object
// carries (event hook, item, lock, door side, note, elevator, code lock,
// light switch, candle). Short messages stay 3.5 s in one label.
//
// A press forgives a near miss: when the ray itself finds nothing to use, the
// tagged object nearest the aim within a few degrees of it, in plain sight,
// is used; so is one lying on or in a tagged object the ray finds (a page on a
// cot, inside its hiding volume) when it is nearer the aim than that object's
// centre. Trigger volumes hide nothing from the eye. The on-screen button still shows for the ray alone, so a finger
// presses only what the ray finds. What the aim would use this frame is
// `aimingAtUsable`, also handed to the device for the window's aim mark. A door's
// leaf counts as the door wherever the ray meets it (its sides, on the faces, are
// a little smaller than the leaf), and a lock by a hiding place the ray found
// (a padlock over a bed) wins over the hiding place, got into by aiming at it alone.
// A key that unlocks a door says so ("Unlocked"): the door opens at the next press.
//
// A press aimed at something usable that lies a little beyond the ray's reach
// (up to `tooFarReach` past it) uses nothing but says so on the message line
// ("Too far"), so a player who pressed from a step too far knows to come
// closer; a press at nothing, or at something farther still, says nothing. The
// distance is the ray's: to the point where the look meets the thing, not to its
// origin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/physics.h"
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
  // How far past `rayDistance` a press at a usable object tells the player it is too far, and
  // what it says.
  float tooFarReach = 2.5f;
  std::string tooFarText = "Too far";
  std::string tooFarText_pt = "Longe demais";
  std::string tooFarText_es = "Demasiado lejos";
  // Said when a key unlocks a door (it opens at the next press).
  std::string unlockedText = "Unlocked";
  std::string unlockedText_pt = "Destrancada";
  std::string unlockedText_es = "Desbloqueada";
  // The player looks around (not locked, no panel open) and a press would use
  // something: the ray's object or a near miss.
  bool aimingAtUsable = false;

  // How far from the aim a press still finds an object, in degrees.
  static constexpr float kNearMissDegrees = 8.0f;

  void Awake() override;
  void Update() override;
  void OnDisable() override;

  // What a press would use now: the ray's object, else the nearest near miss.
  eng::GameObject* AimedObject();
  // This frame's press of "Interact" was used on the world (it may have opened a
  // panel, which that same press must not close again).
  bool usedPressThisFrame() const;

 private:
  eng::GameObject* RayCastCheck();
  // The side toward `eye` of the door whose leaf `hit` met (the leaf's solid panel), or none.
  eng::GameObject* DoorSideOfLeaf(const eng::RaycastHit& hit, eng::Vec3 eye);
  // The tagged object nearest the aim within kNearMissDegrees, in plain sight; past `rayObject`
  // (what the ray found) only one nearer the aim than that object's centre.
  eng::GameObject* NearMiss(const eng::GameObject* rayObject = nullptr);
  // The same search out to `distance`, for the "too far" hint; `seenAt` gets the distance to the
  // point the look at it meets (its face, as the ray would), and `locksOnly` looks only for locks,
  // with no regard to `rayObject`'s centre (a padlock beside the bed the ray found).
  eng::GameObject* NearMissWithin(const eng::GameObject* rayObject, float distance, float* seenAt = nullptr,
                                  bool locksOnly = false);
  // What a press would use if it were in reach: a usable object beyond the ray's reach, within
  // `tooFarReach` past it, on the line of the aim or a near miss of it; or none.
  eng::GameObject* TooFarObject();
  // What a press means given what the ray found: a near miss, or a lock by the hiding place found.
  eng::GameObject* Aim(eng::GameObject* hit);
  // Something a press does something with (the dispatch's components).
  static bool Usable(eng::GameObject& o);
  // The first hit along the line that is not a trigger volume.
  bool FirstSolid(eng::Vec3 from, eng::Vec3 dir, float distance, eng::RaycastHit& hit);
  void Dispatch(eng::GameObject& hit);
  void PickUp(Item& item, eng::GameObject& hit);
  void UseLock(Lock& lock);
  void UseDoorSide(DoorSiders& side);
  void ShowMessage(const std::string& text);
  eng::Routine ShowTextItem();

  // The colliders of tagged objects, gathered again whenever the scene's
  // components change (objects made, woken or destroyed); which of them count
  // (on, on the ray's layers) is judged each frame.
  void GatherTagged();
  std::vector<eng::Ref<eng::Collider>> tagged_;
  size_t gatheredFrom_ = ~size_t{0};  // the scene's component count at the last gathering
  uint64_t usedPressFrame_ = ~0ull;
  eng::Collider* rayCollider_ = nullptr;  // the collider the ray last found on a tagged object
};
