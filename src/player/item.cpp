/*
 * Keeps a record of where an item belongs, so that it can be put back after being carried. Parent,
 * local pose, layer and kinematic flag are noted at wake-up and again at the first take; later
 * takes leave the record alone.
 */
#include "player/item.h"

#include "common/script_calls.h"
#include "platform/physics.h"

void Item::Reflect(eng::TypeBuilder<Item>& t) {
  t.field("itemID", &Item::itemID)
      .field("itemName", &Item::itemName)
      .field("itemName_pt", &Item::itemName_pt)
      .field("itemName_es", &Item::itemName_es)
      .field("pickupSound", &Item::pickupSound)
      .field("onPickUp", &Item::onPickUp);
}
ENG_REGISTER_COMPONENT(Item);

void Item::Awake() {
  pickupClip_ = game::LoadClip(*this, pickupSound);
  RememberHome();
}

void Item::RememberHome() {
  homeParent_.Reset(transform().parent());
  homePosition_ = transform().localPosition();
  homeRotation_ = transform().localRotation();
  homeLayer_ = gameObject().layer();
  if (auto* rb = gameObject().GetComponent<eng::RigidBody>()) homeKinematic_ = rb->isKinematic();
}

void Item::TakenFromHome() {
  if (taken_) return;
  taken_ = true;
  RememberHome();
}

void Item::ReturnHome() {
  // The body first: the pose set after it is the one the physics takes.
  if (auto* rb = gameObject().GetComponent<eng::RigidBody>()) {
    rb->SetKinematic(homeKinematic_);
    rb->SetVelocity(eng::Vec3::Zero());
  }
  // The recorded position and rotation are relative to the home parent, so it must be back in
  // place before they are set.
  transform().SetParent(homeParent_.get(), false);
  transform().SetLocalPosition(homePosition_);
  transform().SetLocalRotation(homeRotation_);
  gameObject().SetLayer(homeLayer_);
}

const std::string& Item::getItemName() { return game::LocalizedText(engine(), itemName, itemName_pt, itemName_es); }
