// The physics components: colliders, rigid bodies and the character mover.
#include "platform/physics.h"

#include "platform/physics_internal.h"

namespace eng {

// ---- components ---------------------------------------------------------------

Collider::~Collider() {
  // The world may still list this collider under its volume, so it has to drop that pointer before
  // the memory goes. A null body means there is nothing to drop.
  if (body) body->world->Forget(*this);
}

// The flag is set before the rebuild, which gathers the object's live colliders afresh. The whole
// object is rebuilt because the solid colliders beside a RigidBody share one Bullet body.
void Collider::OnEnable() {
  inWorld_ = true;
  if (auto* w = WorldOf(*this)) w->Rebuild(gameObject());
}

void Collider::OnDisable() {
  inWorld_ = false;
  if (auto* w = WorldOf(*this)) w->Rebuild(gameObject());
}

void Collider::OnDestroy() {
  // With the flag down and no volume left, as after an ordinary disable, a second rebuild would be
  // wasted work.
  if (!inWorld_ && !body) return;
  inWorld_ = false;
  if (auto* w = WorldOf(*this)) w->Rebuild(gameObject());
}

void Collider::Refresh() {
  // Forgetting which bad fields were logged lets a value that is still wrong after the change be
  // reported again.
  reported_ = 0;
  if (!inWorld_) return;
  if (auto* w = WorldOf(*this)) w->Rebuild(gameObject());
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  ReflectCommon(t);
  t.field("size", &BoxCollider::size);
}
void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  ReflectCommon(t);
  t.field("radius", &SphereCollider::radius);
}
void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
  ReflectCommon(t);
  t.field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}
void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
  ReflectCommon(t);
  t.field("vertices", &MeshCollider::vertices).field("triangles", &MeshCollider::triangles);
}

// Kinematic state and velocity are bound through their setters, so a reflected write also reaches
// a body that already exists.
void RigidBody::Reflect(TypeBuilder<RigidBody>& t) {
  t.field("mass", &RigidBody::mass)
      .field("useGravity", &RigidBody::useGravity)
      .property("isKinematic", &RigidBody::isKinematic, &RigidBody::SetKinematic)
      .property("velocity", &RigidBody::velocity, &RigidBody::SetVelocity);
}

void RigidBody::SetKinematic(bool k) {
  if (k == kinematic_) return;
  kinematic_ = k;
  // Outside the world only the flag is kept; the rebuild in OnEnable picks it up.
  if (!inWorld_) return;
  if (auto* w = WorldOf(*this)) w->Rebuild(gameObject());
}

// The velocity has two homes: Bullet's body while there is one, and velocity_ otherwise. Reader
// and setter must choose by the same test.
Vec3 RigidBody::velocity() const {
  if (body_) return body_->world->BodyVelocity(*this);
  return velocity_;
}

void RigidBody::SetVelocity(Vec3 v) {
  if (body_) body_->world->SetBodyVelocity(*this, v);
  else velocity_ = v;
}

void RigidBody::OnEnable() {
  inWorld_ = true;
  if (auto* w = WorldOf(*this)) w->Rebuild(gameObject());
}

void RigidBody::OnDisable() {
  inWorld_ = false;
  if (auto* w = WorldOf(*this)) w->Rebuild(gameObject());
}

void RigidBody::OnDestroy() {
  if (!inWorld_ && !body_) return;
  inWorld_ = false;
  if (auto* w = WorldOf(*this)) w->Rebuild(gameObject());
}

void CharacterMover::Reflect(TypeBuilder<CharacterMover>& t) {
  t.field("height", &CharacterMover::height)
      .field("radius", &CharacterMover::radius)
      .field("center", &CharacterMover::center)
      .field("stepOffset", &CharacterMover::stepOffset)
      .field("slopeLimit", &CharacterMover::slopeLimit)
      .field("gravity", &CharacterMover::gravity);
}

void CharacterMover::SimpleMove(Vec3 v) {
  if (!isActiveAndEnabled()) return;
  // The velocity is per second and the frame time scales it: 3 units a second over a 0.02 s frame
  // is 0.06 units.
  if (auto* w = WorldOf(*this)) w->Moved(*this, v, engine().time().deltaTime());
}

void CharacterMover::OnEnable() {
  if (auto* w = WorldOf(*this)) w->AddMover(*this);
}

void CharacterMover::OnDisable() {
  if (auto* w = WorldOf(*this)) w->RemoveMover(*this);
}

void CharacterMover::OnDestroy() {
  if (!body) return;
  if (auto* w = WorldOf(*this)) w->RemoveMover(*this);
}

ENG_REGISTER_COMPONENT(BoxCollider);
ENG_REGISTER_COMPONENT(SphereCollider);
ENG_REGISTER_COMPONENT(CapsuleCollider);
ENG_REGISTER_COMPONENT(MeshCollider);
ENG_REGISTER_COMPONENT(RigidBody);
ENG_REGISTER_COMPONENT(CharacterMover);

}  // namespace eng
