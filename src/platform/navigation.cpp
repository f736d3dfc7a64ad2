// Navigation on Recast/Detour: a tiled mesh baked when a scene loads, the
// nearest-point query, and path agents moved by DetourCrowd.
//
// Input geometry: the scene's active, static, non-trigger colliders. Left out:
// triggers, colliders of objects with a RigidBody (kinematic or dynamic), of
// objects with a NavAgent, and of objects tagged "Door" or under one (enemies
// open doors, so doors do not cut the mesh). Boxes are solid: the spans inside
// an upright box are marked unwalkable, so thick walls leave no islands.
// Spheres and capsules count as their bounding boxes.
//
// The baked mesh is cached in the data directory, one file per input (named
// after its hash); the header carries the rest of its key (the bake's own
// version, the library's) and a checksum of the payload, so loading the same
// scene again with the same build skips the bake, and anything else bakes
// again and replaces the file.
#include "platform/navigation.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/loader.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace eng {

namespace {

constexpr int kMaxAgents = 64;
constexpr uint32_t kCacheMagic = 0x56414e48;  // "HNAV"
// The layout of the cache file (CacheHeader, then the tiling and the tiles).
constexpr uint32_t kCacheFormat = 2;
// The version of the bake itself: bump it with ANY change to how a mesh is
// baked (Gather, AddBox, Build, the settings' use), so that meshes cached by
// an older build are baked again instead of served.
constexpr uint32_t kBakeVersion = 4;

#ifndef HORROR_RECAST_BUILD_ID
#define HORROR_RECAST_BUILD_ID "unknown"
#endif

// Tiles of this many cells a side; a mesh has at most 2^kMaxTileBits tiles
// (Detour's 22 bits of tile and polygon ids leave the rest for polygons).
constexpr int kTileCells = 64;
constexpr int kMaxTileBits = 12;

// A baked mesh: Detour's tiling and one dtAlloc'd data block per tile (null
// once Detour owns it).
struct BakedMesh {
  dtNavMeshParams params{};
  std::vector<std::pair<unsigned char*, int>> tiles;
  BakedMesh() = default;
  BakedMesh(const BakedMesh&) = delete;
  BakedMesh& operator=(const BakedMesh&) = delete;
  ~BakedMesh() {
    for (auto& t : tiles) dtFree(t.first);
  }
};

// Header of a cached mesh. The file is named after the input's hash alone, so
// a scene keeps one file, which any other build replaces with its own bake.
struct CacheHeader {
  uint32_t magic;
  uint32_t format;
  uint64_t inputHash;    // the geometry and the settings
  uint32_t payloadSize;  // bytes of tile data after the header
  uint32_t bakeVersion;  // kBakeVersion of the build that baked it
  uint64_t libraryId;    // the Recast/Detour build and Detour's data version
  uint64_t checksum;     // of the payload
};
static_assert(sizeof(CacheHeader) == 40, "the cache header is written as it is laid out");
// How far from a destination (or an agent) the mesh is looked for.
constexpr float kDestinationReach[3] = {4.0f, 4.0f, 4.0f};
constexpr float kAgentReach[3] = {2.0f, 4.0f, 2.0f};
// An agent always stops within this of its target, whatever stoppingDistance says.
constexpr float kMinArrival = 0.05f;
// It stops this much inside its arrival distance, so that the straight
// distance measured afterwards (by another sum of floats) is within it too.
constexpr float kArrivalMargin = 0.005f;

struct NavSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentClimb = 0.4f;
  float agentSlope = 45.0f;
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
};

// The tiling of a bake: Recast's settings, the field's bounds and Detour's
// tile grid.
struct Plan {
  rcConfig cfg{};
  float bmin[3] = {}, bmax[3] = {};
  int tilesX = 0, tilesZ = 0;
  dtNavMeshParams params{};
};

// A column of null area: the inside of a solid upright box.
struct SolidBox {
  float poly[12];  // four corners, x y z each (y unused)
  float ymin, ymax;
};

struct Geometry {
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<SolidBox> solids;
  void AddTri(Vec3 a, Vec3 b, Vec3 c) {
    int base = static_cast<int>(verts.size() / 3);
    for (Vec3 v : {a, b, c}) {
      verts.push_back(v.x);
      verts.push_back(v.y);
      verts.push_back(v.z);
    }
    tris.push_back(base);
    tris.push_back(base + 1);
    tris.push_back(base + 2);
  }
};

constexpr uint64_t kFnvBasis = 1469598103934665603ull;

uint64_t Fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

uint64_t LibraryId() {
  static constexpr char kBuild[] = HORROR_RECAST_BUILD_ID;
  const int dataVersion = DT_NAVMESH_VERSION;
  uint64_t h = Fnv(kFnvBasis, kBuild, sizeof kBuild - 1);
  return Fnv(h, &dataVersion, sizeof dataVersion);
}

struct RcDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RcDeleter>;

