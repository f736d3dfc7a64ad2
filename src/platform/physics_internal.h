// The physics world of a scene, on Bullet (float build): what its rooms
// share. physics_world.cpp holds the world and its proxies (and the
// queries), physics_raytree.cpp the ray tree, physics_mover.cpp the
// character mover, physics_events.cpp the trigger and contact events, and
// physics.cpp the components.
//
// Every object with live colliders has one or more Bullet objects ("proxies"):
// the solid colliders of an object with a RigidBody form one body (a compound
// when there are several); every other collider is a proxy of its own, static
// or a trigger. A CharacterMover is a kinematic capsule proxy. Proxies are
// rebuilt whenever a collider or body of their object is switched on or off.
//
// Proxies follow their objects' transforms by the transforms' change stamps:
// bodies, movers and volumes seen moving once (doors, agents) are looked at
// at every sync (the physics step and each query) and placed again only
// when their transforms changed; the level's fixed volumes are not looked
// at at all until a transform they hang from (watched) changes. Bullet's
// step runs only while a dynamic body is awake or something moving touches
// one; trigger pairs come from the broadphase and are decided here in
// closed form for boxes, spheres and capsules.
#pragma once

#include <btBulletDynamicsCommon.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/block_pool.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace eng {

namespace physics_detail {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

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

// The world's range (physics.h): what lies beyond it never reaches Bullet,
// whose trees break on infinite or enormous boxes.
inline bool InWorld(float v) { return std::fabs(v) <= kWorldLimit; }  // false for NaN too
inline bool InWorld(Vec3 v) { return InWorld(v.x) && InWorld(v.y) && InWorld(v.z); }
inline bool Finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
inline bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// A positive size that, scaled, stays within the range.
inline bool Extent(float v, float scale) { return v > 0 && v * scale <= kWorldLimit; }
inline bool SpeedOk(Vec3 v) { return Finite(v) && v.Length() <= kSpeedLimit; }

// The fields a component reports once each.
enum Field : uint32_t {
  kFSize = 1,
  kFCenter = 2,
  kFPosition = 4,
  kFRotation = 8,
  kFScale = 16,
  kFMass = 32,
  kFVelocity = 64,
  kFKinematic = 128,
};

constexpr const char* kOutOfRange = "out of the world's range (finite, at most 10 km): the volume is left out";
constexpr const char* kLeftRange =
    "left the world's range (finite, at most 10 km) at run time: its volume stays where it was";

}  // namespace physics_detail

using namespace physics_detail;

class PhysicsWorld;

// A volume's lists come from the block pool (block_pool.h): switching an
// object off and on in a frame rebuilds its volumes without heap allocations.
template <class T>
using PoolList = std::vector<T, PoolAllocator<T>>;
using ColliderList = PoolList<Collider*>;

struct PhysicsBody {
  ENG_POOLED_OBJECTS
  PhysicsWorld* world = nullptr;
  GameObject* object = nullptr;
  uint64_t serial = 0;  // the object's serial, for a stable event order
  int slot = -1;        // its place in the world's list of proxies
  Kind kind = Kind::Static;
  bool trigger = false;
  bool onBody = false;  // a trigger on the object of a RigidBody
  bool mobile = false;  // followed at every sync: bodies, movers, and volumes seen moving
  bool upright = false; // ignores the object's rotation (the mover)
  ColliderList colliders;  // by compound child index
  RigidBody* rigid = nullptr;
  CharacterMover* mover = nullptr;
  PoolList<std::unique_ptr<btCollisionShape>> shapes;
  PoolList<std::unique_ptr<btTriangleMesh>> meshes;
  std::unique_ptr<btCollisionObject> co;
  Vec3 offset;  // of the Bullet origin from the object's, in its axes
  Vec3 lastPos;
  Quat lastRot;
  Vec3 lastOffset;
  float builtHeight = 0, builtRadius = 0;  // the mover's capsule
  uint32_t reported = 0;  // a transform out of range, logged once
  uint64_t placed = 0;    // the transform clock when it was last placed
  bool IsBody() const { return kind == Kind::Dynamic || kind == Kind::Kinematic || kind == Kind::Mover || onBody; }
};
using Proxy = PhysicsBody;  // the world's name for it

