// The physics world of a scene, on Bullet (float build).
//
// Every object with live colliders has one or more Bullet objects ("proxies"):
// the solid colliders of an object with a RigidBody form one body (a compound
// when there are several); every other collider is a proxy of its own, static
// or a trigger. A CharacterMover is a kinematic capsule proxy. Proxies are
// rebuilt whenever a collider or body of their object is switched on or off.
//
// Static and kinematic proxies follow their objects' transforms: all of them
// at the physics step and at the first query of a frame, and the ones seen
// moving before (doors, agents) at every query.
#include "platform/physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "platform/engine.h"
#include "platform/scene.h"

namespace eng {

namespace {

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Broadphase groups: pairs are made only where a pair can matter (a body
// against anything solid or a trigger; a trigger against bodies).
enum Group : int {
  kGStatic = 1,
  kGTrigger = 2,
  kGDynamic = 4,
  kGKinematic = 8,
  kGMover = 16,
  kGBodyTrigger = 32,
};
constexpr int kMaskStatic = kGDynamic | kGBodyTrigger;
constexpr int kMaskTrigger = kGDynamic | kGKinematic | kGMover | kGBodyTrigger;
constexpr int kMaskDynamic = -1;
constexpr int kMaskKinematic = kGDynamic | kGTrigger | kGBodyTrigger | kGMover;
constexpr int kMaskMover = kGDynamic | kGTrigger | kGBodyTrigger | kGKinematic;
constexpr int kMaskBodyTrigger = -1;

constexpr float kSkin = 0.01f;      // gap the mover keeps to surfaces
constexpr float kMaxRay = 1.0e5f;   // "infinite" query lengths
constexpr float kMaxSubStep = 1.0f / 30.0f;

enum class Kind { Static, Trigger, Dynamic, Kinematic, Mover };

}  // namespace

class PhysicsWorld;

struct Proxy {
  PhysicsWorld* world = nullptr;
  GameObject* object = nullptr;
  uint64_t serial = 0;  // the object's serial, for a stable event order
  Kind kind = Kind::Static;
  bool trigger = false;
  bool onBody = false;  // a trigger on the object of a RigidBody
  bool mobile = false;  // static or kinematic, but seen moving
  bool upright = false; // ignores the object's rotation (the mover)
  std::vector<Collider*> colliders;  // by compound child index
  RigidBody* rigid = nullptr;
  CharacterMover* mover = nullptr;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btTriangleMesh>> meshes;
  std::unique_ptr<btCollisionObject> co;
  Vec3 offset;  // of the Bullet origin from the object's, in its axes
  Vec3 lastPos;
  Quat lastRot;
  Vec3 lastOffset;
  float builtHeight = 0, builtRadius = 0;  // the mover's capsule
  bool IsBody() const { return kind == Kind::Dynamic || kind == Kind::Kinematic || kind == Kind::Mover || onBody; }
};

namespace {

Proxy* ProxyOf(const btCollisionObject* co) { return co ? static_cast<Proxy*>(co->getUserPointer()) : nullptr; }

bool InMask(const Proxy* p, uint32_t mask) { return p && ((mask >> p->object->layer()) & 1u); }

// The nearest ray hit on the mask's layers.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& a, const btVector3& b, uint32_t m) : ClosestRayResultCallback(a, b), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return InMask(ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), mask);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  uint32_t mask;
  int part = 0;
};

// The nearest sweep hit on the mask's layers (queries).
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& a, const btVector3& b, uint32_t m) : ClosestConvexResultCallback(a, b), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return InMask(ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), mask);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction < m_closestHitFraction)
      part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  uint32_t mask;
  int part = 0;
};

// The mover's sweeps: solid volumes only, never itself, and no surface it is
// moving away from (it starts each sweep touching the ground).
struct MoverSweep : btCollisionWorld::ClosestConvexResultCallback {
  MoverSweep(const btVector3& a, const btVector3& b, const btCollisionObject* s)
      : ClosestConvexResultCallback(a, b), self(s), dir((b - a).normalized()) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (co == self) return false;
    Proxy* p = ProxyOf(co);
    return p && !p->trigger;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) >= -1e-4f) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  const btCollisionObject* self;
  btVector3 dir;
};

// Whether two volumes overlap (and which compound children of `b`).
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  explicit OverlapCallback(const btCollisionObject* b) : other(b) {}
  bool needsCollision(btBroadphaseProxy*) const override { return true; }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() >= 0) return 0;
    hit = true;
    int idx = w0->getCollisionObject() == other ? index0 : index1;
    if (idx >= 0 && idx < 64) parts |= uint64_t{1} << idx;
    return 0;
  }
  const btCollisionObject* other;
  bool hit = false;
  uint64_t parts = 0;
};

// The deepest penetration of the mover into another volume.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  explicit PenetrationCallback(const btCollisionObject* s) : self(s) {}
  bool needsCollision(btBroadphaseProxy*) const override { return true; }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    float d = cp.getDistance();
    if (d >= depth) return 0;
    depth = d;
    normal = w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    return 0;
  }
  const btCollisionObject* self;
  float depth = 0;
  btVector3 normal{0, 1, 0};
};

bool AabbOverlap(const btVector3& amin, const btVector3& amax, const btVector3& bmin, const btVector3& bmax) {
  return amin.x() <= bmax.x() && amax.x() >= bmin.x() && amin.y() <= bmax.y() && amax.y() >= bmin.y() &&
         amin.z() <= bmax.z() && amax.z() >= bmin.z();
}


// Ray against a box, sphere or capsule in closed form (the common shapes of a
// level), in the shape's local frame. A ray starting inside a volume does not
// hit it. Returns the distance along `dir` (unit) and the world normal.
bool RayBox(const btVector3& lo, const btVector3& ld, const btVector3& h, float maxT, float& t, btVector3& ln) {
  float tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
  int axis = -1;
  float sign = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(ld[i]) < 1e-12f) {
      if (lo[i] < -h[i] || lo[i] > h[i]) return false;
      continue;
    }
    float inv = 1.0f / ld[i];
    float t1 = (-h[i] - lo[i]) * inv, t2 = (h[i] - lo[i]) * inv;
    float s = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
      sign = s;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (axis < 0 || tmin < 0 || tmin > maxT) return false;
  t = tmin;
  ln.setValue(0, 0, 0);
  ln[axis] = sign;
  return true;
}

bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float maxT, float& t) {
  btVector3 oc = o - c;
  float cc = oc.length2() - r * r;
  if (cc <= 0) return false;  // inside
  float b = oc.dot(d);
  if (b >= 0) return false;  // moving away
  float disc = b * b - cc;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  return t >= 0 && t <= maxT;
}

