// Navigation: a navigation mesh baked with Recast when a scene loads (from its
// static, non-trigger colliders), the nearest-point query, and path agents.
// No Recast or Detour type appears here.
#pragma once

#include "platform/math.h"
#include "platform/objects.h"
#include "platform/registry.h"

namespace eng {

// A path agent: moves its object along the mesh toward its destination.
// `enabled` is the component's flag: a disabled agent does nothing and is
// placed back on the mesh when enabled again.
class NavAgent : public Component {
 public:
  static void Reflect(TypeBuilder<NavAgent>& t);
  float speed = 3.5f;
  float stoppingDistance = 0.0f;
  float acceleration = 8.0f;
  float angularSpeed = 120.0f;  // degrees per second
  float radius = 0.5f;
  float height = 2.0f;

  // Walks to the nearest reachable point when the destination is off the mesh.
  bool SetDestination(Vec3 target);
  Vec3 destination() const { return destination_; }
  // Distance left along the path (0 once within reach).
  float remainingDistance() const;
  bool hasPath() const;
  Vec3 velocity() const;
  // Moves the agent at once to a point on the mesh.
  bool Warp(Vec3 position);
  // SetDestination for the registry ("destination" field of scene files and scripts).
  void AssignDestination(Vec3 target) { SetDestination(target); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class NavigationWorld;
  Vec3 destination_;
  int slot_ = -1;
  bool registered_ = false;   // known to the scene's navigation
  bool hasDestination_ = false;
  bool arrived_ = false;
  bool reportedMesh_ = false;  // "no mesh near" logged once
  bool reportedTarget_ = false;
  float remaining_ = 0;
  Vec3 velocity_;
  Vec3 lastPos_;  // where the agent last put its object
};

// The navigation mesh of a scene.
class Navigation {
 public:
  virtual ~Navigation() = default;
  virtual bool hasMesh() const = 0;
  // The nearest point of the mesh within `radius` of `position`; false when none.
  virtual bool SamplePosition(Vec3 position, float radius, Vec3& nearest) const = 0;
  // True when the mesh came from the cache in the data directory, not a bake.
  virtual bool loadedFromCache() const = 0;
};

Navigation& NavigationOf(Scene& scene);

}  // namespace eng