namespace physics_detail {

inline Proxy* ProxyOf(const btCollisionObject* co) { return co ? static_cast<Proxy*>(co->getUserPointer()) : nullptr; }

// Bullet's world, told which objects can move: the boxes it brings up to
// date before finding pairs are theirs only, not every fixed volume's.
struct DynamicsWorld : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  const std::vector<Proxy*>* moving = nullptr;
  void updateAabbs() override {
    for (Proxy* p : *moving)
      if (p->co->isActive() && p->co->getBroadphaseHandle()) updateSingleAabb(p->co.get());
  }
};

inline bool InMask(const Proxy* p, uint32_t mask) { return p && ((mask >> p->object->layer()) & 1u); }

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

inline bool AabbOverlap(const btVector3& amin, const btVector3& amax, const btVector3& bmin, const btVector3& bmax) {
  return amin.x() <= bmax.x() && amax.x() >= bmin.x() && amin.y() <= bmax.y() && amax.y() >= bmin.y() &&
         amin.z() <= bmax.z() && amax.z() >= bmin.z();
}


// Ray against a box, sphere or capsule in closed form (the common shapes of a
// level), in the shape's local frame. A ray starting inside a volume does not
// hit it. Returns the distance along `dir` (unit) and the world normal.
inline bool RayBox(const btVector3& lo, const btVector3& ld, const btVector3& h, float maxT, float& t, btVector3& ln) {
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

inline bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float maxT, float& t) {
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
inline bool RayCapsule(const btVector3& lo, const btVector3& ld, int axis, float hh, float r, float maxT, float& t,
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
inline bool RayRoundedBox(const btVector3& lo, const btVector3& ld, const btVector3& e, float r, float maxT, float& t,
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

// What a ray test needs of one volume, copied out of Bullet: the static
// volumes in the ray tree keep theirs from the build (they do not move while
// they are in it); the others get theirs made at every query.
// What a miss reads comes first, in the first two cache lines.
struct alignas(64) RayShape {
  btMatrix3x3 inv;    // the basis transposed (world to local)
  btVector3 origin;   // the volume's world position
  btVector3 ext;      // a box's half extents, margin included
  float size = 0;     // a sphere's or capsule's radius
  float half = 0;     // a capsule's half height
  int type = 0;       // Bullet's shape type
  int axis = 1;       // a capsule's axis
  Proxy* proxy = nullptr;
  btVector3 mn, mx;   // the broadphase box
  btTransform tr;     // the volume's world transform

  void From(Proxy* p) {
    proxy = p;
    const btCollisionObject* co = p->co.get();
    tr = co->getWorldTransform();
    inv = tr.getBasis().transpose();
    origin = tr.getOrigin();
    const btBroadphaseProxy* bp = co->getBroadphaseHandle();
    mn = bp->m_aabbMin;
    mx = bp->m_aabbMax;
    const btCollisionShape* shape = co->getCollisionShape();
    type = shape->getShapeType();
    if (type == BOX_SHAPE_PROXYTYPE) {
      ext = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    } else if (type == CAPSULE_SHAPE_PROXYTYPE) {
      auto* cap = static_cast<const btCapsuleShape*>(shape);
      axis = cap->getUpAxis();
      half = cap->getHalfHeight();
      size = cap->getRadius();
    } else if (type == SPHERE_SHAPE_PROXYTYPE) {
      size = static_cast<const btSphereShape*>(shape)->getRadius();
    }
  }
};

// The nearest hit along a ray.
struct NearestRay {
  NearestRay(const btVector3& o, const btVector3& d, float len, uint32_t m) : from(o), dir(d), mask(m), best(len) {
    for (int i = 0; i < 3; ++i) inv[i] = d[i] == 0 ? BT_LARGE_FLOAT : 1.0f / d[i];
  }
  // A volume that can move: its shape as it is now.
  void Test(Proxy* p) {
    if (!InMask(p, mask)) return;
    scratch.From(p);
    Test(scratch);
  }
  // With a radius, a sphere sweeps along the ray: the shapes grow by it. A
  // sphere that starts overlapping a volume does not hit it.
  void Test(const RayShape& s) {
    Proxy* p = s.proxy;
    const btTransform& tr = s.tr;
    float t = 0;
    btVector3 ln(0, 1, 0);
    bool hitIt = false;
    int type = s.type;
    int hitPart = part;
    if (type == BOX_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE) {
      btVector3 lo = s.inv * (from - s.origin);
      btVector3 ld = s.inv * dir;
      if (type == BOX_SHAPE_PROXYTYPE)
        hitIt = radius > 0 ? RayRoundedBox(lo, ld, s.ext, radius, best, t, ln) : RayBox(lo, ld, s.ext, best, t, ln);
      else
        hitIt = RayCapsule(lo, ld, s.axis, s.half, s.size + radius, best, t, ln);
      if (hitIt) ln = tr.getBasis() * ln;
      hitPart = 0;
    } else if (type == SPHERE_SHAPE_PROXYTYPE) {
      float r = s.size + radius;
      hitIt = RaySphere(from, dir, s.origin, r, best, t);
      if (hitIt) ln = (from + dir * t - s.origin) / r;
      hitPart = 0;
    } else {
      // Meshes and compounds: Bullet's own test, against this object only.
      if (!InMask(p, mask)) return;
      btCollisionObject* co = p->co.get();
      const btCollisionShape* shape = co->getCollisionShape();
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
      hitPart = part;
    }
    // The layer last: a miss need not look at the object.
    if (hitIt && t <= best && InMask(p, mask)) {
      best = t;
      hit = p;
      normal = ln;
      part = hitPart;
    }
  }
  // Whether the ray meets a box before the nearest hit so far (and where).
  bool Crosses(const float* mn, const float* mx) const {
    float t;
    return Crosses(mn, mx, t);
  }
  // The same arithmetic on all three axes at once where SSE is there.
  // `mn` and `mx` point at three floats with at least one more readable
  // float after each (its value does not matter).
  bool Crosses(const float* mn, const float* mx, float& t0) const {
#if defined(__SSE__)
    // The fourth lane repeats the third, so it changes no minimum or maximum.
    __m128 lo = _mm_loadu_ps(mn), hi = _mm_loadu_ps(mx);
    lo = _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(2, 2, 1, 0));
    hi = _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(2, 2, 1, 0));
    __m128 ta = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(lo, r4), from4), inv4);
    __m128 tb = _mm_mul_ps(_mm_sub_ps(_mm_add_ps(hi, r4), from4), inv4);
    __m128 n = _mm_min_ps(ta, tb), f = _mm_max_ps(ta, tb);
    n = _mm_max_ps(n, _mm_shuffle_ps(n, n, _MM_SHUFFLE(1, 0, 3, 2)));
    n = _mm_max_ps(n, _mm_shuffle_ps(n, n, _MM_SHUFFLE(2, 3, 0, 1)));
    f = _mm_min_ps(f, _mm_shuffle_ps(f, f, _MM_SHUFFLE(1, 0, 3, 2)));
    f = _mm_min_ps(f, _mm_shuffle_ps(f, f, _MM_SHUFFLE(2, 3, 0, 1)));
    t0 = std::max(0.0f, _mm_cvtss_f32(n));
    return t0 <= std::min(best, _mm_cvtss_f32(f));
#else
    t0 = 0;
    float t1 = best;
    for (int i = 0; i < 3; ++i) {
      float ta = (mn[i] - radius - from[i]) * inv[i];
      float tb = (mx[i] + radius - from[i]) * inv[i];
      t0 = std::max(t0, std::min(ta, tb));
      t1 = std::min(t1, std::max(ta, tb));
      if (t0 > t1) return false;
    }
    return true;
#endif
  }
  // After setting `radius`.
  void Ready() {
#if defined(__SSE__)
    from4 = _mm_setr_ps(from[0], from[1], from[2], from[2]);
    inv4 = _mm_setr_ps(inv[0], inv[1], inv[2], inv[2]);
    r4 = _mm_set1_ps(radius);
#endif
  }