// Capsule along local `axis` with half height `hh` (of the cylinder) and radius `r`.
bool RayCapsule(const btVector3& lo, const btVector3& ld, int axis, float hh, float r, float maxT, float& t,
                btVector3& ln) {
  btVector3 a(0, 0, 0), b(0, 0, 0);
  a[axis] = -hh;
  b[axis] = hh;
  // Inside: the origin is within r of the segment.
  float k = Clamp(lo[axis], -hh, hh);
  btVector3 nearest(0, 0, 0);
  nearest[axis] = k;
  if ((lo - nearest).length2() <= r * r) return false;
  bool any = false;
  float best = maxT;
  // The cylinder: the ray projected off the axis.
  int u = (axis + 1) % 3, v = (axis + 2) % 3;
  float A = ld[u] * ld[u] + ld[v] * ld[v];
  if (A > 1e-12f) {
    float B = lo[u] * ld[u] + lo[v] * ld[v];
    float C = lo[u] * lo[u] + lo[v] * lo[v] - r * r;
    float disc = B * B - A * C;
    if (disc >= 0) {
      float tc = (-B - std::sqrt(disc)) / A;
      float along = lo[axis] + ld[axis] * tc;
      if (tc >= 0 && tc <= best && along >= -hh && along <= hh) {
        best = tc;
        any = true;
        ln = lo + ld * tc;
        ln[axis] = 0;
      }
    }
  }
  for (const btVector3& c : {a, b}) {
    float ts;
    if (RaySphere(lo, ld, c, r, best, ts)) {
      best = ts;
      any = true;
      ln = lo + ld * ts - c;
    }
  }
  if (!any) return false;
  t = best;
  ln.normalize();
  return true;
}

// A point against a box of half extents `e` grown by radius `r` (rounded
// edges and corners), in the box's frame.
bool RayRoundedBox(const btVector3& lo, const btVector3& ld, const btVector3& e, float r, float maxT, float& t,
                   btVector3& ln) {
  // Starting inside (penetrating): no hit, the mover pushes itself out.
  float d2 = 0;
  for (int i = 0; i < 3; ++i) {
    float out = std::fabs(lo[i]) - e[i];
    if (out > 0) d2 += out * out;
  }
  if (d2 <= r * r) return false;
  // Enter the box grown by r on every side first: a face region there is a
  // hit; an edge or corner region leaves the capsules rounding the three
  // edges at the nearest corner. (Inside the grown box but outside the
  // rounded one means an edge or corner region too.)
  btVector3 big = e + btVector3(r, r, r);
  bool inBig = std::fabs(lo.x()) <= big.x() && std::fabs(lo.y()) <= big.y() && std::fabs(lo.z()) <= big.z();
  btVector3 hp = lo;
  if (!inBig) {
    float te;
    btVector3 fn;
    if (!RayBox(lo, ld, big, maxT, te, fn)) return false;
    hp = lo + ld * te;
    int outside = 0;
    for (int i = 0; i < 3; ++i) outside += std::fabs(hp[i]) > e[i];
    if (outside <= 1) {
      t = te;
      ln = fn;
      return true;
    }
  }
  bool any = false;
  float best = maxT;
  for (int axis = 0; axis < 3; ++axis) {
    btVector3 c;
    for (int i = 0; i < 3; ++i) c[i] = i == axis ? 0.0f : (hp[i] >= 0 ? e[i] : -e[i]);
    float tc;
    btVector3 cn(0, 1, 0);
    if (RayCapsule(lo - c, ld, axis, e[axis], r, best, tc, cn)) {
      best = tc;
      ln = cn;
      any = true;
    }
  }
  if (any) t = best;
  return any;
}

// The nearest hit along a ray, straight from the broadphase's tree.
struct NearestRay : btBroadphaseRayCallback {
  NearestRay(const btVector3& o, const btVector3& d, float len, uint32_t m) : from(o), dir(d), mask(m), best(len) {
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = d[i] == 0 ? BT_LARGE_FLOAT : 1.0f / d[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = len;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    Test(ProxyOf(static_cast<btCollisionObject*>(proxy->m_clientObject)));
    return true;
  }
  // With a radius, a sphere sweeps along the ray: the shapes grow by it. A
  // sphere that starts overlapping a volume does not hit it.
  void Test(Proxy* p) {
    if (!InMask(p, mask)) return;
    btCollisionObject* co = p->co.get();
    const btTransform& tr = co->getWorldTransform();
    const btCollisionShape* shape = co->getCollisionShape();
    float t = 0;
    btVector3 ln(0, 1, 0);
    bool hitIt = false;
    int type = shape->getShapeType();
    if (type == BOX_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE) {
      btVector3 lo = tr.invXform(from);
      btVector3 ld = tr.getBasis().transpose() * dir;
      if (type == BOX_SHAPE_PROXYTYPE) {
        btVector3 he = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        hitIt = radius > 0 ? RayRoundedBox(lo, ld, he, radius, best, t, ln) : RayBox(lo, ld, he, best, t, ln);
      } else {
        auto* cap = static_cast<const btCapsuleShape*>(shape);
        hitIt = RayCapsule(lo, ld, cap->getUpAxis(), cap->getHalfHeight(), cap->getRadius() + radius, best, t, ln);
      }
      if (hitIt) ln = tr.getBasis() * ln;
    } else if (type == SPHERE_SHAPE_PROXYTYPE) {
      float r = static_cast<const btSphereShape*>(shape)->getRadius() + radius;
      hitIt = RaySphere(from, dir, tr.getOrigin(), r, best, t);
      if (hitIt) ln = (from + dir * t - tr.getOrigin()) / r;
    } else {
      // Meshes and compounds: Bullet's own test, against this object only.
      btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), from + dir * best);
      if (radius > 0) {
        btSphereShape sphere(radius);
        SweepCallback cb(a.getOrigin(), b.getOrigin(), mask);
        btCollisionWorld::objectQuerySingle(&sphere, a, b, co, shape, tr, cb, 0);
        if (cb.hasHit() && cb.m_closestHitFraction > 0) {
          hitIt = true;
          t = cb.m_closestHitFraction * best;
          ln = cb.m_hitNormalWorld.normalized();
          part = cb.part;
        }
      } else {
        RayCallback cb(a.getOrigin(), b.getOrigin(), mask);
        btCollisionWorld::rayTestSingle(a, b, co, shape, tr, cb);
        if (cb.hasHit()) {
          hitIt = true;
          t = cb.m_closestHitFraction * best;
          ln = cb.m_hitNormalWorld.normalized();
          part = cb.part;
        }
      }
    }
    if (hitIt && t <= best) {
      best = t;
      hit = p;
      normal = ln;
      if (type == BOX_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE)
        part = 0;
    }
  }
  // Whether the ray meets a box before the nearest hit so far (and where).
  bool Crosses(const float* mn, const float* mx) const {
    float t;
    return Crosses(mn, mx, t);
  }
  bool Crosses(const float* mn, const float* mx, float& t0) const {
    t0 = 0;
    float t1 = best;
    for (int i = 0; i < 3; ++i) {
      float ta = (mn[i] - radius - from[i]) * m_rayDirectionInverse[i];
      float tb = (mx[i] + radius - from[i]) * m_rayDirectionInverse[i];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1) return false;
    }
    return true;
  }
  btVector3 from, dir;
  uint32_t mask;
  float best;
  float radius = 0;
  Proxy* hit = nullptr;
  btVector3 normal{0, 1, 0};
  int part = 0;
};

void ContactStarted(btPersistentManifold* const& manifold);

}  // namespace

// A bounding-volume tree over the static volumes that never moved, for rays:
// walked near child first, skipping every box beyond the nearest hit so far
// (the broadphase's tree cannot prune that way). Rebuilt when those volumes
// change; bodies, movers and moving volumes are tested one by one beside it.
struct RayTree {
  struct Node {
    float mn[3], mx[3];
    int first;  // leaf: first item; inner: first of two children
    int count;  // items in a leaf, 0 for an inner node
  };
  std::vector<Node> nodes;
  std::vector<Proxy*> items;
  std::vector<Proxy*> loose;

