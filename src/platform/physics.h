// Physics: colliders, rigid bodies, the character mover, and queries. Built on
// Bullet in physics.cpp; no Bullet type appears here.
//
// Layers: every collider is on its object's layer (0-31). Queries take a
// 32-bit mask; the default ray layers are all but layer 2 ("Unseen").
// Queries return the nearest hit and do hit trigger volumes.
//
// Events: a body entering or leaving a trigger volume calls OnTriggerEnter /
// OnTriggerExit(other object) on the components of both objects, once per
// pair; a contact between two solid bodies calls OnCollisionEnter(Collision)
// on both, with the other object and the magnitude of the relative velocity.
// They are delivered in the physics step of the frame.
//
// Switching an object off (or disabling a collider) takes its colliders out
// of the world; switching it on puts them back.
//
// The world's range: positions, sizes, radii, heights and offsets within
// kWorldLimit (10 km) of zero, scales up to kWorldLimit, speeds and the
// mover's gravity up to kSpeedLimit, masses up to kMassLimit, every value
// finite. A value beyond it is a configuration error naming the scene, the
// object and the field: the volume is left out (a mass or velocity is
// replaced), and a transform that leaves the range at run time leaves its
// volume where it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/objects.h"
#include "platform/registry.h"

namespace eng {

constexpr int kUnseenLayer = 2;
constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kUnseenLayer);
constexpr float kWorldLimit = 1.0e4f;  // metres (and the largest scale)
constexpr float kSpeedLimit = 1.0e3f;  // metres a second (gravity: a second squared)
constexpr float kMassLimit = 1.0e6f;   // kilograms

class Collider;
// A volume's place in the physics world: owned by the world, opaque here.
struct PhysicsBody;

struct RaycastHit {
  GameObject* object = nullptr;  // the object of the collider hit
  Collider* collider = nullptr;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

// A collision volume on its object's layer. `enabled` is the component's flag.
class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center;  // offset from the object's origin, in its local axes
  ~Collider() override;
  // Engine side.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // Rebuilds the volume after its size or the object's scale changed.
  void Refresh();
  PhysicsBody* body = nullptr;  // null while it has no volume in the world

 protected:
  friend class PhysicsWorld;
  bool inWorld_ = false;    // between OnEnable and OnDisable
  uint32_t reported_ = 0;  // the bad fields logged once already, a bit each

  template <class T>
  static void ReflectCommon(TypeBuilder<T>& t) {
    t.field("isTrigger", &T::isTrigger).field("center", &T::center);
  }
};

class BoxCollider : public Collider {
 public:
  static void Reflect(TypeBuilder<BoxCollider>& t);
  Vec3 size{1, 1, 1};  // full extents in local units
};

class SphereCollider : public Collider {
 public:
  static void Reflect(TypeBuilder<SphereCollider>& t);
  float radius = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  static void Reflect(TypeBuilder<CapsuleCollider>& t);
  float radius = 0.5f;
  float height = 2.0f;  // total, caps included
  int direction = 1;    // 0 x, 1 y, 2 z
};

// A static triangle mesh: vertices (local) and triangle indices.
class MeshCollider : public Collider {
 public:
  static void Reflect(TypeBuilder<MeshCollider>& t);
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
};

class RigidBody : public Component {
 public:
  static void Reflect(TypeBuilder<RigidBody>& t);
  float mass = 1.0f;
  bool useGravity = true;
  bool isKinematic() const { return kinematic_; }
  // A dynamic body follows the simulation (it falls); a kinematic one is
  // driven by its object's transform.
  void SetKinematic(bool k);
  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  bool kinematic_ = false;
  Vec3 velocity_;
  bool inWorld_ = false;
  uint32_t reported_ = 0;
  PhysicsBody* body_ = nullptr;
};

// An upright capsule moved by a per-second ground velocity with gravity,
// sliding along walls and over small steps. Its body enters trigger volumes.
class CharacterMover : public Component {
 public:
  static void Reflect(TypeBuilder<CharacterMover>& t);
  float height = 2.0f;
  float radius = 0.5f;
  Vec3 center{0, 1, 0};
  float stepOffset = 0.3f;
  float slopeLimit = 45.0f;
  float gravity = 9.81f;
  // Moves for this frame: the horizontal part of `velocity` (units per
  // second) times the frame time, plus gravity, which accumulates while
  // airborne and resets on the ground. The vertical part is ignored.
  void SimpleMove(Vec3 velocity);
  bool isGrounded() const { return grounded_; }
  Vec3 velocity() const { return velocity_; }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  bool grounded_ = false;
  Vec3 velocity_;
  float fallSpeed_ = 0;
  uint32_t reported_ = 0;
  PhysicsBody* body = nullptr;
};

// The queries of a scene's physics world.
class Physics {
 public:
  virtual ~Physics() = default;
  virtual bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                       uint32_t layerMask = kDefaultRaycastLayers) = 0;
  virtual bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                          uint32_t layerMask = kDefaultRaycastLayers) = 0;
  // Fills `out` (cleared first) with the colliders overlapping the box; no
  // allocation once `out` has grown. Returns the count.
  virtual int OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::vector<Collider*>& out,
                         uint32_t layerMask = kAllLayers) = 0;
  // Makes every collision volume follow its object's transform now. Queries
  // and the physics step do this themselves, for what moved only.
  virtual void SyncTransforms() = 0;
};

// The scene's physics (always present in a loaded scene).
Physics& PhysicsOf(Scene& scene);

}  // namespace eng