#if defined(__SSE__)
  __m128 from4, inv4, r4;
#endif
  btVector3 from, dir;
  float inv[3];
  uint32_t mask;
  float best;
  float radius = 0;
  Proxy* hit = nullptr;
  btVector3 normal{0, 1, 0};
  int part = 0;
  RayShape scratch;
};

void ContactStarted(btPersistentManifold* const& manifold);

// Bullet's narrow phase runs only where a dynamic body meets a solid volume:
// trigger pairs are decided by the world itself, and fixed or driven
// volumes do not push each other.
struct Dispatcher : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->hasContactResponse() || !b->hasContactResponse()) return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    // A fixed volume seen moving is kept awake for the broadphase's sake:
    // against a sleeping body it counts as asleep, as it did before.
    // (A kinematic body carries Bullet's static flag too.)
    auto awake = [](const btCollisionObject* o) {
      return o->isActive() && (o->isKinematicObject() || !o->isStaticObject());
    };
    if (!awake(a) && !awake(b)) return false;
    return btCollisionDispatcher::needsCollision(a, b);
  }
};

}  // namespace physics_detail

// A bounding-volume tree over the static volumes that never moved, for rays:
// built by the surface area heuristic, walked near child first, skipping
// every box beyond the nearest hit so far (the broadphase's tree cannot prune
// that way). Rebuilt when those volumes change; bodies, movers, moving
// volumes and the ones spanning the level are tested one by one before it.
struct RayTree {
  struct Node {
    float mn[3], mx[3];
    int first;  // leaf: first item; inner: first of two children
    int count;  // items in a leaf, 0 for an inner node
  };
  struct Loose {
    RayShape shape;  // kept for a fixed volume
    bool live;       // a volume that can move: read at every query
  };
  // Four children's boxes side by side, for rays: the binary tree with
  // every other level folded in.
  struct Wide {
    float mn[3][4], mx[3][4];  // by axis, then child
    int child[4];              // a leaf's first item, or a wide node
    int count[4];              // items in a leaf, 0 for a wide node
    int valid;                 // a bit for each child slot in use
  };
  std::vector<Node> nodes;
  std::vector<Wide> wide;
  std::vector<Wide> looseWide;  // the fixed loose volumes' boxes, four at a time
  std::vector<RayShape> items;  // leaves' items, in tree order
  std::vector<Loose> loose;
  std::vector<Proxy*> fixed;    // build scratch
  std::vector<float> areas;     // build scratch