  static const btBroadphaseProxy& Box(const Proxy* p) { return *p->co->getBroadphaseHandle(); }

  void Build(const std::vector<Proxy*>& all) {
    nodes.clear();
    items.clear();
    loose.clear();
    btVector3 smin(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), smax = -smin;
    for (Proxy* p : all) {
      if (!p->co->getBroadphaseHandle()) continue;
      bool fixed = (p->kind == Kind::Static || p->kind == Kind::Trigger) && !p->mobile;
      (fixed ? items : loose).push_back(p);
      smin.setMin(Box(p).m_aabbMin);
      smax.setMax(Box(p).m_aabbMax);
    }
    // Floors and long walls span the level: inside the tree they would make
    // every node near the root as big as the level. Rays test them directly.
    float level2 = (smax - smin).length2();
    auto huge = [level2](Proxy* p) { return (Box(p).m_aabbMax - Box(p).m_aabbMin).length2() > level2 * 0.0625f; };
    for (Proxy* p : items)
      if (huge(p)) loose.push_back(p);
    items.erase(std::remove_if(items.begin(), items.end(), huge), items.end());
    if (items.empty()) return;
    nodes.reserve(items.size() * 2);
    nodes.push_back({});
    Split(0, 0, static_cast<int>(items.size()));
  }

  void Split(int node, int begin, int end) {
    Node n{};
    for (int i = 0; i < 3; ++i) {
      n.mn[i] = BT_LARGE_FLOAT;
      n.mx[i] = -BT_LARGE_FLOAT;
    }
    float cmn[3] = {BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT};
    float cmx[3] = {-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT};
    for (int k = begin; k < end; ++k) {
      const btBroadphaseProxy& b = Box(items[k]);
      for (int i = 0; i < 3; ++i) {
        n.mn[i] = std::min(n.mn[i], b.m_aabbMin[i]);
        n.mx[i] = std::max(n.mx[i], b.m_aabbMax[i]);
        float c = (b.m_aabbMin[i] + b.m_aabbMax[i]) * 0.5f;
        cmn[i] = std::min(cmn[i], c);
        cmx[i] = std::max(cmx[i], c);
      }
    }
    if (end - begin <= 2) {
      n.first = begin;
      n.count = end - begin;
      nodes[node] = n;
      return;
    }
    int axis = 0;
    for (int i = 1; i < 3; ++i)
      if (cmx[i] - cmn[i] > cmx[axis] - cmn[axis]) axis = i;
    int mid = (begin + end) / 2;
    std::nth_element(items.begin() + begin, items.begin() + mid, items.begin() + end,
                     [axis](const Proxy* a, const Proxy* b) {
                       return Box(a).m_aabbMin[axis] + Box(a).m_aabbMax[axis] <
                              Box(b).m_aabbMin[axis] + Box(b).m_aabbMax[axis];
                     });
    n.first = static_cast<int>(nodes.size());
    n.count = 0;
    nodes[node] = n;
    nodes.push_back({});
    nodes.push_back({});
    Split(n.first, begin, mid);
    Split(n.first + 1, mid, end);
  }

  void Cast(NearestRay& ray) const {
    for (Proxy* p : loose) {
      const btBroadphaseProxy& b = Box(p);
      if (ray.Crosses(b.m_aabbMin.m_floats, b.m_aabbMax.m_floats)) ray.Test(p);
    }
    if (nodes.empty()) return;
    struct Entry {
      int node;
      float t;
    };
    Entry stack[64];
    int sp = 0;
    float t0;
    if (!ray.Crosses(nodes[0].mn, nodes[0].mx, t0)) return;
    stack[sp++] = {0, t0};
    while (sp > 0) {
      Entry e = stack[--sp];
      if (e.t > ray.best) continue;  // a nearer hit was found meanwhile
      const Node& n = nodes[e.node];
      if (n.count > 0) {
        for (int k = n.first; k < n.first + n.count; ++k) ray.Test(items[k]);
        continue;
      }
      if (sp + 2 > 64) continue;
      // Near child on top: its hits shorten the ray for the far one.
      float ta, tb;
      bool ha = ray.Crosses(nodes[n.first].mn, nodes[n.first].mx, ta);
      bool hb = ray.Crosses(nodes[n.first + 1].mn, nodes[n.first + 1].mx, tb);
      if (ha && hb) {
        bool aFirst = ta <= tb;
        stack[sp++] = aFirst ? Entry{n.first + 1, tb} : Entry{n.first, ta};
        stack[sp++] = aFirst ? Entry{n.first, ta} : Entry{n.first + 1, tb};
      } else if (ha) {
        stack[sp++] = {n.first, ta};
      } else if (hb) {
        stack[sp++] = {n.first + 1, tb};
      }
    }
  }
};

