// Scene objects, their transforms, and the component base class.
//
// An object is active in the scene only when it and all its parents are
// active. A component's lifecycle, run in the order the scene declares the
// components: Awake (when its object is first active in the scene),
// OnEnable/OnDisable (when its activity changes), Start (once, just before its
// first frame step), Update (every frame while active and enabled), trigger
// enter/leave, collision contact, and OnDestroy.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/routines.h"

namespace eng {

class Component;
class Engine;
class GameObject;
class Scene;
struct TypeInfo;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& gameObject() const { return owner_; }
  const std::shared_ptr<char>& lifeToken() const;

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Touch();
  }
  void SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    Touch();
  }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    Touch();
  }
  void SetLocalEulerAngles(Vec3 e) {
    localRotation_ = Quat::Euler(e);
    Touch();
  }

  // Change tracking. Every change of the local values or of the parent takes
  // a new stamp from the scene's transform clock: the world pose is
  // unchanged since clock value `c` while no transform up the parent chain
  // has a stamp above `c`. A change of a watched transform also advances the
  // scene's watched clock, so a watcher need not look at its transforms
  // until then.
  uint64_t changed() const { return changed_; }
  void SetWatched(bool w) { watched_ = w; }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  void SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
  }
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }

  // Turns the object so its forward points at `target`.
  void LookAt(Vec3 target, Vec3 worldUp = Vec3::Up());
  // Rotates by Euler degrees about the object's own axes (or the world's).
  void Rotate(Vec3 eulerDegrees, bool worldSpace = false);
  void Translate(Vec3 delta, bool worldSpace = true);

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }

  Transform* parent() const;
  // Re-parents; keeps the world pose when `keepWorld` is set.
  void SetParent(Transform* parent, bool keepWorld = true);
  size_t childCount() const;
  Transform* GetChild(size_t i) const;
  // The descendant at a slash-separated path of names ("Arm/Hand"), or nullptr.
  Transform* Find(std::string_view path) const;

 private:
  friend class GameObject;
  void Touch();

  GameObject& owner_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();
  uint64_t changed_ = 0;
  bool watched_ = false;
};

class GameObject : public Tracked {
 public:
  ENG_POOLED_OBJECTS
  using ComponentList = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;
  GameObject(Scene& scene, std::string name);
  ~GameObject();

  Scene& scene() const { return scene_; }
  Engine& engine() const;
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  // The id the scene file gave it ("" for objects made at run time).
  const std::string& id() const { return id_; }
  // How the trace names it: the scene id, else the name.
  const std::string& traceName() const { return id_.empty() ? name_ : id_; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l & 31; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // True once Destroy was asked for (the object still exists until frame end).
  bool destroying() const { return destroying_; }

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  void SetParent(GameObject* parent, bool keepWorld = true);

  const ComponentList& components() const { return components_; }
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  // The component with that registered type name, or nullptr.
  Component* GetComponentByType(std::string_view typeName) const;
  template <class T>
  T* AddComponent();
  // Adds a component made by the registry; nullptr for an unknown type.
  Component* AddComponentByType(std::string_view typeName);

 private:
  friend class Scene;
  friend class Transform;
  Component* Attach(std::unique_ptr<Component> c);
  void RefreshActivity(bool parentActive);

  Scene& scene_;
  Transform transform_;
  std::string name_;
  std::string id_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroying_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  ComponentList components_;
};

struct Collision;

class Component : public Tracked {
 public:
  ENG_POOLED_OBJECTS
  Component() = default;
  virtual ~Component();

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const { return object_->transform(); }
  Scene& scene() const { return object_->scene(); }
  Engine& engine() const { return object_->engine(); }
  const TypeInfo* typeInfo() const { return type_; }
  // The registered type name ("" for an unregistered class).
  const std::string& typeName() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy() && !destroying_; }
  bool destroying() const { return destroying_; }

  // Timed routines (see routines.h).
  void StartRoutine(Routine r);
  void StopAllRoutines();

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(GameObject& /*other*/) {}
  virtual void OnTriggerExit(GameObject& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*contact*/) {}

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  uint64_t order_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool onEnabled_ = false;  // OnEnable delivered and not yet matched by OnDisable
  bool destroying_ = false;
};

// A collision contact: the other object and the magnitude of the relative velocity.
struct Collision {
  GameObject* other = nullptr;
  float relativeSpeed = 0;
  Vec3 relativeVelocity;
  Vec3 point;
};

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying()) return t;
  return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (includeInactive || activeInHierarchy_) {
    if (auto* t = GetComponent<T>()) return t;
  }
  for (auto* c : children_)
    if (auto* t = c->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
T* GameObject::AddComponent() {
  return static_cast<T*>(Attach(std::make_unique<T>()));
}

}  // namespace eng