// A box (local centre and half extents on an object) as twelve outward-facing
// triangles, plus its solid column when it stands upright.
void AddBox(Geometry& g, const Transform& t, Vec3 center, Vec3 half) {
  Vec3 c[8];
  for (int i = 0; i < 8; ++i) {
    Vec3 l{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
    c[i] = t.TransformPoint(center + l);
  }
  Vec3 mid = t.TransformPoint(center);
  // Faces as corner loops: -x, +x, -y, +y, -z, +z.
  static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                   {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  for (const auto& f : kFaces) {
    Vec3 a = c[f[0]], b = c[f[1]], cc = c[f[2]], d = c[f[3]];
    Vec3 out = (a + b + cc + d) * 0.25f - mid;
    auto tri = [&](Vec3 p, Vec3 q, Vec3 r) {
      if (Vec3::Dot(Vec3::Cross(q - p, r - p), out) < 0) std::swap(q, r);
      g.AddTri(p, q, r);
    };
    tri(a, b, cc);
    tri(a, cc, d);
  }
  // Upright when one local axis maps to the world's vertical.
  for (int axis = 0; axis < 3; ++axis) {
    Vec3 e{axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
    Vec3 w = t.TransformDirection(e);
    if (std::fabs(w.y) < 0.999f) continue;
    const int(&face)[4] = kFaces[axis * 2];
    SolidBox s;
    s.ymin = c[0].y;
    s.ymax = c[0].y;
    for (const Vec3& v : c) {
      s.ymin = std::min(s.ymin, v.y);
      s.ymax = std::max(s.ymax, v.y);
    }
    for (int k = 0; k < 4; ++k) {
      s.poly[k * 3] = c[face[k]].x;
      s.poly[k * 3 + 1] = c[face[k]].y;
      s.poly[k * 3 + 2] = c[face[k]].z;
    }
    g.solids.push_back(s);
    break;
  }
}

bool UnderDoor(const GameObject& o) {
  for (const GameObject* g = &o; g; g = g->parent())
    if (g->CompareTag("Door")) return true;
  return false;
}

}  // namespace

class NavigationWorld final : public SceneSystem, public Navigation {
 public:
  explicit NavigationWorld(Scene& scene) : SceneSystem(scene) { agents_.reserve(16); }
  ~NavigationWorld() override {
    for (NavAgent* a : agents_) {
      a->slot_ = -1;
      a->registered_ = false;
    }
  }

  int order() const override { return -10; }  // agents move before the physics step syncs

  NavSettings settings;
  bool hasSection = false;

  // ---- Navigation -------------------------------------------------------------

  bool hasMesh() const override { return query_ != nullptr; }
  bool loadedFromCache() const override { return fromCache_; }

  bool SamplePosition(Vec3 position, float radius, Vec3& nearest) const override {
    if (!query_ || !(radius >= 0)) return false;
    float ext[3] = {radius, radius, radius};
    Vec3 p;
    if (!Nearest(position, ext, p)) return false;
    if (Vec3::Distance(p, position) > radius) return false;
    nearest = p;
    return true;
  }

  // ---- scene ------------------------------------------------------------------

  void OnSceneLoaded() override {
    Bake();
    for (NavAgent* a : agents_)
      if (a->isActiveAndEnabled()) AddToCrowd(*a);
    baked_ = true;
    for (const TargetCheck& c : checks_) RunCheck(c);
    checks_.clear();
    checks_.shrink_to_fit();
  }

  // ---- content checks -------------------------------------------------------------

  struct TargetCheck {
    Ref<NavAgent> agent;
    Ref<Component> owner;
    std::string field;
    Ref<Transform> point;
  };

  void CheckTarget(TargetCheck c) {
    if (baked_) RunCheck(c);
    else checks_.push_back(std::move(c));
  }

  void RunCheck(const TargetCheck& c) {
    // Without any mesh the bake has said so once; every point would repeat it.
    if (!query_ || !c.agent || !c.owner || !c.point) return;
    Vec3 p = c.point->position();
    Vec3 on;
    std::string problem;
    if (!Nearest(p, kDestinationReach, on)) {
      problem = "no navigation mesh within 4 m of the point: the agent cannot walk there";
    } else if (p.y - on.y > c.agent->height) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "the point stands %.2f m above the navigation mesh, higher than the agent's height %.2f: "
                    "the agent never arrives",
                    static_cast<double>(p.y - on.y), static_cast<double>(c.agent->height));
      problem = text;
    } else {
      return;
    }
    engine().log().ConfigError(scene().file(), c.owner->gameObject().traceName(), c.field, problem);
  }

  void Step(FramePhase phase, float dt) override {
    if (phase != FramePhase::Physics || !crowd_) return;
    for (NavAgent* a : agents_) {
      if (a->slot_ < 0) continue;
      SyncParams(*a);
      // Game code moved the object (a respawn): the agent follows.
      Vec3 now = a->transform().position();
      if ((now - a->lastPos_).SqrLength() > 1e-6f) Place(*a, now);
      CheckArrival(*a);
    }
    if (dt > 0) crowd_->update(dt, nullptr);
    for (NavAgent* a : agents_) {
      if (a->slot_ < 0) continue;
      const dtCrowdAgent* ag = crowd_->getAgent(a->slot_);
      CheckArrival(*a);
      Vec3 pos{ag->npos[0], ag->npos[1], ag->npos[2]};
      a->velocity_ = a->arrived_ ? Vec3{} : Vec3{ag->vel[0], ag->vel[1], ag->vel[2]};
      Transform& t = a->transform();
      t.SetPosition(pos);
      a->lastPos_ = t.position();
      Vec3 flat{a->velocity_.x, 0, a->velocity_.z};
      if (flat.SqrLength() > 0.01f && dt > 0) {
        Quat want = Quat::LookRotation(flat);
        t.SetRotation(Quat::RotateTowards(t.rotation(), want, a->angularSpeed * dt));
      }
    }
  }

  // ---- agents -----------------------------------------------------------------

  void Register(NavAgent& a) {
    if (!a.registered_) {
      a.registered_ = true;
      agents_.push_back(&a);
    }
    if (crowd_) AddToCrowd(a);
  }

  void Unregister(NavAgent& a, bool forget) {
    RemoveFromCrowd(a);
    if (forget && a.registered_) {
      a.registered_ = false;
      agents_.erase(std::remove(agents_.begin(), agents_.end(), &a), agents_.end());
    }
  }

  bool SetDestination(NavAgent& a, Vec3 target) {
    a.destination_ = target;
    a.hasDestination_ = true;
    a.hasTarget_ = false;
    a.arrived_ = false;
    if (!crowd_) {
      Report(a, a.reportedMesh_, "the scene has no navigation mesh: the agent stays still");
      return false;
    }
    if (a.slot_ < 0) return false;
    return Request(a);
  }

  bool Warp(NavAgent& a, Vec3 position) {
    if (!crowd_) return false;
    // A switched-off agent's object is moved alone: the agent joins the
    // crowd where it stands when it is switched on again.
    bool off = !a.isActiveAndEnabled();
    if (!off && a.slot_ < 0) return false;
    Vec3 p;
    if (!Nearest(position, kAgentReach, p)) return false;
    if (off) {
      a.transform().SetPosition(p);
      a.lastPos_ = a.transform().position();
      a.velocity_ = {};
      return true;
    }
    Place(a, p);
    return true;
  }

  // See NavAgent::DistanceTo.
  float DistanceTo(const NavAgent& a, Vec3 point) const {
    Vec3 at = a.transform().position();
    if (a.hasTarget_ && point == a.destination_) return Vec3::Distance(at, a.target_);
    Vec3 on;
    if (query_ && Nearest(point, kDestinationReach, on)) return Vec3::Distance(at, on);
    return Vec3::Distance(at, point);
  }

  float Remaining(const NavAgent& a) const {
    if (!crowd_ || a.slot_ < 0 || !a.hasDestination_ || a.arrived_) return 0;
    return a.remaining_;
  }

  bool HasPath(const NavAgent& a) const {
    if (!crowd_ || a.slot_ < 0 || !a.hasDestination_ || a.arrived_) return false;
    const dtCrowdAgent* ag = crowd_->getAgent(a.slot_);
    return ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->targetState != DT_CROWDAGENT_TARGET_FAILED;
  }

 private:
  Engine& engine() const { return scene().engine(); }

  void Report(NavAgent& a, bool& flag, std::string_view message) {
    if (flag) return;
    flag = true;
    engine().log().ConfigError(scene().file(), a.gameObject().traceName(), "NavAgent", message);
  }

  bool Nearest(Vec3 p, const float* ext, Vec3& out) const {
    dtPolyRef ref = 0;
    float pt[3];
    float pos[3] = {p.x, p.y, p.z};
    if (!NearestPoly(pos, ext, ref, pt)) return false;
    out = {pt[0], pt[1], pt[2]};
    return true;
  }

  // The nearest polygon within `ext` of `pos`, as Detour finds it in that box.
  // A box 1 m each way across is searched first: a polygon found there nearer
  // than 1 m by Detour's own measure (the height above a polygon under the
  // point, else the distance) is the one the larger box finds too, since
  // every polygon outside the small box is farther than that; only when none
  // is does the whole box have to be searched.
  bool NearestPoly(const float* pos, const float* ext, dtPolyRef& ref, float* pt) const {
    constexpr float kNear = 1.0f;
    ref = 0;
    if (ext[0] > kNear && ext[2] > kNear) {
      const float small[3] = {kNear, ext[1], kNear};
      bool over = false;
      if (dtStatusSucceed(query_->findNearestPoly(pos, small, &filter_, &ref, pt, &over)) && ref) {
        const float dx = pt[0] - pos[0], dy = pt[1] - pos[1], dz = pt[2] - pos[2];
        if (over ? std::fabs(dy) < kNear : dx * dx + dy * dy + dz * dz < kNear * kNear) return true;
      }
      ref = 0;
    }
    return dtStatusSucceed(query_->findNearestPoly(pos, ext, &filter_, &ref, pt)) && ref;
  }

  bool Request(NavAgent& a) {
    dtPolyRef ref = 0;
    float pt[3];
    if (a.lookedUpPoly_ && a.lookedUp_ == a.destination_ && mesh_->isValidPolyRef(static_cast<dtPolyRef>(a.lookedUpPoly_))) {
      // The same point as last time: the mesh does not change after its bake.
      ref = static_cast<dtPolyRef>(a.lookedUpPoly_);
      pt[0] = a.lookedUpPoint_.x;
      pt[1] = a.lookedUpPoint_.y;
      pt[2] = a.lookedUpPoint_.z;
    } else {
      const float pos[3] = {a.destination_.x, a.destination_.y, a.destination_.z};
      a.lookedUpPoly_ = 0;
      if (!NearestPoly(pos, kDestinationReach, ref, pt)) {
        Report(a, a.reportedTarget_, "the destination has no navigation mesh near it: the agent stays");
        crowd_->resetMoveTarget(a.slot_);
        a.arrived_ = true;
        return false;
      }
      a.lookedUp_ = a.destination_;
      a.lookedUpPoint_ = {pt[0], pt[1], pt[2]};
      a.lookedUpPoly_ = ref;
    }
    crowd_->requestMoveTarget(a.slot_, ref, pt);
    a.target_ = {pt[0], pt[1], pt[2]};
    a.hasTarget_ = true;
    a.remaining_ = Vec3::Distance(a.transform().position(), Vec3{pt[0], pt[1], pt[2]});
    return true;
  }

  dtCrowdAgentParams ParamsOf(const NavAgent& a) const {
    dtCrowdAgentParams p{};
    p.radius = Clamp(a.radius, 0.05f, maxRadius_);
    p.height = std::max(a.height, 0.1f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    // The range the crowd looks for other agents within: any other agent
    // whose capsule can touch this one (none for a lone agent). The
    // crowd also gathers the mesh's edges within it whenever the agent has
    // walked a quarter of it or its corridor changed; only sampled avoidance
    // reads those, so a wider range would cost without changing a step.
    p.collisionQueryRange = p.radius + OthersRadius(a);
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    // No sampled obstacle avoidance: the mesh is already shrunk by the agent
    // radius, and avoidance would keep agents a second radius off its edges
    // (short of destinations there). Agents still push each other apart.
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = nullptr;
    return p;
  }

  // The largest radius among the other agents in the crowd (0: none).
  float OthersRadius(const NavAgent& a) const {
    float most = 0;
    for (const NavAgent* o : agents_)
      if (o != &a && o->slot_ >= 0) most = std::max(most, crowd_->getAgent(o->slot_)->params.radius);
    return most;
  }

  void SyncParams(NavAgent& a) {
    const dtCrowdAgent* ag = crowd_->getAgent(a.slot_);
    dtCrowdAgentParams p = ParamsOf(a);
    if (p.maxSpeed != ag->params.maxSpeed || p.maxAcceleration != ag->params.maxAcceleration ||
        p.radius != ag->params.radius || p.height != ag->params.height ||
        p.collisionQueryRange != ag->params.collisionQueryRange)
      crowd_->updateAgentParameters(a.slot_, &p);
  }

  void AddToCrowd(NavAgent& a) {
    if (a.slot_ >= 0 || !crowd_) return;
    Vec3 p;
    if (!Nearest(a.transform().position(), kAgentReach, p)) {
      Report(a, a.reportedMesh_, "the agent is not near the navigation mesh: it stays still");
      return;
    }
    PlaceAt(a, p);
  }

  void RemoveFromCrowd(NavAgent& a) {
    if (a.slot_ >= 0 && crowd_) crowd_->removeAgent(a.slot_);
    a.slot_ = -1;
    a.velocity_ = {};
  }

  // Puts the agent on the mesh at `p` (its object too), keeping its destination.
  void Place(NavAgent& a, Vec3 p) {
    Vec3 on;
    if (!Nearest(p, kAgentReach, on)) on = p;
    if (a.slot_ >= 0) crowd_->removeAgent(a.slot_);
    a.slot_ = -1;
    PlaceAt(a, on);
  }

  void PlaceAt(NavAgent& a, Vec3 p) {
    dtCrowdAgentParams params = ParamsOf(a);
    const float pos[3] = {p.x, p.y, p.z};
    int slot = crowd_->addAgent(pos, &params);
    if (slot < 0) {
      Report(a, a.reportedMesh_, "too many agents in the scene");
      return;
    }
    a.slot_ = slot;
    a.transform().SetPosition(p);
    a.lastPos_ = a.transform().position();
    a.velocity_ = {};
    if (a.hasDestination_ && !a.arrived_) Request(a);
  }

  // Distance left along the corridor's corners, then straight to the target.
  float Measure(const dtCrowdAgent* ag) const {
    Vec3 at{ag->npos[0], ag->npos[1], ag->npos[2]};
    Vec3 target{ag->targetPos[0], ag->targetPos[1], ag->targetPos[2]};
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0) return Vec3::Distance(at, target);
    float d = 0;
    Vec3 prev = at;
    for (int i = 0; i < ag->ncorners; ++i) {
      Vec3 c{ag->cornerVerts[i * 3], ag->cornerVerts[i * 3 + 1], ag->cornerVerts[i * 3 + 2]};
      d += Vec3::Distance(prev, c);
      prev = c;
    }
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) d += Vec3::Distance(prev, target);
    return d;
  }

  void CheckArrival(NavAgent& a) {
    if (!a.hasDestination_ || a.arrived_) return;
    const dtCrowdAgent* ag = crowd_->getAgent(a.slot_);
    if (ag->targetState == DT_CROWDAGENT_TARGET_NONE || ag->targetState == DT_CROWDAGENT_TARGET_FAILED) return;
    a.remaining_ = Measure(ag);
    // With no corners left the agent stands on its target (the corridor
    // drops corners nearer than a centimetre).
    bool pathKnown = ag->targetState == DT_CROWDAGENT_TARGET_VALID;
    if (pathKnown && a.remaining_ <= a.arrivalDistance() - kArrivalMargin) {
      crowd_->resetMoveTarget(a.slot_);
      dtCrowdAgent* e = crowd_->getEditableAgent(a.slot_);
      dtVset(e->vel, 0, 0, 0);
      dtVset(e->dvel, 0, 0, 0);
      dtVset(e->nvel, 0, 0, 0);
      a.arrived_ = true;
      a.remaining_ = 0;
    }
  }

  // ---- the bake -----------------------------------------------------------------

  void Gather(Geometry& g) {
    for (Component* c : scene().components()) {
      auto* col = dynamic_cast<Collider*>(c);
      // A volume the physics world refused (a value out of range) has no body
      // and stays out of the bake too.
      if (!col || !col->isActiveAndEnabled() || col->isTrigger || !col->body) continue;
      GameObject& o = col->gameObject();
      if (o.GetComponent<RigidBody>() || o.GetComponent<NavAgent>() || UnderDoor(o)) continue;
      const Transform& t = o.transform();
      if (auto* b = dynamic_cast<BoxCollider*>(col)) {
        if (b->size.x > 0 && b->size.y > 0 && b->size.z > 0) AddBox(g, t, b->center, b->size * 0.5f);
      } else if (auto* s = dynamic_cast<SphereCollider*>(col)) {
        if (s->radius > 0) AddBox(g, t, s->center, Vec3::One() * s->radius);
      } else if (auto* cap = dynamic_cast<CapsuleCollider*>(col)) {
        if (cap->radius > 0 && cap->height > 0) {
          float h = std::max(cap->height * 0.5f, cap->radius);
          Vec3 half{cap->radius, cap->radius, cap->radius};
          if (cap->direction == 0) half.x = h;
          else if (cap->direction == 2) half.z = h;
          else half.y = h;
          AddBox(g, t, cap->center, half);
        }
      } else if (auto* m = dynamic_cast<MeshCollider*>(col)) {
        size_t nv = m->vertices.size();
        for (size_t i = 0; i + 2 < m->triangles.size(); i += 3) {
          int a = m->triangles[i], b = m->triangles[i + 1], d = m->triangles[i + 2];
          if (a < 0 || b < 0 || d < 0 || size_t(a) >= nv || size_t(b) >= nv || size_t(d) >= nv) continue;
          g.AddTri(t.TransformPoint(m->vertices[a]), t.TransformPoint(m->vertices[b]),
                   t.TransformPoint(m->vertices[d]));
        }
      }
    }
  }

  uint64_t Hash(const Geometry& g) const {
    uint64_t h = kFnvBasis;
    h = Fnv(h, &settings, sizeof settings);
    h = Fnv(h, g.verts.data(), g.verts.size() * sizeof(float));
    h = Fnv(h, g.tris.data(), g.tris.size() * sizeof(int));
    for (const SolidBox& s : g.solids) h = Fnv(h, &s, sizeof s);
    return h;
  }

  std::string CachePath(uint64_t hash) const {
    char name[40];
    std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(hash));
    return engine().files().dataDir() + "/" + name;
  }

  // Serves the cached mesh only when everything that made it matches this
  // build and the payload is whole; anything else (another bake version or
  // library, damage, truncation) means a fresh bake that replaces the file.
  bool LoadCache(const std::string& path, uint64_t hash, const Plan& plan) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    std::streamoff length = in.tellg();
    if (length < static_cast<std::streamoff>(sizeof(CacheHeader)) || length > (64 << 20)) return Stale(path);
    std::string bytes(static_cast<size_t>(length), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), length)) return Stale(path);
    CacheHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    const unsigned char* payload = reinterpret_cast<const unsigned char*>(bytes.data()) + sizeof h;
    size_t size = bytes.size() - sizeof h;
    if (h.magic != kCacheMagic || h.format != kCacheFormat || h.inputHash != hash || h.payloadSize != size ||
        h.bakeVersion != kBakeVersion || h.libraryId != LibraryId() || h.checksum != Fnv(kFnvBasis, payload, size))
      return Stale(path);
    BakedMesh mesh;
    std::string why;
    if (!Unpack(payload, size, mesh) || !MeshSound(mesh, plan, why)) return Stale(path, why);
    if (!InitMesh(mesh)) return Stale(path, "Detour refuses it");
    return true;
  }

  bool Stale(const std::string& path, const std::string& why = "") {
    engine().log().Info("navigation: " + path + " is from another build or damaged" + (why.empty() ? "" : " (" + why + ")") +
                        ": baking again");
    return false;
  }

  // Detour walks a tile's arrays by the indices stored in them and trusts
  // every one: a cached mesh is checked here, as a whole, against the tiling
  // and the settings this scene bakes with, before Detour sees a byte of it.
  // Anything a bake of ours never writes is refused (`why` says what).
  bool MeshSound(const BakedMesh& mesh, const Plan& plan, std::string& why) const {
    const dtNavMeshParams& p = mesh.params;
    const dtNavMeshParams& want = plan.params;
    if (!(p.orig[0] == want.orig[0] && p.orig[1] == want.orig[1] && p.orig[2] == want.orig[2] &&
          p.tileWidth == want.tileWidth && p.tileHeight == want.tileHeight && p.maxTiles == want.maxTiles &&
          p.maxPolys == want.maxPolys)) {
      why = "its tiling is not this scene's";
      return false;
    }
    std::vector<char> taken(static_cast<size_t>(plan.tilesX) * static_cast<size_t>(plan.tilesZ), 0);
    for (size_t i = 0; i < mesh.tiles.size(); ++i) {
      const auto* h = reinterpret_cast<const dtMeshHeader*>(mesh.tiles[i].first);
      if (h->x < 0 || h->x >= plan.tilesX || h->y < 0 || h->y >= plan.tilesZ || h->layer != 0) {
        why = "tile " + std::to_string(i) + " lies outside the grid";
        return false;
      }
      char& t = taken[static_cast<size_t>(h->y) * static_cast<size_t>(plan.tilesX) + static_cast<size_t>(h->x)];
      if (t) {
        why = "two tiles at one place";
        return false;
      }
      t = 1;
    }
    auto exists = [&](int x, int z) {
      return x >= 0 && x < plan.tilesX && z >= 0 && z < plan.tilesZ &&
             taken[static_cast<size_t>(z) * static_cast<size_t>(plan.tilesX) + static_cast<size_t>(x)];
    };
    for (size_t i = 0; i < mesh.tiles.size(); ++i) {
      if (!TileSound(mesh.tiles[i].first, plan, exists, why)) {
        why = "tile " + std::to_string(i) + ": " + why;
        return false;
      }
    }
    return true;
  }

  // One tile (whose counts TileFits has matched to its size already).
  template <class Exists>
  bool TileSound(const unsigned char* data, const Plan& plan, const Exists& exists, std::string& why) const {
    const NavSettings& s = settings;
    const auto* h = reinterpret_cast<const dtMeshHeader*>(data);
    auto fail = [&](const char* what) {
      why = what;
      return false;
    };
    // The parts in Detour's order, each padded to 4 bytes.
    auto part = [](size_t bytes) { return (bytes + 3) & ~static_cast<size_t>(3); };
    const unsigned char* at = data + part(sizeof(dtMeshHeader));
    const float* verts = reinterpret_cast<const float*>(at);
    at += part(sizeof(float) * 3 * size_t(h->vertCount));
    const dtPoly* polys = reinterpret_cast<const dtPoly*>(at);
    at += part(sizeof(dtPoly) * size_t(h->polyCount));
    at += part(sizeof(dtLink) * size_t(h->maxLinkCount));  // Detour lays the links anew
    const dtPolyDetail* details = reinterpret_cast<const dtPolyDetail*>(at);
    at += part(sizeof(dtPolyDetail) * size_t(h->detailMeshCount));
    const float* detailVerts = reinterpret_cast<const float*>(at);
    at += part(sizeof(float) * 3 * size_t(h->detailVertCount));
    const unsigned char* detailTris = at;
    at += part(4 * size_t(h->detailTriCount));
    const dtBVNode* nodes = reinterpret_cast<const dtBVNode*>(at);
    at += part(sizeof(dtBVNode) * size_t(h->bvNodeCount));
    const dtOffMeshConnection* cons = reinterpret_cast<const dtOffMeshConnection*>(at);

    // Counts: polygons within the ids the tiling leaves them, links for
    // Detour's free list, one detail mesh per ground polygon, the
    // connections last.
    const int ground = h->polyCount - h->offMeshConCount;
    if (h->polyCount < 1 || h->polyCount > plan.params.maxPolys) return fail("polygon count out of range");
    if (h->vertCount < 3 || h->vertCount >= 0xffff) return fail("vertex count out of range");
    if (h->maxLinkCount < 1) return fail("no room for links");
    if (h->offMeshBase != ground || ground < 1) return fail("off-mesh connections not after the polygons");
    if (h->detailMeshCount != ground) return fail("detail meshes do not match the polygons");
    if (h->bvNodeCount < 1) return fail("no bounding-volume tree");
    // What this scene's settings bake.
    if (h->walkableHeight != s.agentHeight || h->walkableRadius != s.agentRadius || h->walkableClimb != s.agentClimb)
      return fail("baked for another agent");
    if (!(h->bvQuantFactor == 1.0f / plan.cfg.cs)) return fail("another quantisation");
    // Bounds: finite, within the tile's cell of the grid (columns and rows
    // exactly, heights within the field, which Recast raises by the agent's
    // height in cells).
    const float tw = plan.params.tileWidth;
    const float slack = 1e-3f + 1e-5f * (std::fabs(plan.bmin[0]) + std::fabs(plan.bmin[2]) + tw * (plan.tilesX + plan.tilesZ));
    const float cellX0 = plan.bmin[0] + h->x * tw, cellZ0 = plan.bmin[2] + h->y * tw;
    const float lo[3] = {cellX0 - slack, plan.bmin[1] - slack, cellZ0 - slack};
    const float top = plan.bmax[1] + static_cast<float>(plan.cfg.walkableHeight) * plan.cfg.ch;
    const float hi[3] = {cellX0 + tw + slack, top + slack, cellZ0 + tw + slack};
    for (int k = 0; k < 3; ++k)
      if (!(h->bmin[k] >= lo[k] && h->bmin[k] <= h->bmax[k] && h->bmax[k] <= hi[k])) return fail("bounds off its cell");
    // Every point within the tile's bounds (and so finite), give or take a cell.
    const float margin[3] = {plan.cfg.cs * 2, plan.cfg.ch * 2 + 1e-3f, plan.cfg.cs * 2};
    auto inside = [&](const float* v) {
      for (int k = 0; k < 3; ++k)
        if (!(v[k] >= h->bmin[k] - margin[k] && v[k] <= h->bmax[k] + margin[k])) return false;
      return true;
    };
    for (int i = 0; i < h->vertCount; ++i)
      if (!inside(&verts[i * 3])) return fail("a vertex outside the tile");
    for (int i = 0; i < h->detailVertCount; ++i)
      if (!inside(&detailVerts[i * 3])) return fail("a detail vertex outside the tile");
    // Polygons: convex, their corners and neighbours within the tile, and
    // edges out of it facing one of the eight neighbouring tiles, one that
    // the mesh has. Detour's sides: +x, +x+z, +z, -x+z, -x, -x-z, -z, +x-z.
    static const int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1}, kDz[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    for (int i = 0; i < h->polyCount; ++i) {
      const dtPoly& poly = polys[i];
      const bool isCon = i >= ground;
      if (poly.getType() != (isCon ? DT_POLYTYPE_OFFMESH_CONNECTION : DT_POLYTYPE_GROUND))
        return fail("a polygon of the wrong kind");
      if (isCon ? poly.vertCount != 2 : (poly.vertCount < 3 || poly.vertCount > plan.cfg.maxVertsPerPoly))
        return fail("a polygon's corner count out of range");
      if (poly.getArea() != 0 || poly.flags != 1) return fail("a polygon's area or flags are not the bake's");
      for (int j = 0; j < poly.vertCount; ++j) {
        if (poly.verts[j] >= h->vertCount) return fail("a polygon's corner out of range");
        for (int k = 0; k < j; ++k)
          if (poly.verts[k] == poly.verts[j]) return fail("a polygon with a corner twice");
        if (isCon) continue;
        const unsigned short n = poly.neis[j];
        if (n & DT_EXT_LINK) {
          const int dir = n & 0xff;
          if ((n & ~(DT_EXT_LINK | 0xff)) != 0 || dir > 7 || !exists(h->x + kDx[dir], h->y + kDz[dir]))
            return fail("an edge out of the tile to no neighbour");
        } else if (n > ground) {
          return fail("a polygon's neighbour out of range");
        }
      }
      if (isCon) continue;
      float area = 0;
      for (int j = 0; j < poly.vertCount; ++j) {
        const float* a = &verts[poly.verts[j] * 3];
        const float* b = &verts[poly.verts[(j + 1) % poly.vertCount] * 3];
        const float* c = &verts[poly.verts[(j + 2) % poly.vertCount] * 3];
        const float turn = dtTriArea2D(a, b, c);
        if (turn < 0) return fail("a polygon that is not convex");
        // Detour divides by an edge's length where it meets a neighbour.
        if (!(dtVdist2DSqr(a, b) > 0)) return fail("a polygon with an edge of no length");
        area += dtTriArea2D(&verts[poly.verts[0] * 3], b, c);
      }
      if (!(area > 0)) return fail("a polygon with no area");
      // Its detail triangles, by corner (first the polygon's) or detail vertex.
      const dtPolyDetail& d = details[i];
      if (d.triCount < 1 || size_t(d.vertBase) + d.vertCount > size_t(h->detailVertCount) ||
          size_t(d.triBase) + d.triCount > size_t(h->detailTriCount))
        return fail("a detail mesh out of range");
      // Detour's nearest point on a polygon takes the nearest of its detail
      // edges, the outline's alone when the point is off the polygon: each
      // detail mesh needs a triangle of three corners and an outline edge,
      // or that point is read from nowhere.
      bool outline = false;
      for (int t = 0; t < d.triCount; ++t) {
        const unsigned char* tri = &detailTris[(size_t(d.triBase) + size_t(t)) * 4];
        for (int k = 0; k < 3; ++k)
          if (tri[k] >= poly.vertCount + d.vertCount) return fail("a detail triangle's corner out of range");
        if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) return fail("a detail triangle without three corners");
        for (int k = 0; k < 3; ++k) outline = outline || ((tri[3] >> (k * 2)) & DT_DETAIL_EDGE_BOUNDARY);
      }
      if (!outline) return fail("a detail mesh without its outline");
    }
    // Neighbours share the edge the other way round, so they lie on its two
    // sides: a polygon folded over its neighbour would send a ray or a
    // corridor back and forth between the two for ever.
    for (int i = 0; i < ground; ++i) {
      const dtPoly& poly = polys[i];
      for (int j = 0; j < poly.vertCount; ++j) {
        const unsigned short n = poly.neis[j];
        if (n == 0 || (n & DT_EXT_LINK)) continue;
        const dtPoly& other = polys[n - 1];
        const unsigned short va = poly.verts[j], vb = poly.verts[(j + 1) % poly.vertCount];
        bool back = false;
        for (int k = 0; k < other.vertCount && !back; ++k)
          back = other.verts[k] == vb && other.verts[(k + 1) % other.vertCount] == va && other.neis[k] == i + 1;
        if (!back) return fail("neighbours that do not share their edge");
      }
    }
    // The bounding-volume tree, which every query walks instead of the
    // polygons: one tree from the first node (Detour pads the rest with
    // zeros), each polygon a leaf once, each node's box holding its
    // polygon's corners or its children's boxes, every skip within its
    // parent. Boxes are in cells from the tile's corner.
    const float q = h->bvQuantFactor;
    for (int k = 0; k < 3; ++k)
      if (!((h->bmax[k] - h->bmin[k]) * q < 0xfffe)) return fail("bounds too large to quantise");
    const int treeEnd = nodes[0].i >= 0 ? 1 : (nodes[0].i == INT32_MIN ? 0 : -nodes[0].i);
    if (treeEnd < 1 || treeEnd > h->bvNodeCount) return fail("a bounding-volume tree out of range");
    for (int i = treeEnd; i < h->bvNodeCount; ++i) {
      const dtBVNode& n = nodes[i];
      if (n.i != 0 || n.bmin[0] || n.bmin[1] || n.bmin[2] || n.bmax[0] || n.bmax[1] || n.bmax[2])
        return fail("bounding-volume nodes outside the tree");
    }
    std::vector<char> leafOf(static_cast<size_t>(ground), 0);
    struct Open {
      int end;
      const dtBVNode* node;
    };
    std::vector<Open> open;
    for (int i = 0; i < treeEnd; ++i) {
      const dtBVNode& n = nodes[i];
      while (!open.empty() && open.back().end <= i) open.pop_back();
      for (int k = 0; k < 3; ++k) {
        if (n.bmin[k] > n.bmax[k]) return fail("a bounding-volume box inside out");
        if (!open.empty() && (n.bmin[k] < open.back().node->bmin[k] || n.bmax[k] > open.back().node->bmax[k]))
          return fail("a bounding-volume box outside its parent's");
      }
      if (n.i < 0) {
        const int64_t end = int64_t{i} - int64_t{n.i};
        if (end > (open.empty() ? treeEnd : open.back().end) || end <= i + 1)
          return fail("a bounding-volume skip out of range");
        open.push_back({static_cast<int>(end), &n});
        continue;
      }
      if (n.i >= ground || leafOf[static_cast<size_t>(n.i)]++) return fail("a bounding-volume leaf out of range");
      const dtPoly& poly = polys[n.i];
      const dtPolyDetail& d = details[n.i];
      float lo3[3], hi3[3];
      dtVcopy(lo3, &verts[poly.verts[0] * 3]);
      dtVcopy(hi3, lo3);
      for (int j = 1; j < poly.vertCount; ++j) {
        dtVmin(lo3, &verts[poly.verts[j] * 3]);
        dtVmax(hi3, &verts[poly.verts[j] * 3]);
      }
      for (unsigned j = 0; j < d.vertCount; ++j) {
        dtVmin(lo3, &detailVerts[(d.vertBase + j) * 3]);
        dtVmax(hi3, &detailVerts[(d.vertBase + j) * 3]);
      }
      for (int k = 0; k < 3; ++k) {
        const float a = std::clamp((lo3[k] - h->bmin[k]) * q, 0.0f, 65535.0f);
        const float b = std::clamp((hi3[k] - h->bmin[k]) * q, 0.0f, 65535.0f);
        if (n.bmin[k] > a + 1 || n.bmax[k] + 1 < std::floor(b)) return fail("a bounding-volume box short of its polygon");
      }
    }
    for (char c : leafOf)
      if (c != 1) return fail("a polygon no bounding-volume leaf holds");
    // Off-mesh connections: finite ends, on their own polygon, landing in
    // this tile or a neighbour that exists.
    for (int i = 0; i < h->offMeshConCount; ++i) {
      const dtOffMeshConnection& c = cons[i];
      if (c.poly != ground + i) return fail("an off-mesh connection on another polygon");
      if (!inside(&c.pos[0]) || !std::isfinite(c.pos[3]) || !std::isfinite(c.pos[4]) || !std::isfinite(c.pos[5]) ||
          !(c.rad >= 0 && c.rad <= tw))
        return fail("an off-mesh connection out of range");
      if (c.side != 0xff) {
        if (c.side > 7 || !exists(h->x + kDx[c.side], h->y + kDz[c.side])) return fail("an off-mesh connection to no tile");
      }
    }
    return true;
  }

  void SaveCache(const std::string& path, uint64_t hash, const BakedMesh& mesh) {
    std::string payload = Pack(mesh);
    CacheHeader h{kCacheMagic,   kCacheFormat, hash, static_cast<uint32_t>(payload.size()),
                  kBakeVersion, LibraryId(),  Fnv(kFnvBasis, payload.data(), payload.size())};
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    bytes += payload;
    std::string err;
    if (!Files::WriteTextAtomic(path, bytes, err)) engine().log().Info("navigation: cannot cache the mesh: " + err);
  }

  // The payload: Detour's tiling, the tile count, then each tile's size and
  // data (padded to 4 bytes).
  static std::string Pack(const BakedMesh& mesh) {
    std::string out(reinterpret_cast<const char*>(&mesh.params), sizeof mesh.params);
    auto word = [&out](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
    word(static_cast<uint32_t>(mesh.tiles.size()));
    for (const auto& [data, size] : mesh.tiles) {
      word(static_cast<uint32_t>(size));
      out.append(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
      out.append((4 - size % 4) % 4, '\0');
    }
    return out;
  }

  // Detour lays a tile out from its header's counts without checking them
  // against the data's size: a tile whose counts do not add up to its size
  // exactly (as dtCreateNavMeshData writes them) is refused here.
  static bool TileFits(const unsigned char* data, uint32_t size) {
    dtMeshHeader h;
    if (size < sizeof h) return false;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
    const int counts[] = {h.vertCount,      h.polyCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    for (int c : counts)
      if (c < 0 || c > (1 << 24)) return false;
    auto part = [](size_t bytes) -> uint64_t { return (bytes + 3) & ~static_cast<uint64_t>(3); };
    uint64_t total = part(sizeof(dtMeshHeader)) + part(sizeof(float) * 3 * size_t(h.vertCount)) +
                     part(sizeof(dtPoly) * size_t(h.polyCount)) + part(sizeof(dtLink) * size_t(h.maxLinkCount)) +
                     part(sizeof(dtPolyDetail) * size_t(h.detailMeshCount)) +
                     part(sizeof(float) * 3 * size_t(h.detailVertCount)) + part(4 * size_t(h.detailTriCount)) +
                     part(sizeof(dtBVNode) * size_t(h.bvNodeCount)) +
                     part(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount));
    return total == size;
  }

  static bool Unpack(const unsigned char* p, size_t size, BakedMesh& mesh) {
    size_t at = 0;
    auto take = [&](void* to, size_t n) {
      if (size - at < n) return false;
      std::memcpy(to, p + at, n);
      at += n;
      return true;
    };
    uint32_t count = 0;
    if (!take(&mesh.params, sizeof mesh.params) || !take(&count, sizeof count)) return false;
    if (mesh.params.maxTiles <= 0 || mesh.params.maxTiles > (1 << kMaxTileBits) || count == 0 ||
        count > static_cast<uint32_t>(mesh.params.maxTiles))
      return false;
    mesh.tiles.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t n = 0;
      if (!take(&n, sizeof n) || n == 0 || n > size - at || !TileFits(p + at, n)) return false;
      auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(n), DT_ALLOC_PERM));
      if (!data) return false;
      mesh.tiles.emplace_back(data, static_cast<int>(n));
      take(data, n);
      at += std::min<size_t>((4 - n % 4) % 4, size - at);
    }
    return at == size;
  }

  // Hands the tiles to Detour (which then owns them); false when it refuses.
  bool InitMesh(BakedMesh& baked) {
    RcPtr<dtNavMesh> mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&baked.params))) return false;
    for (auto& tile : baked.tiles) {
      if (dtStatusFailed(mesh->addTile(tile.first, tile.second, DT_TILE_FREE_DATA, 0, nullptr))) return false;
      tile.first = nullptr;
    }
    RcPtr<dtNavMeshQuery> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), 2048))) return false;
    RcPtr<dtCrowd> crowd(dtAllocCrowd());
    maxRadius_ = std::max(settings.agentRadius, 1.0f);
    if (!crowd || !crowd->init(kMaxAgents, maxRadius_, mesh.get())) return false;
    // Modest avoidance sampling: a few agents in corridors, not a stadium.
    dtObstacleAvoidanceParams oa = *crowd->getObstacleAvoidanceParams(0);
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &oa);
    mesh_ = std::move(mesh);
    query_ = std::move(query);
    crowd_ = std::move(crowd);
    return true;
  }

  void Bake() {
    Geometry g;
    Gather(g);
    bool wanted = hasSection || !agents_.empty();
    if (g.tris.empty()) {
      if (wanted) engine().log().Info(scene().file() + ": navigation: the scene has no static colliders to walk on");
      return;
    }
    Plan plan;
    BakedMesh mesh;
    if (!PlanTiling(g, plan)) {
      if (wanted) engine().log().Info(scene().file() + ": navigation: no walkable surface: agents stay still");
      return;
    }
    uint64_t hash = Hash(g);
    std::string path = CachePath(hash);
    if (LoadCache(path, hash, plan)) {
      fromCache_ = true;
      return;
    }
    if (!Build(g, plan, mesh)) {
      if (wanted) engine().log().Info(scene().file() + ": navigation: no walkable surface: agents stay still");
      return;
    }
    // A bake the cache's own check would refuse is not cached: it would be
    // baked again and rewritten at every load.
    std::string why;
    if (MeshSound(mesh, plan, why)) {
      SaveCache(path, hash, mesh);
    } else {
      engine().log().Info(scene().file() + ": navigation: the bake is not cached, its check refuses it: " + why);
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
    InitMesh(mesh);
  }

  // The bake, tile by tile: each tile rasterises only the input that overlaps
  // it (plus a border of the agent's radius and a margin, so that tiles meet
  // seamlessly), which keeps every region and contour as small as a tile and
  // the whole bake about linear in the level's size and clutter.
  // The tiling a bake of `g` makes: Recast's settings, the field's bounds and
  // Detour's tile grid (false when the input is too large to tile). A cached
  // mesh must have exactly this tiling.
  bool PlanTiling(const Geometry& g, Plan& plan) const {
    const NavSettings& s = settings;
    rcConfig& cfg = plan.cfg;
    cfg = rcConfig{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    cfg.tileSize = kTileCells;
    cfg.borderSize = cfg.walkableRadius + 3;
    const int nv = static_cast<int>(g.verts.size() / 3);
    float* bmin = plan.bmin;
    float* bmax = plan.bmax;
    rcCalcBounds(g.verts.data(), nv, bmin, bmax);
    // Heights are rounded up to whole cells from the bottom of the field:
    // start it a hair above a whole cell so floors on whole cells stay there.
    bmin[1] = (std::floor(bmin[1] / cfg.ch) - 1.0f) * cfg.ch + 0.01f * cfg.ch;
    bmax[1] += s.agentHeight;
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(bmin[i]) || !std::isfinite(bmax[i])) return false;
    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, cfg.cs, &gw, &gh);
    if (gw <= 0 || gh <= 0 || gw > 4096 || gh > 4096) return false;
    plan.tilesX = (gw + kTileCells - 1) / kTileCells;
    plan.tilesZ = (gh + kTileCells - 1) / kTileCells;
    int tileBits = 0;
    while ((1 << tileBits) < plan.tilesX * plan.tilesZ) ++tileBits;
    if (tileBits > kMaxTileBits) return false;
    const float tileWorld = kTileCells * cfg.cs;
    plan.params = dtNavMeshParams{};
    rcVcopy(plan.params.orig, bmin);
    plan.params.tileWidth = tileWorld;
    plan.params.tileHeight = tileWorld;
    plan.params.maxTiles = 1 << tileBits;
    plan.params.maxPolys = 1 << (22 - tileBits);
    return true;
  }

  bool Build(const Geometry& g, const Plan& plan, BakedMesh& out) {
    rcContext ctx(false);
    const rcConfig& cfg = plan.cfg;
    const float* bmin = plan.bmin;
    const float* bmax = plan.bmax;
    const int tilesX = plan.tilesX, tilesZ = plan.tilesZ;
    const int nv = static_cast<int>(g.verts.size() / 3);
    const int nt = static_cast<int>(g.tris.size() / 3);
    const float tileWorld = plan.params.tileWidth;
    out.params = plan.params;

    // Which input each tile sees: triangles and solid columns by their
    // bounds, widened by the border.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nv, g.tris.data(), nt, areas.data());
    const float border = cfg.borderSize * cfg.cs;
    std::vector<std::vector<int>> trisOf(static_cast<size_t>(tilesX * tilesZ));
    std::vector<std::vector<int>> solidsOf(trisOf.size());
    auto bin = [&](float x0, float z0, float x1, float z1, std::vector<std::vector<int>>& bins, int item) {
      auto cell = [&](float v, float o, int n) {
        return std::clamp(static_cast<int>(std::floor((v - o) / tileWorld)), 0, n - 1);
      };
      int ax = cell(x0 - border, bmin[0], tilesX), bx = cell(x1 + border, bmin[0], tilesX);
      int az = cell(z0 - border, bmin[2], tilesZ), bz = cell(z1 + border, bmin[2], tilesZ);
      for (int z = az; z <= bz; ++z)
        for (int x = ax; x <= bx; ++x) bins[static_cast<size_t>(z * tilesX + x)].push_back(item);
    };
    for (int t = 0; t < nt; ++t) {
      const float* a = &g.verts[static_cast<size_t>(g.tris[t * 3]) * 3];
      const float* b = &g.verts[static_cast<size_t>(g.tris[t * 3 + 1]) * 3];
      const float* c = &g.verts[static_cast<size_t>(g.tris[t * 3 + 2]) * 3];
      bin(std::min({a[0], b[0], c[0]}), std::min({a[2], b[2], c[2]}), std::max({a[0], b[0], c[0]}),
          std::max({a[2], b[2], c[2]}), trisOf, t);
    }
    for (size_t i = 0; i < g.solids.size(); ++i) {
      const float* q = g.solids[i].poly;
      bin(std::min({q[0], q[3], q[6], q[9]}), std::min({q[2], q[5], q[8], q[11]}), std::max({q[0], q[3], q[6], q[9]}),
          std::max({q[2], q[5], q[8], q[11]}), solidsOf, static_cast<int>(i));
    }

    std::vector<int> tileTris;
    std::vector<unsigned char> tileAreas;
    for (int z = 0; z < tilesZ; ++z) {
      for (int x = 0; x < tilesX; ++x) {
        const size_t k = static_cast<size_t>(z * tilesX + x);
        if (trisOf[k].empty()) continue;
        rcConfig tc = cfg;
        tc.width = tc.height = kTileCells + 2 * cfg.borderSize;
        tc.bmin[0] = bmin[0] + x * tileWorld - border;
        tc.bmin[1] = bmin[1];
        tc.bmin[2] = bmin[2] + z * tileWorld - border;
        tc.bmax[0] = bmin[0] + (x + 1) * tileWorld + border;
        tc.bmax[1] = bmax[1];
        tc.bmax[2] = bmin[2] + (z + 1) * tileWorld + border;
        tileTris.clear();
        tileAreas.clear();
        for (int t : trisOf[k]) {
          tileTris.insert(tileTris.end(), &g.tris[static_cast<size_t>(t) * 3], &g.tris[static_cast<size_t>(t) * 3] + 3);
          tileAreas.push_back(areas[static_cast<size_t>(t)]);
        }
        unsigned char* data = nullptr;
        int size = 0;
        if (!BuildTile(ctx, tc, x, z, out.params.maxPolys, g, tileTris, tileAreas, solidsOf[k], data, size))
          return false;
        if (data) out.tiles.emplace_back(data, size);
      }
    }
    return !out.tiles.empty();
  }

  // One tile; no data (and true) when nothing in it is walkable.
  bool BuildTile(rcContext& ctx, const rcConfig& cfg, int tx, int tz, int maxPolys, const Geometry& g,
                 const std::vector<int>& tris,
                 const std::vector<unsigned char>& areas, const std::vector<int>& solids, unsigned char*& outData,
                 int& outSize) {
    const NavSettings& s = settings;
    const int nv = static_cast<int>(g.verts.size() / 3);
    const int nt = static_cast<int>(tris.size() / 3);
    RcPtr<rcHeightfield> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
      return false;
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb))
      return false;
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) return false;
    hf.reset();
    if (chf->spanCount == 0) return true;
    // Solid boxes: nothing inside them is floor (their own top stays walkable).
    for (int i : solids) {
      const SolidBox& b = g.solids[static_cast<size_t>(i)];
      float hmin = b.ymin - cfg.ch;
      float hmax = b.ymax - 2.0f * cfg.ch;
      if (hmax > hmin) rcMarkConvexPolyArea(&ctx, b.poly, 4, hmin, hmax, RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
    if (!rcBuildDistanceField(&ctx, *chf)) return false;
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;

    RcPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return false;
    if (cset->nconts == 0) return true;
    RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return false;
    if (pmesh->npolys == 0) return true;
    RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
      return false;
    for (int i = 0; i < pmesh->npolys; ++i) {
      pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
      if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
    }
    if (pmesh->nverts >= 0xffff || pmesh->npolys > maxPolys) {
      engine().log().Info(scene().file() + ": navigation: tile " + std::to_string(tx) + ", " + std::to_string(tz) +
                          " has too many polygons and is left out: raise cellSize");
      return true;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    return dtCreateNavMeshData(&params, &outData, &outSize);
  }

  std::vector<NavAgent*> agents_;
  RcPtr<dtNavMesh> mesh_;
  RcPtr<dtNavMeshQuery> query_;
  RcPtr<dtCrowd> crowd_;
  dtQueryFilter filter_;
  float maxRadius_ = 1.0f;
  bool fromCache_ = false;
  bool baked_ = false;
  std::vector<TargetCheck> checks_;
};

namespace {

NavigationWorld* WorldOf(const Component& c) { return c.scene().GetSystem<NavigationWorld>(); }

const bool kNavigationRegistered = RegisterSceneSystem(
    [](Scene& s) -> std::unique_ptr<SceneSystem> { return std::make_unique<NavigationWorld>(s); });

// "navigation": {"agentRadius": 0.5, "agentHeight": 2, "agentClimb": 0.4,
// "agentSlope": 45, "cellSize": 0.2, "cellHeight": 0.1}
const bool kNavigationSection = RegisterSceneSection(
    "navigation", [](Scene& scene, const Value& section, const std::string& file, Log& log) {
      NavigationWorld* w = scene.GetSystem<NavigationWorld>();
      if (!w) return;
      w->hasSection = true;
      if (!section.IsObject()) {
        log.ConfigError(file, "navigation", "", "expected an object of settings");
        return;
      }
      struct Key {
        const char* name;
        float NavSettings::*field;
        float max;
      };
      static const Key kKeys[] = {{"agentRadius", &NavSettings::agentRadius, 10},
                                  {"agentHeight", &NavSettings::agentHeight, 20},
                                  {"agentClimb", &NavSettings::agentClimb, 10},
                                  {"agentSlope", &NavSettings::agentSlope, 89},
                                  {"cellSize", &NavSettings::cellSize, 5},
                                  {"cellHeight", &NavSettings::cellHeight, 5}};
      for (const auto& [key, val] : section.AsObject()) {
        const Key* k = nullptr;
        for (const Key& x : kKeys)
          if (key == x.name) k = &x;
        if (!k) {
          log.ConfigError(file, "navigation", key, "unknown setting");
          continue;
        }
        bool zeroOk = k->field == &NavSettings::agentClimb;
        double d = 0;
        std::string err;
        if (!SetFloat(d, val, err) || !(d > 0 || (zeroOk && d == 0)) || d > k->max) {
          log.ConfigError(file, "navigation", key,
                          err.empty() ? "must be positive and at most " + std::to_string(int(k->max)) : err);
          continue;
        }
        w->settings.*(k->field) = static_cast<float>(d);
      }
    });

}  // namespace

Navigation& NavigationOf(Scene& scene) { return *scene.GetSystem<NavigationWorld>(); }

void NavAgent::Reflect(TypeBuilder<NavAgent>& t) {
  t.field("speed", &NavAgent::speed)
      .field("stoppingDistance", &NavAgent::stoppingDistance)
      .field("acceleration", &NavAgent::acceleration)
      .field("angularSpeed", &NavAgent::angularSpeed)
      .field("radius", &NavAgent::radius)
      .field("height", &NavAgent::height)
      .property("destination", &NavAgent::destination, &NavAgent::AssignDestination);
}

bool NavAgent::SetDestination(Vec3 target) {
  if (auto* w = WorldOf(*this); w && registered_) return w->SetDestination(*this, target);
  destination_ = target;
  hasDestination_ = true;
  hasTarget_ = false;
  arrived_ = false;
  return false;
}

void NavAgent::CheckTarget(Component& owner, std::string field, Transform* point) {
  if (auto* w = WorldOf(*this))
    w->CheckTarget({Ref<NavAgent>(this), Ref<Component>(&owner), std::move(field), Ref<Transform>(point)});
}

float NavAgent::arrivalDistance() const { return std::max(stoppingDistance, kMinArrival); }

float NavAgent::DistanceTo(Vec3 point) const {
  auto* w = registered_ ? WorldOf(*this) : nullptr;
  return w ? w->DistanceTo(*this, point) : Vec3::Distance(transform().position(), point);
}

float NavAgent::remainingDistance() const {
  auto* w = registered_ ? WorldOf(*this) : nullptr;
  return w ? w->Remaining(*this) : 0.0f;
}

bool NavAgent::hasPath() const {
  auto* w = registered_ ? WorldOf(*this) : nullptr;
  return w && w->HasPath(*this);
}

Vec3 NavAgent::velocity() const { return slot_ >= 0 ? velocity_ : Vec3{}; }

bool NavAgent::Warp(Vec3 position) {
  auto* w = registered_ || !isActiveAndEnabled() ? WorldOf(*this) : nullptr;
  return w && w->Warp(*this, position);
}

void NavAgent::OnEnable() {
  if (auto* w = WorldOf(*this)) w->Register(*this);
}

void NavAgent::OnDisable() {
  if (auto* w = WorldOf(*this)) w->Unregister(*this, false);
}

void NavAgent::OnDestroy() {
  if (auto* w = WorldOf(*this)) w->Unregister(*this, true);
}

ENG_REGISTER_COMPONENT(NavAgent);

}  // namespace eng