class PhysicsWorld final : public SceneSystem, public Physics {
 public:
  explicit PhysicsWorld(Scene& scene)
      : SceneSystem(scene),
        dispatcher_(&config_),
        solver_(),
        world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    // Static volumes get their bounds updated when they move, not every step.
    world_.setForceUpdateAllAabbs(false);
    gContactStartedCallback = &ContactStarted;
    all_.reserve(256);
    candidates_.reserve(64);
    pairs_.reserve(64);
    lastPairs_.reserve(64);
    triggerEvents_.reserve(32);
    contacts_.reserve(32);
  }

  ~PhysicsWorld() override {
    for (auto& [obj, list] : entries_)
      for (auto& p : list) Forget(*p);
    for (auto& m : movers_) Forget(*m);
  }

  int order() const override { return 0; }

  // The level's static volumes went in one by one: rebalance the trees once,
  // rays cross them all the time.
  void OnSceneLoaded() override {
    world_.computeOverlappingPairs();
    broadphase_.optimize();
  }

  // ---- engine side ----------------------------------------------------------

  // Rebuilds the Bullet objects of one object from its live colliders and body.
  void Rebuild(GameObject& obj) {
    auto it = entries_.find(&obj);
    if (it != entries_.end()) {
      for (auto& p : it->second) RemoveProxy(*p);
      it->second.clear();
    }
    RigidBody* rb = nullptr;
    for (const auto& c : obj.components())
      if (auto* r = dynamic_cast<RigidBody*>(c.get()); r && r->inWorld_) {
        rb = r;
        break;
      }
    std::vector<Collider*> solids;
    std::vector<std::unique_ptr<Proxy>> made;
    for (const auto& c : obj.components()) {
      auto* col = dynamic_cast<Collider*>(c.get());
      if (!col || !col->inWorld_) continue;
      if (rb && !col->isTrigger) {
        solids.push_back(col);
        continue;
      }
      auto p = std::make_unique<Proxy>();
      btCollisionShape* shape = MakeShape(*col, *p);
      if (!shape) continue;
      p->kind = col->isTrigger ? Kind::Trigger : Kind::Static;
      p->trigger = col->isTrigger;
      p->onBody = rb != nullptr;
      p->colliders.push_back(col);
      p->offset = Vec3::Scale(col->center, obj.transform().lossyScale());
      auto co = std::make_unique<btCollisionObject>();
      co->setCollisionShape(shape);
      co->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                            (col->isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
      co->setActivationState(ISLAND_SLEEPING);
      p->co = std::move(co);
      made.push_back(std::move(p));
    }
    if (rb && !solids.empty()) {
      if (auto p = MakeBody(obj, *rb, solids)) made.push_back(std::move(p));
    }
    if (made.empty()) {
      if (it != entries_.end()) entries_.erase(it);
      return;
    }
    auto& list = it != entries_.end() ? it->second : entries_[&obj];
    uint64_t serial = SerialOf(obj);
    for (auto& p : made) {
      p->world = this;
      p->object = &obj;
      p->serial = serial;
      AddProxy(*p);
      list.push_back(std::move(p));
    }
  }

  // An object keeps its serial while it lives, so rebuilding its volumes
  // (a collider refreshed, a body made kinematic) does not end its trigger
  // stays; an address reused by a new object gets a new one.
  uint64_t SerialOf(GameObject& o) {
    Serial& s = serials_[&o];
    if (s.serial == 0 || s.token.expired()) {
      s.serial = nextSerial_++;
      s.token = o.lifeToken();
    }
    return s.serial;
  }

  void AddMover(CharacterMover& m) {
    if (m.body) return;
    auto p = std::make_unique<Proxy>();
    p->world = this;
    p->object = &m.gameObject();
    p->serial = SerialOf(m.gameObject());
    p->kind = Kind::Mover;
    p->mover = &m;
    p->upright = true;
    auto co = std::make_unique<btCollisionObject>();
    co->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    co->setActivationState(DISABLE_DEACTIVATION);
    p->co = std::move(co);
    BuildMoverShape(*p);
    m.body = p.get();
    AddProxy(*p);
    movers_.push_back(std::move(p));
  }

  void RemoveMover(CharacterMover& m) {
    auto it = std::find_if(movers_.begin(), movers_.end(), [&](const auto& p) { return p->mover == &m; });
    if (it == movers_.end()) return;
    RemoveProxy(**it);
    movers_.erase(it);
    m.body = nullptr;
  }

  void Forget(Collider& c) {
    for (auto& [obj, list] : entries_)
      for (auto& p : list)
        for (auto*& x : p->colliders)
          if (x == &c) x = nullptr;
    c.body = nullptr;
  }

  void Moved(CharacterMover& m, Vec3 velocity, float dt);

  Vec3 BodyVelocity(const RigidBody& rb) const {
    auto* p = static_cast<Proxy*>(rb.body_);
    if (p && p->kind == Kind::Dynamic) return FromBt(btRigidBody::upcast(p->co.get())->getLinearVelocity());
    return rb.velocity_;
  }
  void SetBodyVelocity(RigidBody& rb, Vec3 v) {
    rb.velocity_ = v;
    auto* p = static_cast<Proxy*>(rb.body_);
    if (p && p->kind == Kind::Dynamic) {
      auto* body = btRigidBody::upcast(p->co.get());
      body->setLinearVelocity(ToBt(v));
      body->activate(true);
    }
  }

  void OnContact(btPersistentManifold* m) {
    if (!inStep_) return;
    Proxy* a = ProxyOf(m->getBody0());
    Proxy* b = ProxyOf(m->getBody1());
    if (!a || !b || a->world != this || b->world != this || a->trigger || b->trigger || a->object == b->object) return;
    Vec3 rel = Velocity(*a) - Velocity(*b);
    Vec3 point = (FromBt(m->getBody0()->getWorldTransform().getOrigin()) +
                  FromBt(m->getBody1()->getWorldTransform().getOrigin())) * 0.5f;
    if (m->getNumContacts() > 0) point = FromBt(m->getContactPoint(0).getPositionWorldOnA());
    contacts_.push_back({Ref<GameObject>(a->object), Ref<GameObject>(b->object), rel, point});
  }

  // ---- the frame ------------------------------------------------------------

  void Step(FramePhase phase, float dt) override {
    if (phase != FramePhase::Physics) return;
    Sync(true);
    if (dt > 0) {
      int n = std::max(1, static_cast<int>(std::ceil(dt / kMaxSubStep - 1e-4f)));
      float h = dt / static_cast<float>(n);
      inStep_ = true;
      for (int i = 0; i < n; ++i) world_.stepSimulation(h, 0, h);
      inStep_ = false;
      WriteBack();
    }
    world_.updateAabbs();
    world_.computeOverlappingPairs();
    UpdateTriggers();
    Deliver();
  }

  // ---- queries --------------------------------------------------------------

  void SyncTransforms() override { Sync(true); }

  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask) override {
    return Cast(origin, 0, direction, maxDistance, hit, layerMask);
  }

  bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                  uint32_t layerMask) override {
    if (!(radius > 0)) {
      hit = RaycastHit{};
      return false;
    }
    return Cast(origin, radius, direction, maxDistance, hit, layerMask);
  }

  int OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::vector<Collider*>& out,
                 uint32_t layerMask) override {
    out.clear();
    Vec3 he = Abs(halfExtents);
    if (!(he.x > 0) || !(he.y > 0) || !(he.z > 0)) return 0;
    SyncForQuery();
    btBoxShape box(ToBt(he));
    box.setMargin(0);
    btCollisionObject query;
    query.setCollisionShape(&box);
    btTransform tr(ToBt(rotation.Normalized()), ToBt(center));
    query.setWorldTransform(tr);
    btVector3 qmin, qmax;
    box.getAabb(tr, qmin, qmax);
    for (Proxy* p : all_) {
      if (!InMask(p, layerMask) || p->kind == Kind::Mover) continue;
      const btBroadphaseProxy* bp = p->co->getBroadphaseHandle();
      if (!bp || !AabbOverlap(qmin, qmax, bp->m_aabbMin, bp->m_aabbMax)) continue;
      OverlapCallback cb(p->co.get());
      world_.contactPairTest(&query, p->co.get(), cb);
      if (!cb.hit) continue;
      if (p->colliders.size() == 1) {
        if (p->colliders[0]) out.push_back(p->colliders[0]);
        continue;
      }
      for (size_t i = 0; i < p->colliders.size() && i < 64; ++i)
        if (((cb.parts >> i) & 1u) && p->colliders[i]) out.push_back(p->colliders[i]);
    }
    return static_cast<int>(out.size());
  }

 private:
  struct PairKey {
    uint64_t a, b;
    Ref<GameObject> oa, ob;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool Same(const PairKey& o) const { return a == o.a && b == o.b; }
  };
  struct TriggerEvent {
    bool enter;
    Ref<GameObject> a, b;
  };
  struct Contact {
    Ref<GameObject> a, b;
    Vec3 rel;
    Vec3 point;
  };

  Engine& engine() const { return scene().engine(); }

  // A ray (radius 0) or a sphere swept along it: the nearest volume met.
  bool Cast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask) {
    hit = RaycastHit{};
    float len = direction.Length();
    if (!(len > 1e-6f) || !(maxDistance > 0)) return false;
    Vec3 dir = direction / len;
    float dist = std::min(maxDistance, kMaxRay);
    SyncForQuery();
    NearestRay cb(ToBt(origin), ToBt(dir), dist, layerMask);
    cb.radius = radius;
    if (treeDirty_) {
      tree_.Build(all_);
      treeDirty_ = false;
    }
    tree_.Cast(cb);
    if (!cb.hit) return false;
    hit.object = cb.hit->object;
    hit.collider = ColliderOf(*cb.hit, cb.part);
    hit.normal = FromBt(cb.normal);
    hit.point = origin + dir * cb.best - hit.normal * radius;
    hit.distance = cb.best;
    return true;
  }

  void ReportOnce(bool& flag, const GameObject& obj, std::string_view field, std::string_view message) {
    if (flag) return;
    flag = true;
    engine().log().ConfigError(scene().file(), obj.traceName(), field, message);
  }

  // The collision shape of one collider, scaled by its object; nullptr (and
  // an error, once) when its size is not usable.
  btCollisionShape* MakeShape(Collider& c, Proxy& p) {
    GameObject& obj = c.gameObject();
    Vec3 s = Abs(obj.transform().lossyScale());
    std::unique_ptr<btCollisionShape> shape;
    if (auto* b = dynamic_cast<BoxCollider*>(&c)) {
      if (!(b->size.x > 0 && b->size.y > 0 && b->size.z > 0)) {
        ReportOnce(c.reported_, obj, "BoxCollider.size", "every side must be positive");
        return nullptr;
      }
      shape = std::make_unique<btBoxShape>(ToBt(Vec3::Scale(b->size, s) * 0.5f));
    } else if (auto* sp = dynamic_cast<SphereCollider*>(&c)) {
      if (!(sp->radius > 0)) {
        ReportOnce(c.reported_, obj, "SphereCollider.radius", "must be positive");
        return nullptr;
      }
      shape = std::make_unique<btSphereShape>(sp->radius * std::max(s.x, std::max(s.y, s.z)));
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
      if (!(cap->radius > 0) || !(cap->height > 0)) {
        ReportOnce(c.reported_, obj, cap->radius > 0 ? "CapsuleCollider.height" : "CapsuleCollider.radius",
                   "must be positive");
        return nullptr;
      }
      int axis = Clamp(cap->direction, 0, 2);
      float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
      float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
      float r = cap->radius * across;
      float cyl = std::max(0.0f, cap->height * along - 2 * r);
      if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (axis == 1) shape = std::make_unique<btCapsuleShape>(r, cyl);
      else shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
    } else if (auto* m = dynamic_cast<MeshCollider*>(&c)) {
      size_t nv = m->vertices.size();
      bool ok = !m->triangles.empty() && m->triangles.size() % 3 == 0;
      for (int i : m->triangles) ok = ok && i >= 0 && static_cast<size_t>(i) < nv;
      if (!ok) {
        ReportOnce(c.reported_, obj, "MeshCollider.triangles",
                   "needs at least one triangle: three indices each, all within the vertices");
        return nullptr;
      }
      auto mesh = std::make_unique<btTriangleMesh>();
      for (size_t i = 0; i + 2 < m->triangles.size(); i += 3) {
        mesh->addTriangle(ToBt(Vec3::Scale(m->vertices[m->triangles[i]], s)),
                          ToBt(Vec3::Scale(m->vertices[m->triangles[i + 1]], s)),
                          ToBt(Vec3::Scale(m->vertices[m->triangles[i + 2]], s)));
      }
      shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      p.meshes.push_back(std::move(mesh));
    } else {
      return nullptr;
    }
    p.shapes.push_back(std::move(shape));
    return p.shapes.back().get();
  }

  std::unique_ptr<Proxy> MakeBody(GameObject& obj, RigidBody& rb, const std::vector<Collider*>& solids) {
    auto p = std::make_unique<Proxy>();
    Vec3 s = obj.transform().lossyScale();
    std::vector<std::pair<btCollisionShape*, Collider*>> parts;
    bool hasMesh = false;
    for (Collider* c : solids) {
      if (btCollisionShape* sh = MakeShape(*c, *p)) {
        parts.emplace_back(sh, c);
        hasMesh = hasMesh || dynamic_cast<MeshCollider*>(c);
      }
    }
    if (parts.empty()) return nullptr;
    bool kinematic = rb.kinematic_;
    if (!kinematic && hasMesh) {
      ReportOnce(rb.reported_, obj, "RigidBody.isKinematic",
                 "a mesh collider cannot fall: the body stays kinematic");
      kinematic = true;
    }
    btCollisionShape* root = nullptr;
    if (parts.size() == 1) {
      root = parts[0].first;
      p->offset = Vec3::Scale(parts[0].second->center, s);
    } else {
      auto compound = std::make_unique<btCompoundShape>();
      for (auto& [sh, c] : parts)
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(Vec3::Scale(c->center, s))), sh);
      root = compound.get();
      p->shapes.push_back(std::move(compound));
    }
    for (auto& part : parts) p->colliders.push_back(part.second);
    float mass = rb.mass;
    if (!kinematic && !(mass > 0)) {
      ReportOnce(rb.reported_, obj, "RigidBody.mass", "must be positive: using 1");
      mass = 1;
    }
    btVector3 inertia(0, 0, 0);
    if (!kinematic) root->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0 : mass, nullptr, root, inertia);
    auto body = std::make_unique<btRigidBody>(info);
    if (kinematic) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
    } else {
      body->setLinearVelocity(ToBt(rb.velocity_));
      if (!rb.useGravity) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    }
    p->kind = kinematic ? Kind::Kinematic : Kind::Dynamic;
    p->rigid = &rb;
    p->mobile = kinematic;
    p->co = std::move(body);
    rb.body_ = p.get();
    return p;
  }

  void BuildMoverShape(Proxy& p) {
    CharacterMover& m = *p.mover;
    float r = std::max(m.radius, 0.01f);
    float h = std::max(m.height, 2 * r);
    p.shapes.clear();
    p.shapes.push_back(std::make_unique<btCapsuleShape>(r, h - 2 * r));
    p.co->setCollisionShape(p.shapes.back().get());
    p.builtHeight = m.height;
    p.builtRadius = m.radius;
    p.offset = m.center;
  }

  void AddProxy(Proxy& p) {
    p.co->setUserPointer(&p);
    PlaceProxy(p, true);
    switch (p.kind) {
      case Kind::Static: world_.addCollisionObject(p.co.get(), kGStatic, kMaskStatic); break;
      case Kind::Trigger:
        world_.addCollisionObject(p.co.get(), p.onBody ? kGBodyTrigger : kGTrigger,
                                  p.onBody ? kMaskBodyTrigger : kMaskTrigger);
        break;
      case Kind::Dynamic:
        world_.addRigidBody(btRigidBody::upcast(p.co.get()), kGDynamic, kMaskDynamic);
        if (p.rigid && !p.rigid->useGravity) btRigidBody::upcast(p.co.get())->setGravity(btVector3(0, 0, 0));
        break;
      case Kind::Kinematic: world_.addRigidBody(btRigidBody::upcast(p.co.get()), kGKinematic, kMaskKinematic); break;
      case Kind::Mover: world_.addCollisionObject(p.co.get(), kGMover, kMaskMover); break;
    }
    for (Collider* c : p.colliders)
      if (c) c->body = &p;
    all_.push_back(&p);
    if (p.mobile || p.kind == Kind::Mover) mobile_.push_back(&p);
    treeDirty_ = true;
  }

  void RemoveProxy(Proxy& p) {
    if (auto* body = btRigidBody::upcast(p.co.get())) {
      // Only a dynamic body keeps its speed across a rebuild. Bullet derives a
      // kinematic body's velocity from how far its object jumped since the last
      // step (the first placement from the origin, a teleport), which would
      // fling it away the moment it is made dynamic.
      if (p.rigid) p.rigid->velocity_ = p.kind == Kind::Dynamic ? FromBt(body->getLinearVelocity()) : Vec3{};
      world_.removeRigidBody(body);
    } else {
      world_.removeCollisionObject(p.co.get());
    }
    for (Collider* c : p.colliders)
      if (c && c->body == &p) c->body = nullptr;
    if (p.rigid && p.rigid->body_ == &p) p.rigid->body_ = nullptr;
    all_.erase(std::remove(all_.begin(), all_.end(), &p), all_.end());
    mobile_.erase(std::remove(mobile_.begin(), mobile_.end(), &p), mobile_.end());
    treeDirty_ = true;
  }

  void Forget(Proxy& p) {
    for (Collider* c : p.colliders)
      if (c && c->body == &p) c->body = nullptr;
    if (p.rigid && p.rigid->body_ == &p) p.rigid->body_ = nullptr;
    if (p.mover && p.mover->body == &p) p.mover->body = nullptr;
  }

  // Puts the Bullet object where its object is. Returns true when it moved.
  bool PlaceProxy(Proxy& p, bool force) {
    Transform& t = p.object->transform();
    Vec3 pos = t.position();
    Quat rot = p.upright ? Quat::Identity() : t.rotation();
    if (p.kind == Kind::Mover) p.offset = p.mover->center;  // crouching moves it
    if (!force && pos == p.lastPos && rot == p.lastRot && p.offset == p.lastOffset) return false;
    p.lastPos = pos;
    p.lastRot = rot;
    p.lastOffset = p.offset;
    Vec3 origin = pos + (p.upright ? t.rotation() : rot) * p.offset;
    btTransform tr(ToBt(rot), ToBt(origin));
    p.co->setWorldTransform(tr);
    if (p.kind == Kind::Dynamic) {
      auto* body = btRigidBody::upcast(p.co.get());
      body->setInterpolationWorldTransform(tr);
      body->activate(true);
    } else if (p.kind != Kind::Kinematic) {
      p.co->setInterpolationWorldTransform(tr);
    }
    return true;
  }

  void Sync(bool all) {
    lastSyncFrame_ = engine().time().frameCount();
    auto& list = all ? all_ : mobile_;
    for (size_t i = 0; i < list.size(); ++i) {
      Proxy* p = list[i];
      if (p->kind == Kind::Mover && (p->builtHeight != p->mover->height || p->builtRadius != p->mover->radius))
        RebuildMoverShape(*p);
      if (!PlaceProxy(*p, false)) continue;
      if (p->co->getBroadphaseHandle()) world_.updateSingleAabb(p->co.get());
      if (!p->mobile && p->kind != Kind::Dynamic) {
        p->mobile = true;
        treeDirty_ = true;
        if (all) mobile_.push_back(p);
      }
    }
  }

  void SyncForQuery() {
    if (engine().time().frameCount() != lastSyncFrame_) Sync(true);
    else Sync(false);
  }

  void RebuildMoverShape(Proxy& p) {
    world_.removeCollisionObject(p.co.get());
    BuildMoverShape(p);
    world_.addCollisionObject(p.co.get(), kGMover, kMaskMover);
    PlaceProxy(p, true);
  }

  // Dynamic bodies move their objects.
  void WriteBack() {
    for (Proxy* p : all_) {
      if (p->kind != Kind::Dynamic) continue;
      const btTransform& tr = p->co->getWorldTransform();
      Quat rot = FromBt(tr.getRotation()).Normalized();
      Vec3 pos = FromBt(tr.getOrigin()) - rot * p->offset;
      Transform& t = p->object->transform();
      t.SetPosition(pos);
      t.SetRotation(rot);
      p->lastPos = t.position();
      p->lastRot = t.rotation();
      if (p->rigid) p->rigid->velocity_ = FromBt(btRigidBody::upcast(p->co.get())->getLinearVelocity());
    }
  }

  // Trigger pairs: broadphase candidates confirmed by an exact contact test,
  // so enter and leave come in the step the volumes start or stop touching.
  void UpdateTriggers() {
    pairs_.clear();
    btBroadphasePairArray& arr = world_.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < arr.size(); ++i) {
      auto* c0 = static_cast<btCollisionObject*>(arr[i].m_pProxy0->m_clientObject);
      auto* c1 = static_cast<btCollisionObject*>(arr[i].m_pProxy1->m_clientObject);
      Proxy* a = ProxyOf(c0);
      Proxy* b = ProxyOf(c1);
      if (!a || !b || a->object == b->object) continue;
      if (!(a->trigger || b->trigger) || !(a->IsBody() || b->IsBody())) continue;
      OverlapCallback cb(c1);
      world_.contactPairTest(c0, c1, cb);
      if (!cb.hit) continue;
      if (a->serial > b->serial) std::swap(a, b);
      pairs_.push_back({a->serial, b->serial, Ref<GameObject>(a->object), Ref<GameObject>(b->object)});
    }
    std::sort(pairs_.begin(), pairs_.end());
    pairs_.erase(std::unique(pairs_.begin(), pairs_.end(), [](const PairKey& x, const PairKey& y) { return x.Same(y); }),
                 pairs_.end());
    size_t i = 0, j = 0;
    while (i < lastPairs_.size() || j < pairs_.size()) {
      if (j == pairs_.size() || (i < lastPairs_.size() && lastPairs_[i] < pairs_[j])) {
        triggerEvents_.push_back({false, lastPairs_[i].oa, lastPairs_[i].ob});
        ++i;
      } else if (i == lastPairs_.size() || pairs_[j] < lastPairs_[i]) {
        triggerEvents_.push_back({true, pairs_[j].oa, pairs_[j].ob});
        ++j;
      } else {
        ++i;
        ++j;
      }
    }
    std::swap(pairs_, lastPairs_);
  }

  static void Send(GameObject* self, GameObject* other, bool enter) {
    for (size_t i = 0; i < self->components().size(); ++i) {
      if (!self->alive() || !other->alive()) return;
      Component* c = self->components()[i].get();
      if (!c->isActiveAndEnabled()) continue;
      if (enter) c->OnTriggerEnter(*other);
      else c->OnTriggerExit(*other);
    }
  }
  static void SendContact(GameObject* self, const Collision& col) {
    for (size_t i = 0; i < self->components().size(); ++i) {
      if (!self->alive() || !col.other->alive()) return;
      Component* c = self->components()[i].get();
      if (c->isActiveAndEnabled()) c->OnCollisionEnter(col);
    }
  }

  void Deliver() {
    // Leaves first, then enters, in a stable order; then contacts.
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i < triggerEvents_.size(); ++i) {
        const TriggerEvent& e = triggerEvents_[i];
        if (e.enter != (pass == 1)) continue;
        GameObject* a = e.a.get();
        GameObject* b = e.b.get();
        if (!a || !b) continue;
        Send(a, b, e.enter);
        if (e.b.get() && e.a.get()) Send(b, a, e.enter);
      }
    }
    triggerEvents_.clear();
    for (size_t i = 0; i < contacts_.size(); ++i) {
      Contact c = contacts_[i];
      GameObject* a = c.a.get();
      GameObject* b = c.b.get();
      if (!a || !b) continue;
      Collision ca{b, c.rel.Length(), c.rel, c.point};
      SendContact(a, ca);
      if (!c.a.get() || !c.b.get()) continue;
      Collision cb{a, c.rel.Length(), -c.rel, c.point};
      SendContact(b, cb);
    }
    contacts_.clear();
  }

  Vec3 Velocity(const Proxy& p) const {
    if (p.kind == Kind::Mover) return p.mover->velocity_;
    if (auto* body = btRigidBody::upcast(p.co.get())) return FromBt(body->getLinearVelocity());
    return {};
  }

  static Collider* ColliderOf(const Proxy& p, int part) {
    if (p.colliders.empty()) return nullptr;
    if (p.colliders.size() == 1) return p.colliders[0];
    return part >= 0 && static_cast<size_t>(part) < p.colliders.size() ? p.colliders[part] : p.colliders[0];
  }

  // ---- the character mover ----------------------------------------------------

  // Fraction of `delta` the capsule can sweep from `from` (1 when free).
  float MoverSweepTest(Proxy& p, const btVector3& from, const btVector3& delta, btVector3& normal) {
    btVector3 point;
    return MoverSweepTest(p, from, delta, normal, point);
  }
  // The mover's capsule swept along `delta`: upright boxes and spheres in
  // closed form (a capsule against a box is a point against the box grown by
  // the capsule's segment and radius), anything else through Bullet.
  float MoverSweepTest(Proxy& p, const btVector3& from, const btVector3& delta, btVector3& normal,
                       btVector3& point) {
    float len = delta.length();
    if (len < 1e-6f) return 1;
    auto* cap = static_cast<btCapsuleShape*>(p.co->getCollisionShape());
    const float r = cap->getRadius(), hs = cap->getHalfHeight();
    const btVector3 dir = delta / len;
    btVector3 smin, smax, emin, emax;
    cap->getAabb(btTransform(btQuaternion::getIdentity(), from), smin, smax);
    cap->getAabb(btTransform(btQuaternion::getIdentity(), from + delta), emin, emax);
    smin.setMin(emin);
    smax.setMax(emax);
    float best = len;
    bool any = false;
    for (Proxy* o : candidates_) {
      const btBroadphaseProxy* bp = o->co->getBroadphaseHandle();
      if (!AabbOverlap(smin, smax, bp->m_aabbMin, bp->m_aabbMax)) continue;
      const btTransform& tr = o->co->getWorldTransform();
      const btCollisionShape* shape = o->co->getCollisionShape();
      int type = shape->getShapeType();
      float t = 0;
      btVector3 n(0, 1, 0), q(0, 0, 0);
      bool hitIt = false;
      if (type == BOX_SHAPE_PROXYTYPE && tr.getBasis()[1][1] > 0.99999f) {
        btVector3 lo = tr.invXform(from);
        btVector3 ld = tr.getBasis().transpose() * dir;
        btVector3 e = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        btVector3 grown = e + btVector3(0, hs, 0);
        btVector3 ln(0, 1, 0);
        if (RayRoundedBox(lo, ld, grown, r, best, t, ln)) {
          hitIt = true;
          btVector3 c = lo + ld * t - ln * r;
          for (int i = 0; i < 3; ++i) c[i] = Clamp(c[i], -grown[i], grown[i]);
          c.setY(Clamp(c.y(), -e.y(), e.y()));
          n = tr.getBasis() * ln;
          q = tr * c;
        }
      } else if (type == SPHERE_SHAPE_PROXYTYPE) {
        float R = static_cast<const btSphereShape*>(shape)->getRadius();
        btVector3 lo = from - tr.getOrigin();
        btVector3 ln(0, 1, 0);
        if (RayCapsule(lo, dir, 1, hs, r + R, best, t, ln)) {
          hitIt = true;
          n = ln;
          q = tr.getOrigin() + n * R;
        }
      } else {
        btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), from + dir * best);
        MoverSweep cb(a.getOrigin(), b.getOrigin(), p.co.get());
        btCollisionWorld::objectQuerySingle(cap, a, b, o->co.get(), shape, tr, cb, 0);
        if (cb.hasHit()) {
          hitIt = true;
          t = cb.m_closestHitFraction * best;
          n = cb.m_hitNormalWorld.normalized();
          q = cb.m_hitPointWorld;
        }
      }
      if (hitIt && t <= best && n.dot(dir) < -1e-4f) {
        best = t;
        normal = n;
        point = q;
        any = true;
      }
    }
    return any ? best / len : 1.0f;
  }

  btVector3 SlideMove(Proxy& p, btVector3 pos, btVector3 delta, float cosSlope, int iterations) {
    for (int it = 0; it < iterations; ++it) {
      float len = delta.length();
      if (len < 1e-5f) break;
      btVector3 n;
      float f = MoverSweepTest(p, pos, delta, n);
      if (f >= 1) {
        pos += delta;
        break;
      }
      btVector3 dir = delta / len;
      float travel = std::max(0.0f, f * len - kSkin);
      pos += dir * travel;
      btVector3 rest = delta - dir * travel;
      btVector3 nn = n;
      if (n.y() < cosSlope) {
        nn.setY(0);
        if (nn.length2() < 1e-8f) break;
        nn.normalize();
      }
      delta = rest - nn * rest.dot(nn);
    }
    return pos;
  }

  // The solid volumes a move can touch, gathered once for all its sweeps.
  void GatherCandidates(Proxy& p, const btVector3& at, float reach) {
    candidates_.clear();
    btVector3 mn, mx;
    p.co->getCollisionShape()->getAabb(btTransform(btQuaternion::getIdentity(), at), mn, mx);
    btVector3 grow(reach, reach, reach);
    mn -= grow;
    mx += grow;
    for (Proxy* o : all_) {
      // Its own object's colliders (a capsule beside the mover) never block it.
      if (o == &p || o->trigger || o->object == p.object) continue;
      const btBroadphaseProxy* bp = o->co->getBroadphaseHandle();
      if (bp && AabbOverlap(mn, mx, bp->m_aabbMin, bp->m_aabbMax)) candidates_.push_back(o);
    }
  }

  btVector3 Depenetrate(Proxy& p, btVector3 pos) {
    for (int it = 0; it < 3; ++it) {
      btTransform tr(btQuaternion::getIdentity(), pos);
      p.co->setWorldTransform(tr);
      btVector3 mn, mx;
      p.co->getCollisionShape()->getAabb(tr, mn, mx);
      // Surfaces the mover rests against sit a skin away: leave them out.
      btVector3 shrink(kSkin * 0.5f, kSkin * 0.5f, kSkin * 0.5f);
      mn += shrink;
      mx -= shrink;
      PenetrationCallback cb(p.co.get());
      for (Proxy* o : candidates_) {
        const btBroadphaseProxy* bp = o->co->getBroadphaseHandle();
        if (!AabbOverlap(mn, mx, bp->m_aabbMin, bp->m_aabbMax)) continue;
        world_.contactPairTest(p.co.get(), o->co.get(), cb);
      }
      if (cb.depth >= -1e-4f) break;
      pos += cb.normal * (-cb.depth + 1e-3f);
    }
    return pos;
  }

  friend class CharacterMover;

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::unordered_map<GameObject*, std::vector<std::unique_ptr<Proxy>>> entries_;
  std::vector<std::unique_ptr<Proxy>> movers_;
  std::vector<Proxy*> all_;
  std::vector<Proxy*> mobile_;
  std::vector<Proxy*> candidates_;  // of the mover's current move
  RayTree tree_;
  bool treeDirty_ = true;
  struct Serial {
    uint64_t serial = 0;
    std::weak_ptr<char> token;
  };
  std::unordered_map<GameObject*, Serial> serials_;
  std::vector<PairKey> pairs_, lastPairs_;
  std::vector<TriggerEvent> triggerEvents_;
  std::vector<Contact> contacts_;
  uint64_t nextSerial_ = 1;
  uint64_t lastSyncFrame_ = ~uint64_t{0};
  bool inStep_ = false;
};

