// Navigation: a navigation mesh baked with Recast when a scene loads (from its
// static, non-trigger colliders), the nearest-point query, and path agents.
// No Recast or Detour type appears here.
#pragma once

#include "platform/math.h"
#include "platform/objects.h"
#include "platform/registry.h"

#include <cstdint>
#include <string>

namespace eng {

// A path agent: moves its object along the mesh toward its destination.
// `enabled` is the component's flag: a disabled agent does nothing and is
// placed back on the mesh when enabled again.
class NavAgent : public Component {
 public:
  static void Reflect(TypeBuilder<NavAgent>& t);
  float speed = 3.5f;
  // Arrival. The agent aims at the destination's point on the mesh: the
  // nearest mesh point to the requested one (searched within 4 m each way),
  // so a point placed above the floor (up to the agent's height) or a little
  // off the mesh is walked to where it meets the mesh. The agent stops once
  // the rest of its path to that point is shorter than arrivalDistance()
  // (stoppingDistance, never less than 5 cm), so on stopping
  // DistanceTo(destination) <= arrivalDistance() holds whatever the speed,
  // frame time and start. Game code asks Reached(point), never the raw
  // distance to the requested point: that one stays above the stopping
  // distance when the point is higher than it.
  // A point with no mesh within 4 m: the destination is refused (logged) and
  // DistanceTo measures straight to the point. A point on the mesh that no
  // path reaches: the agent walks to the nearest reachable point and stays
  // short of it.
  float stoppingDistance = 0.0f;
  float acceleration = 8.0f;
  float angularSpeed = 120.0f;  // degrees per second
  float radius = 0.5f;
  float height = 2.0f;

  // Walks to the nearest reachable point when the destination is off the mesh.
  bool SetDestination(Vec3 target);
  Vec3 destination() const { return destination_; }
  // stoppingDistance, at least the 5 cm the agent always stops within.
  float arrivalDistance() const;
  // Straight 3-D distance from the agent's object to `point`'s point on the
  // mesh (to `point` itself when no mesh is near it).
  float DistanceTo(Vec3 point) const;
  // True when the agent stands within arrivalDistance() of `point` as above.
  bool Reached(Vec3 point) const { return DistanceTo(point) <= arrivalDistance(); }
  // Distance left along the path (0 once within reach).
  float remainingDistance() const;
  bool hasPath() const;
  Vec3 velocity() const;
  // Moves the agent at once to the mesh point nearest `position` (false, and
  // nothing moves, when there is none near). A switched-off agent moves its
  // object there and joins the crowd there when switched on again.
  bool Warp(Vec3 position);
  // Content check: `point`, held in `field` of `owner`, is a place this
  // agent will be sent to. Once the scene's mesh is baked (at once when it
  // is), a point with no mesh within 4 m, or standing higher above the mesh
  // than the agent's `height`, is a configuration error naming the scene,
  // the owner's object and the field: the agent could never arrive there.
  void CheckTarget(Component& owner, std::string field, Transform* point);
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
  bool hasTarget_ = false;  // target_ is destination_'s point on the mesh
  Vec3 target_;
  // The last destination looked up on the mesh, its point and polygon
  // (0: none), so a destination given again every frame is not searched anew.
  Vec3 lookedUp_, lookedUpPoint_;
  uint64_t lookedUpPoly_ = 0;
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