  static const btBroadphaseProxy& Box(const Proxy* p) { return *p->co->getBroadphaseHandle(); }

  void Build(const std::vector<Proxy*>& all);

  static float Area(const Node& n) {
    return Area(btVector3(n.mn[0], n.mn[1], n.mn[2]), btVector3(n.mx[0], n.mx[1], n.mx[2]));
  }

  // The wide node for binary node `b`: its children, the biggest one opened
  // up (an inner node into its children, a leaf into its items) until
  // there are four.
  int Fold(int b);

  static float Area(const btVector3& mn, const btVector3& mx) {
    btVector3 d = mx - mn;
    return d.x() * d.y() + d.y() * d.z() + d.z() * d.x();
  }
  static float Centre(const Proxy* p, int axis) { return Box(p).m_aabbMin[axis] + Box(p).m_aabbMax[axis]; }

  void SortAlong(int begin, int end, int axis);

  void Split(int node, int begin, int end, int depth);

  // Calls f(proxy) for every volume whose broadphase box meets [mn, mx].
  template <class F>
  void Overlapping(const btVector3& mn, const btVector3& mx, F&& f) const {
    for (const Loose& l : loose) {
      const btBroadphaseProxy& b = Box(l.shape.proxy);
      if (AabbOverlap(mn, mx, b.m_aabbMin, b.m_aabbMax)) f(l.shape.proxy);
    }
    if (nodes.empty()) return;
    constexpr int kStack = 128;
    int stack[kStack];
    int sp = 0;
    stack[sp++] = 0;
    while (sp > 0) {
      const Node& n = nodes[stack[--sp]];
      if (!(mn.x() <= n.mx[0] && mx.x() >= n.mn[0] && mn.y() <= n.mx[1] && mx.y() >= n.mn[1] &&
            mn.z() <= n.mx[2] && mx.z() >= n.mn[2]))
        continue;
      if (n.count > 0) {
        for (int k = n.first; k < n.first + n.count; ++k)
          if (AabbOverlap(mn, mx, items[k].mn, items[k].mx)) f(items[k].proxy);
        continue;
      }
      if (sp + 2 > kStack) continue;
      stack[sp++] = n.first + 1;
      stack[sp++] = n.first;
    }
  }

#if defined(__SSE__)
  // The ray's slab test against the four boxes of `w` (see
  // NearestRay::Crosses): a bit for each box crossed, and where it enters.
  struct Lanes {
    __m128 f[3], iv[3], r;
    explicit Lanes(const NearestRay& ray) {
      for (int a = 0; a < 3; ++a) {
        f[a] = _mm_set1_ps(ray.from[a]);
        iv[a] = _mm_set1_ps(ray.inv[a]);
      }
      r = _mm_set1_ps(ray.radius);
    }
    int Test(const Wide& w, float best, float* t) const {
      __m128 tn = _mm_setzero_ps(), tf = _mm_set1_ps(best);
      for (int a = 0; a < 3; ++a) {
        __m128 ta = _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(_mm_loadu_ps(w.mn[a]), r), f[a]), iv[a]);
        __m128 tb = _mm_mul_ps(_mm_sub_ps(_mm_add_ps(_mm_loadu_ps(w.mx[a]), r), f[a]), iv[a]);
        tn = _mm_max_ps(tn, _mm_min_ps(ta, tb));
        tf = _mm_min_ps(tf, _mm_max_ps(ta, tb));
      }
      _mm_storeu_ps(t, tn);
      return _mm_movemask_ps(_mm_cmple_ps(tn, tf)) & w.valid;
    }
  };