namespace {

void ContactStarted(btPersistentManifold* const& manifold) {
  Proxy* a = ProxyOf(manifold->getBody0());
  if (a && a->world) a->world->OnContact(manifold);
}

PhysicsWorld* WorldOf(const Component& c) { return c.scene().GetSystem<PhysicsWorld>(); }

const bool kPhysicsRegistered =
    RegisterSceneSystem([](Scene& s) -> std::unique_ptr<SceneSystem> { return std::make_unique<PhysicsWorld>(s); });

}  // namespace

void PhysicsWorld::Moved(CharacterMover& m, Vec3 velocity, float dt) {
  auto* pp = static_cast<Proxy*>(m.body);
  if (!pp || !(dt > 0)) return;
  Proxy& p = *pp;
  if (!(m.radius > 0) || !(m.height > 0)) {
    ReportOnce(m.reported_, m.gameObject(), "CharacterMover.height", "height and radius must be positive");
    return;
  }
  if (p.builtHeight != m.height || p.builtRadius != m.radius) RebuildMoverShape(p);
  Transform& t = m.transform();
  Vec3 offset = t.rotation() * m.center;
  btVector3 start = ToBt(t.position() + offset);
  float cosSlope = std::cos(Clamp(m.slopeLimit, 0.0f, 89.0f) * kDeg2Rad);
  bool wasGrounded = m.grounded_;

  if (wasGrounded) m.fallSpeed_ = 0;
  m.fallSpeed_ += m.gravity * dt;
  float fall = m.fallSpeed_ * dt;

  btVector3 across(velocity.x * dt, 0, velocity.z * dt);
  GatherCandidates(p, start, across.length() + 2 * std::max(0.0f, m.stepOffset) + fall + 0.1f);
  btVector3 pos = Depenetrate(p, start);
  const float feet = start.y() - std::max(m.height, 2 * m.radius) * 0.5f;
  const float snap = wasGrounded ? std::max(0.0f, m.stepOffset) : 0.0f;

  // Down to the ground from `at`, `up` above where it walked. Reaches a skin
  // further: the ground the mover hovers over must be found even when this
  // frame's fall is shorter than the gap.
  auto land = [&](btVector3 at, float up, bool& grounded) {
    grounded = false;
    // The sweep starts a skin higher: a sweep that begins touching the ground
    // (a mover placed on the floor, at a respawn) would not see it.
    btVector3 from = at + btVector3(0, kSkin, 0);
    float down = up + fall + snap + 2 * kSkin;
    btVector3 n, point;
    float f = MoverSweepTest(p, from, btVector3(0, -down, 0), n, point);
    if (f >= 1) {
      // Nothing below within reach: walked off a ledge, or falling.
      at.setY(at.y() - (up + fall));
      return at;
    }
    float travel = std::max(0.0f, f * down - kSkin);
    at.setY(from.y() - travel);
    // The rounded bottom meets the edge of a step at a steep angle: it stands
    // on it when the edge is within the step height of where it walked.
    bool stepEdge = wasGrounded && n.y() > 0 && point.y() <= feet + m.stepOffset + 1e-3f;
    if (n.y() >= cosSlope - 1e-3f || stepEdge) {
      grounded = true;
      return at;
    }
    // Too steep to stand on: slide down along it.
    btVector3 rest(0, -(down - travel), 0);
    return SlideMove(p, at, rest - n * rest.dot(n), cosSlope, 2);
  };

  // Across with sliding, then down to the ground. Only a blocked move tries
  // the step (up, across, down; kept only when it ends on ground): free
  // walking costs two sweeps.
  bool grounded = false;
  btVector3 n;
  bool done = false;
  if (across.length2() > 1e-12f && MoverSweepTest(p, pos, across, n) < 1) {
    if (wasGrounded && m.stepOffset > 0) {
      float f = MoverSweepTest(p, pos, btVector3(0, m.stepOffset, 0), n);
      float up = std::max(0.0f, f * m.stepOffset - (f < 1 ? kSkin : 0.0f));
      btVector3 raised = SlideMove(p, pos + btVector3(0, up, 0), across, cosSlope, 4);
      btVector3 stepped = land(raised, up, grounded);
      if (grounded) {
        pos = stepped;
        done = true;
      }
    }
    if (!done) pos = land(SlideMove(p, pos, across, cosSlope, 4), 0, grounded);
  } else {
    pos = land(pos + across, 0, grounded);
  }
  m.grounded_ = grounded;
  if (grounded) m.fallSpeed_ = 0;

  Vec3 end = FromBt(pos);
  m.velocity_ = (end - FromBt(start)) / dt;
  t.SetPosition(end - offset);
  PlaceProxy(p, true);
  world_.updateSingleAabb(p.co.get());
}

