/*
 * Implements the object tree of a scene: poses, parent links, activity and attached components. A
 * transform stores only local position, rotation and scale; world values are worked out on each
 * call by walking up the parents, so moving a parent moves its subtree without touching the
 * children. Pose setters convert world input to local values and then stamp the change through
 * Touch. Activity runs the other way, pushed down from parent to children, and the scene is told
 * of each object whose effective state flips.
 */
#include "platform/objects.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene.h"

namespace eng {

// ---- Transform ----------------------------------------------------------------

const std::shared_ptr<char>& Transform::lifeToken() const { return owner_.lifeToken(); }

// Stamps this transform with the next tick of a scene-wide clock, so a later change has a higher
// number. Children are not stamped although their world poses move too.
void Transform::Touch() {
  Scene& s = owner_.scene();
  changed_ = ++s.transformClock_;
  if (watched_) ++s.watchedClock_;
}

Transform* Transform::parent() const {
  return owner_.parent_ ? &owner_.parent_->transform_ : nullptr;
}

// Scale, then rotation, then offset, then the same in each parent. With scale 2, no rotation and
// position (5,0,0), local (1,0,0) becomes (7,0,0).
Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = localRotation_ * Vec3::Scale(localScale_, local) + localPosition_;
  const Transform* par = parent();
  return par ? par->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse order, so the outermost parent comes first.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const Transform* par = parent();
  Vec3 p = par ? par->InverseTransformPoint(world) : world;
  p = localRotation_.Inverse() * (p - localPosition_);
  // An axis scaled to almost zero has no inverse; it yields 0 instead of an infinite or NaN
  // coordinate.
  auto div = [](float a, float s) { return std::fabs(s) > 1e-9f ? a / s : 0.0f; };
  return {div(p.x, localScale_.x), div(p.y, localScale_.y), div(p.z, localScale_.z)};
}

Vec3 Transform::position() const {
  const Transform* par = parent();
  return par ? par->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
  const Transform* par = parent();
  return par ? (par->rotation() * localRotation_).Normalized() : localRotation_;
}

// Multiplies scales per axis and ignores rotations, so it is only approximate below a rotated,
// unevenly scaled parent.
Vec3 Transform::lossyScale() const {
  const Transform* par = parent();
  return par ? Vec3::Scale(par->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vec3 p) {
  const Transform* par = parent();
  localPosition_ = par ? par->InverseTransformPoint(p) : p;
  Touch();
}

void Transform::SetRotation(Quat q) {
  const Transform* par = parent();
  // World rotation is parent * local, so the parent's inverse goes on the left.
  localRotation_ = (par ? par->rotation().Inverse() * q : q).Normalized();
  Touch();
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  Vec3 dir = target - position();
  // Closer than about 1e-6 there is no usable direction, so the rotation stays as it was.
  if (dir.SqrLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(dir, worldUp));
}

void Transform::Rotate(Vec3 eulerDegrees, bool worldSpace) {
  Quat r = Quat::Euler(eulerDegrees);
  if (worldSpace) {
    SetRotation(r * rotation());
  } else {
    localRotation_ = (localRotation_ * r).Normalized();
    Touch();
  }
}

void Transform::Translate(Vec3 delta, bool worldSpace) {
  // A local delta is rotated but not scaled: its length is in world units.
  SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  owner_.SetParent(parent ? &parent->owner_ : nullptr, keepWorld);
}

size_t Transform::childCount() const { return owner_.children_.size(); }

Transform* Transform::GetChild(size_t i) const {
  return i < owner_.children_.size() ? &owner_.children_[i]->transform_ : nullptr;
}

// Walks a path such as "arm/hand" one child name at a time; an empty path returns this transform.
// The first live match is final: a later sibling of the same name is not tried if the rest of the
// path fails.
Transform* Transform::Find(std::string_view path) const {
  const GameObject* cur = &owner_;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const GameObject* c : cur->children_) {
      if (c->name_ == part && !c->destroying_) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(&cur->transform_);
}

// ---- GameObject ---------------------------------------------------------------

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(scene), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() = default;

Engine& GameObject::engine() const { return scene_.engine(); }

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (!scene_.loading()) {
    engine().trace().Begin("active").Str("object", traceName()).Bool("value", active).End();
  }
  // During loading only the flag is stored, with no callbacks.
  if (scene_.loading() || destroying_) return;
  RefreshActivity(parent_ ? parent_->activeInHierarchy_ : true);
}

// The new state is stored before the scene is called, so callbacks already see it. Indexing with a
// fresh size each turn tolerates children added meanwhile.
void GameObject::RefreshActivity(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    if (now) {
      scene_.Activate(*this);
    } else {
      scene_.Deactivate(*this);
    }
  }
  // Children follow (a callback above may have changed this object again).
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RefreshActivity(activeInHierarchy_);
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
  if (parent == parent_ || parent == this) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world pose must be read before parent_ changes, as it depends on the old parents.
  Vec3 wp = transform_.position();
  Quat wr = transform_.rotation();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  transform_.Touch();
  // Scale is not restored, so world size can change. Without keepWorld the local values stay and
  // the object moves with its new parent.
  if (keepWorld) {
    transform_.SetPosition(wp);
    transform_.SetRotation(wr);
  }
  if (!scene_.loading() && !destroying_) RefreshActivity(parent_ ? parent_->activeInHierarchy_ : true);
}

Component* GameObject::GetComponentByType(std::string_view typeName) const {
  for (const auto& c : components_)
    if (!c->destroying() && c->type_ && c->type_->name == typeName) return c.get();
  return nullptr;
}

Component* GameObject::AddComponentByType(std::string_view typeName) {
  const TypeInfo* t = Registry::Get().Find(typeName);
  if (!t || !t->create) return nullptr;
  return Attach(t->create());
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  // Looks up the dynamic type; an unregistered one leaves type_ null, and lookups by name then
  // skip the component.
  if (!raw->type_) raw->type_ = Registry::Get().Find(typeid(*raw));
  components_.push_back(std::move(c));
  scene_.Register(raw);
  return raw;
}

// ---- Component ----------------------------------------------------------------

Component::~Component() = default;

const std::string& Component::typeName() const {
  static const std::string kNone;
  return type_ ? type_->name : kNone;
}

void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  scene().ComponentEnabled(this, e);
}

void Component::StartRoutine(Routine r) {
  // As with deactivation, an object that is not active in the scene runs no
  // routines: starting one there is refused.
  if (destroying_ || !object_->activeInHierarchy()) {
    engine().log().Info("routine not started on " + typeName() + " of \"" + object_->traceName() +
                        "\": the object is not active");
    return;
  }
  scene().scheduler().Start(this, std::move(r));
}

void Component::StopAllRoutines() { scene().scheduler().StopAll(this); }

}  // namespace eng