#endif

  void Cast(NearestRay& ray) const;

#if defined(__SSE__)
  void CastWide(NearestRay& ray, const Lanes& lanes) const;
#endif

  void CastBinary(NearestRay& ray) const;
};

class PhysicsWorld final : public SceneSystem, public Physics {
 public:
  explicit PhysicsWorld(Scene& scene)
      : SceneSystem(scene),
        dispatcher_(&config_),
        solver_(),
        world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.moving = &mobile_;
    world_.setGravity(btVector3(0, -9.81f, 0));
    // Static volumes get their bounds updated when they move, not every step.
    world_.setForceUpdateAllAabbs(false);
    gContactStartedCallback = &ContactStarted;
    all_.reserve(256);
    mobile_.reserve(64);
    candidates_.reserve(64);
    pairs_.reserve(64);
    lastPairs_.reserve(64);
    triggerEvents_.reserve(32);
    contacts_.reserve(32);
  }

  ~PhysicsWorld() override;

  int order() const override { return 0; }

  // The level's static volumes went in one by one: rebalance the trees once,
  // rays cross them all the time.
  void OnSceneLoaded() override;

  // ---- engine side ----------------------------------------------------------

  // Rebuilds the Bullet objects of one object from its live colliders and body.
  void Rebuild(GameObject& obj);

  // An object keeps its serial while it lives, so rebuilding its volumes
  // (a collider refreshed, a body made kinematic) does not end its trigger
  // stays; an address reused by a new object gets a new one.
  uint64_t SerialOf(GameObject& o);

  // Whether the mover's capsule and settings are usable (logged once each when not).
  bool MoverOk(CharacterMover& m);

  void AddMover(CharacterMover& m);

  void RemoveMover(CharacterMover& m);

  void Forget(Collider& c);

  void Moved(CharacterMover& m, Vec3 velocity, float dt);

  Vec3 BodyVelocity(const RigidBody& rb) const;
  void SetBodyVelocity(RigidBody& rb, Vec3 v);

  void OnContact(btPersistentManifold* m);

  // ---- the frame ------------------------------------------------------------

  void Step(FramePhase phase, float dt) override;

  // Whether Bullet's step would change anything: a dynamic body awake, or
  // a sleeping one touched by a kinematic body or a mover (it would wake up).
  bool Simulating();

  // ---- queries --------------------------------------------------------------

  void SyncTransforms() override { Sync(); }

  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask) override;

  bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                  uint32_t layerMask) override;

  int OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::vector<Collider*>& out,
                 uint32_t layerMask) override;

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
  bool Cast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask);

  void ReportOnce(uint32_t& flags, uint32_t bit, const GameObject& obj, std::string_view field,
                  std::string_view message);

  // Whether the object's transform is within the world's range (logged once
  // when it is not).
  bool PoseOk(const GameObject& obj, uint32_t& flags, const char* message);

  // The collision shape of one collider, scaled by its object; nullptr (and
  // an error, once) when its size is not usable.
  btCollisionShape* MakeShape(Collider& c, Proxy& p);

  std::unique_ptr<Proxy> MakeBody(GameObject& obj, RigidBody& rb, const ColliderList& solids);

  void BuildMoverShape(Proxy& p);

  void AddProxy(Proxy& p);

  void RemoveProxy(Proxy& p);

  void Forget(Proxy& p);

  // Puts the Bullet object where its object is. Returns true when it moved.
  bool PlaceProxy(Proxy& p, bool force);

  // Whether the object's world pose may have changed since the proxy was placed.
  static bool Stale(const Proxy& p);

  // Volumes that never moved are not looked at until a transform they hang
  // from changes: this object's and its parents' are watched.
  static void Watch(GameObject& o);
  // After volumes started moving: watch only what still holds fixed ones.
  void Rewatch();

  // Makes the proxies follow their objects: the ones that move (bodies,
  // movers, volumes seen moving) when their transforms changed, the fixed
  // ones only after a watched transform changed. Nothing at all when no
  // transform changed since the last time.
  void Sync();

  void RebuildMoverShape(Proxy& p);

  // Dynamic bodies move their objects. Returns whether any moved.
  bool WriteBack();

  // Trigger pairs: broadphase candidates confirmed by an exact contact test,
  // so enter and leave come in the step the volumes start or stop touching.
  void UpdateTriggers();

  static void Send(GameObject* self, GameObject* other, bool enter);
  static void SendContact(GameObject* self, const Collision& col);

  void Deliver();

  Vec3 Velocity(const Proxy& p) const;

  static Collider* ColliderOf(const Proxy& p, int part);

  // ---- the character mover ----------------------------------------------------

  // The box of the mover's upright capsule at `at` (what Bullet's getAabb
  // gives for an unrotated capsule, without the virtual call).
  static void MoverBox(const btCapsuleShape& cap, const btVector3& at, btVector3& mn, btVector3& mx);

  // Fraction of `delta` the capsule can sweep from `from` (1 when free).
  float MoverSweepTest(Proxy& p, const btVector3& from, const btVector3& delta, btVector3& normal);
  // The mover's capsule swept along `delta`: upright boxes and spheres in
  // closed form (a capsule against a box is a point against the box grown by
  // the capsule's segment and radius), anything else through Bullet.
  float MoverSweepTest(Proxy& p, const btVector3& from, const btVector3& delta, btVector3& normal,
                       btVector3& point);

  btVector3 SlideMove(Proxy& p, btVector3 pos, btVector3 delta, float cosSlope, int iterations);

  // The solid volumes a move can touch, gathered once for all its sweeps.
  void GatherCandidates(Proxy& p, const btVector3& at, float reach);

  void UpdateTree();

  // Whether the capsule of segment a-b and radius r is certainly more than a
  // millimetre from a box or sphere (false when unsure or another shape).
  // Bullet's box is the exact box with rounded edges, so the distance to the
  // exact box is a lower bound; the segment's box in the volume's frame
  // stands in for the segment (exact for an upright segment in an upright box).
  static bool Apart(const Proxy& o, const btVector3& a, const btVector3& b, float r);

  btVector3 Depenetrate(Proxy& p, btVector3 pos);

  friend class CharacterMover;

  btDefaultCollisionConfiguration config_;
  Dispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  DynamicsWorld world_;
  using ProxyList = PoolList<std::unique_ptr<Proxy>>;
  std::unordered_map<GameObject*, ProxyList, std::hash<GameObject*>, std::equal_to<GameObject*>,
                     PoolAllocator<std::pair<GameObject* const, ProxyList>>>
      entries_;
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
  std::unordered_map<GameObject*, Serial, std::hash<GameObject*>, std::equal_to<GameObject*>,
                     PoolAllocator<std::pair<GameObject* const, Serial>>>
      serials_;
  std::vector<PairKey> pairs_, lastPairs_;
  std::vector<TriggerEvent> triggerEvents_;
  std::vector<Contact> contacts_;
  uint64_t nextSerial_ = 1;
  uint64_t syncedClock_ = ~uint64_t{0}, syncedWatched_ = ~uint64_t{0};
  bool inStep_ = false;
};

namespace physics_detail {

inline PhysicsWorld* WorldOf(const Component& c) { return c.scene().GetSystem<PhysicsWorld>(); }

}  // namespace physics_detail

}  // namespace eng