// ---- components ---------------------------------------------------------------

Physics& PhysicsOf(Scene& scene) { return *scene.GetSystem<PhysicsWorld>(); }

Collider::~Collider() {
  if (body) static_cast<Proxy*>(body)->world->Forget(*this);
}

void Collider::OnEnable() {
  inWorld_ = true;
  if (auto* w = WorldOf(*this)) w->Rebuild(gameObject());
}

void Collider::OnDisable() {
  inWorld_ = false;
  if (auto* w = WorldOf(*this)) w->Rebuild(gameObject());
}

void Collider::OnDestroy() {
  if (!inWorld_ && !body) return;
  inWorld_ = false;
  if (auto* w = WorldOf(*this)) w->Rebuild(gameObject());
}

void Collider::Refresh() {
  reported_ = false;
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

void RigidBody::Reflect(TypeBuilder<RigidBody>& t) {
  t.field("mass", &RigidBody::mass)
      .field("useGravity", &RigidBody::useGravity)
      .property("isKinematic", &RigidBody::isKinematic, &RigidBody::SetKinematic)
      .property("velocity", &RigidBody::velocity, &RigidBody::SetVelocity);
}

void RigidBody::SetKinematic(bool k) {
  if (k == kinematic_) return;
  kinematic_ = k;
  if (!inWorld_) return;
  if (auto* w = WorldOf(*this)) w->Rebuild(gameObject());
}

Vec3 RigidBody::velocity() const {
  if (body_) return static_cast<Proxy*>(body_)->world->BodyVelocity(*this);
  return velocity_;
}

void RigidBody::SetVelocity(Vec3 v) {
  if (body_) static_cast<Proxy*>(body_)->world->SetBodyVelocity(*this, v);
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
