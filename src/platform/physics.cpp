// The physics world of a scene, on Bullet (float build).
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
#include "platform/physics.h"

#include <btBulletDynamicsCommon.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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

// The world's range (physics.h): what lies beyond it never reaches Bullet,
// whose trees break on infinite or enormous boxes.
bool InWorld(float v) { return std::fabs(v) <= kWorldLimit; }  // false for NaN too
bool InWorld(Vec3 v) { return InWorld(v.x) && InWorld(v.y) && InWorld(v.z); }
bool Finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// A positive size that, scaled, stays within the range.
bool Extent(float v, float scale) { return v > 0 && v * scale <= kWorldLimit; }
bool SpeedOk(Vec3 v) { return Finite(v) && v.Length() <= kSpeedLimit; }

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

}  // namespace

class PhysicsWorld;

struct Proxy {
  PhysicsWorld* world = nullptr;
  GameObject* object = nullptr;
  uint64_t serial = 0;  // the object's serial, for a stable event order
  int slot = -1;        // its place in the world's list of proxies
  Kind kind = Kind::Static;
  bool trigger = false;
  bool onBody = false;  // a trigger on the object of a RigidBody
  bool mobile = false;  // followed at every sync: bodies, movers, and volumes seen moving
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
  uint32_t reported = 0;  // a transform out of range, logged once
  uint64_t placed = 0;    // the transform clock when it was last placed
  bool IsBody() const { return kind == Kind::Dynamic || kind == Kind::Kinematic || kind == Kind::Mover || onBody; }
};

namespace {

Proxy* ProxyOf(const btCollisionObject* co) { return co ? static_cast<Proxy*>(co->getUserPointer()) : nullptr; }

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

// ---- whether two volumes overlap ------------------------------------------------
// Boxes, spheres and capsules in closed form (touching is apart, as with
// Bullet's contact test); anything else is left to Bullet.

enum class Overlap { Apart, Overlapping, Unknown };

// The squared distance between segments p1-q1 and p2-q2 (closest points by
// clamping the parameters of the two lines in turn).
float SegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
  constexpr float kEps = 1e-12f;
  const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = d1.length2(), e = d2.length2(), f = d2.dot(r);
  float s = 0, t = 0;
  if (a <= kEps && e <= kEps) return r.length2();
  if (a <= kEps) {
    t = Clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = d1.dot(r);
    if (e <= kEps) {
      s = Clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = d1.dot(d2), denom = a * e - b * b;
      s = denom > kEps ? Clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = Clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = Clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return (p1 + d1 * s - (p2 + d2 * t)).length2();
}

// The squared distance from a point to a box of half extents `h` (its frame).
float BoxDistance2(const btVector3& p, const btVector3& h) {
  float d2 = 0;
  for (int i = 0; i < 3; ++i) {
    float out = std::fabs(p[i]) - h[i];
    if (out > 0) d2 += out * out;
  }
  return d2;
}

// A sphere or capsule: the points within `r` of segment a-b (world).
struct Round {
  btVector3 a, b;
  float r;
};

bool RoundOf(const btCollisionObject& co, Round& out) {
  const btCollisionShape* shape = co.getCollisionShape();
  const btTransform& tr = co.getWorldTransform();
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    out = {tr.getOrigin(), tr.getOrigin(), static_cast<const btSphereShape*>(shape)->getRadius()};
    return true;
  }
  if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
    auto* cap = static_cast<const btCapsuleShape*>(shape);
    btVector3 half(0, 0, 0);
    half[cap->getUpAxis()] = cap->getHalfHeight();
    out = {tr * -half, tr * half, cap->getRadius()};
    return true;
  }
  return false;
}

// A box and a sphere or capsule: the segment's distance to the box. The
// distance along the segment is convex: an upright segment (the common
// case) has it in closed form, any other is narrowed down to a float's
// precision.
bool BoxRoundOverlap(const btTransform& tr, const btVector3& h, const Round& s) {
  const btVector3 la = tr.invXform(s.a), lb = tr.invXform(s.b);
  const btVector3 d = lb - la;
  int across = 0;
  for (int i = 0; i < 3; ++i) across += std::fabs(d[i]) > 1e-6f;
  const float r2 = s.r * s.r;
  if (across <= 1) {
    // Along one axis of the box (or a point): the axes part independently.
    float d2 = 0;
    for (int i = 0; i < 3; ++i) {
      float lo = std::min(la[i], lb[i]), hi = std::max(la[i], lb[i]);
      float gap = std::max(lo - h[i], -h[i] - hi);
      if (gap > 0) d2 += gap * gap;
    }
    return d2 < r2;
  }
  float lo = 0, hi = 1;
  for (int it = 0; it < 60 && hi - lo > 1e-7f; ++it) {
    float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (BoxDistance2(la + d * m1, h) < BoxDistance2(la + d * m2, h)) hi = m2;
    else lo = m1;
  }
  return std::min({BoxDistance2(la + d * lo, h), BoxDistance2(la, h), BoxDistance2(lb, h)}) < r2;
}

// Two boxes: no separating axis among their faces' normals and the
// products of their edges.
bool BoxesOverlap(const btTransform& ta, const btVector3& ha, const btTransform& tb, const btVector3& hb) {
  const btVector3 d = tb.getOrigin() - ta.getOrigin();
  btVector3 ax[3], bx[3];
  for (int i = 0; i < 3; ++i) {
    ax[i] = ta.getBasis().getColumn(i);
    bx[i] = tb.getBasis().getColumn(i);
  }
  auto apart = [&](const btVector3& l) {
    if (l.length2() < 1e-10f) return false;  // parallel edges: a face axis decides
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      ra += std::fabs(ax[i].dot(l)) * ha[i];
      rb += std::fabs(bx[i].dot(l)) * hb[i];
    }
    return std::fabs(d.dot(l)) >= ra + rb;
  };
  for (int i = 0; i < 3; ++i)
    if (apart(ax[i]) || apart(bx[i])) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (apart(ax[i].cross(bx[j]))) return false;
  return true;
}

Overlap Overlaps(const btCollisionObject& a, const btCollisionObject& b) {
  const bool boxA = a.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
  const bool boxB = b.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
  auto half = [](const btCollisionObject& o) {
    return static_cast<const btBoxShape*>(o.getCollisionShape())->getHalfExtentsWithMargin();
  };
  auto result = [](bool hit) { return hit ? Overlap::Overlapping : Overlap::Apart; };
  Round ra, rb;
  if (boxA && boxB) return result(BoxesOverlap(a.getWorldTransform(), half(a), b.getWorldTransform(), half(b)));
  if (boxA && RoundOf(b, rb)) return result(BoxRoundOverlap(a.getWorldTransform(), half(a), rb));
  if (boxB && RoundOf(a, ra)) return result(BoxRoundOverlap(b.getWorldTransform(), half(b), ra));
  if (RoundOf(a, ra) && RoundOf(b, rb)) {
    const float r = ra.r + rb.r;
    return result(SegmentDistance2(ra.a, ra.b, rb.a, rb.b) < r * r);
  }
  return Overlap::Unknown;
}

// Bullet's narrow phase runs only where a dynamic body meets a solid volume:
// trigger pairs are decided by the world itself, and fixed or driven
// volumes do not push each other.
struct Dispatcher : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->hasContactResponse() || !b->hasContactResponse()) return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    return btCollisionDispatcher::needsCollision(a, b);
  }
};

}  // namespace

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

  void Build(const std::vector<Proxy*>& all) {
    nodes.clear();
    wide.clear();
    looseWide.clear();
    items.clear();
    loose.clear();
    fixed.clear();
    btVector3 smin(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), smax = -smin;
    for (Proxy* p : all) {
      if (!p->co->getBroadphaseHandle()) continue;
      bool isFixed = (p->kind == Kind::Static || p->kind == Kind::Trigger) && !p->mobile;
      if (isFixed) {
        fixed.push_back(p);
      } else {
        loose.push_back({});
        loose.back().shape.proxy = p;
        loose.back().live = true;
      }
      smin.setMin(Box(p).m_aabbMin);
      smax.setMax(Box(p).m_aabbMax);
    }
    // Floors and long walls span the level: inside the tree they would make
    // every node near the root as big as the level. Rays test them directly.
    float level2 = (smax - smin).length2();
    auto huge = [level2](Proxy* p) { return (Box(p).m_aabbMax - Box(p).m_aabbMin).length2() > level2 * 0.0625f; };
    for (Proxy* p : fixed) {
      if (!huge(p)) continue;
      loose.push_back({});
      loose.back().shape.From(p);
      loose.back().live = false;
    }
    fixed.erase(std::remove_if(fixed.begin(), fixed.end(), huge), fixed.end());
    for (size_t i = 0; i < loose.size(); ++i) {
      if (loose[i].live) continue;
      if (looseWide.empty() || looseWide.back().valid == 0xf) looseWide.push_back({});
      Wide& w = looseWide.back();
      int lane = w.valid == 0 ? 0 : w.valid == 1 ? 1 : w.valid == 3 ? 2 : 3;
      for (int a = 0; a < 3; ++a) {
        w.mn[a][lane] = loose[i].shape.mn[a];
        w.mx[a][lane] = loose[i].shape.mx[a];
      }
      w.child[lane] = static_cast<int>(i);
      w.valid |= 1 << lane;
    }
    if (fixed.empty()) return;
    areas.resize(fixed.size() + 1);
    nodes.reserve(fixed.size() * 2);
    nodes.push_back({});
    Split(0, 0, static_cast<int>(fixed.size()), 0);
    items.resize(fixed.size());
    for (size_t i = 0; i < fixed.size(); ++i) items[i].From(fixed[i]);
    wide.reserve(nodes.size() / 2 + 1);
    Fold(0);
  }

  static float Area(const Node& n) {
    return Area(btVector3(n.mn[0], n.mn[1], n.mn[2]), btVector3(n.mx[0], n.mx[1], n.mx[2]));
  }

  // The wide node for binary node `b`: its children, the biggest one opened
  // up (an inner node into its children, a leaf into its items) until
  // there are four.
  int Fold(int b) {
    struct Kid {
      int node;   // binary node, or -1 for a single item
      int first;  // the item then
      float area;
    };
    auto kidOf = [this](int n) { return Kid{n, 0, Area(nodes[n])}; };
    auto itemKid = [this](int k) { return Kid{-1, k, Area(items[k].mn, items[k].mx)}; };
    Kid kids[4];
    int k = 0;
    kids[k++] = kidOf(b);
    while (k < 4) {
      int open = -1;
      for (int i = 0; i < k; ++i) {
        if (kids[i].node < 0) continue;
        const Node& n = nodes[kids[i].node];
        if (n.count == 1 || n.count > 4 - k + 1) continue;
        if (open < 0 || kids[i].area > kids[open].area) open = i;
      }
      if (open < 0) break;
      const Node& n = nodes[kids[open].node];
      if (n.count == 0) {
        kids[open] = kidOf(n.first);
        kids[k++] = kidOf(n.first + 1);
      } else {
        for (int i = 1; i < n.count; ++i) kids[k++] = itemKid(n.first + i);
        kids[open] = itemKid(n.first);
      }
    }
    // Opened items sit in their leaf's order, which the walk keeps on ties.
    int w = static_cast<int>(wide.size());
    wide.push_back({});
    Wide out{};
    for (int i = 0; i < k; ++i) {
      const Kid& c = kids[i];
      for (int a = 0; a < 3; ++a) {
        out.mn[a][i] = c.node >= 0 ? nodes[c.node].mn[a] : items[c.first].mn[a];
        out.mx[a][i] = c.node >= 0 ? nodes[c.node].mx[a] : items[c.first].mx[a];
      }
    }
    out.valid = (1 << k) - 1;
    for (int i = 0; i < k; ++i) {
      const Kid& c = kids[i];
      if (c.node < 0) {
        out.child[i] = c.first;
        out.count[i] = 1;
      } else if (nodes[c.node].count > 0) {
        out.child[i] = nodes[c.node].first;
        out.count[i] = nodes[c.node].count;
      } else {
        out.child[i] = Fold(c.node);
        out.count[i] = 0;
      }
    }
    wide[w] = out;
    return w;
  }

  static float Area(const btVector3& mn, const btVector3& mx) {
    btVector3 d = mx - mn;
    return d.x() * d.y() + d.y() * d.z() + d.z() * d.x();
  }
  static float Centre(const Proxy* p, int axis) { return Box(p).m_aabbMin[axis] + Box(p).m_aabbMax[axis]; }

  void SortAlong(int begin, int end, int axis) {
    std::sort(fixed.begin() + begin, fixed.begin() + end, [axis](const Proxy* a, const Proxy* b) {
      return Centre(a, axis) < Centre(b, axis);
    });
  }

  void Split(int node, int begin, int end, int depth) {
    Node n{};
    btVector3 nmn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), nmx = -nmn;
    float cmn[3] = {BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT};
    float cmx[3] = {-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT};
    for (int k = begin; k < end; ++k) {
      nmn.setMin(Box(fixed[k]).m_aabbMin);
      nmx.setMax(Box(fixed[k]).m_aabbMax);
      for (int i = 0; i < 3; ++i) {
        float c = Centre(fixed[k], i);
        cmn[i] = std::min(cmn[i], c);
        cmx[i] = std::max(cmx[i], c);
      }
    }
    for (int i = 0; i < 3; ++i) {
      n.mn[i] = nmn[i];
      n.mx[i] = nmx[i];
    }
    const int count = end - begin;
    if (count <= 2) {
      n.first = begin;
      n.count = count;
      nodes[node] = n;
      return;
    }
    // The split with the least expected cost (a box test costs about two
    // node tests); a deep tree falls back to halves, so the walk's stack
    // stays bounded whatever the level looks like.
    constexpr float kNodeCost = 1.0f, kItemCost = 2.0f;
    constexpr int kMaxLeaf = 4;
    int bestAxis = -1, bestAt = 0;
    float bestCost = BT_LARGE_FLOAT;
    if (depth < 32) {
      for (int axis = 0; axis < 3; ++axis) {
        if (!(cmx[axis] > cmn[axis])) continue;
        SortAlong(begin, end, axis);
        btVector3 mn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), mx = -mn;
        for (int k = end - 1; k > begin; --k) {  // areas right of each cut
          mn.setMin(Box(fixed[k]).m_aabbMin);
          mx.setMax(Box(fixed[k]).m_aabbMax);
          areas[k - begin] = Area(mn, mx);
        }
        mn.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        mx = -mn;
        for (int k = begin; k < end - 1; ++k) {  // cut after item k
          mn.setMin(Box(fixed[k]).m_aabbMin);
          mx.setMax(Box(fixed[k]).m_aabbMax);
          int left = k - begin + 1;
          float cost = Area(mn, mx) * static_cast<float>(left) +
                       areas[k + 1 - begin] * static_cast<float>(count - left);
          if (cost < bestCost) {
            bestCost = cost;
            bestAxis = axis;
            bestAt = k + 1;
          }
        }
      }
    }
    float area = Area(nmn, nmx);
    if (bestAxis >= 0 && count <= kMaxLeaf && area > 0 &&
        kItemCost * static_cast<float>(count) <= kNodeCost + kItemCost * bestCost / area) {
      n.first = begin;
      n.count = count;
      nodes[node] = n;
      return;
    }
    if (bestAxis < 0) {
      int axis = 0;
      for (int i = 1; i < 3; ++i)
        if (cmx[i] - cmn[i] > cmx[axis] - cmn[axis]) axis = i;
      bestAxis = axis;
      bestAt = (begin + end) / 2;
    }
    SortAlong(begin, end, bestAxis);
    n.first = static_cast<int>(nodes.size());
    n.count = 0;
    nodes[node] = n;
    nodes.push_back({});
    nodes.push_back({});
    Split(n.first, begin, bestAt, depth + 1);
    Split(n.first + 1, bestAt, end, depth + 1);
  }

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

  void Cast(NearestRay& ray) const {
#if defined(__SSE__)
    Lanes lanes(ray);
    for (const Loose& l : loose) {
      if (!l.live) break;  // the fixed ones come last, four at a time below
      const btBroadphaseProxy& b = Box(l.shape.proxy);
      if (ray.Crosses(b.m_aabbMin.m_floats, b.m_aabbMax.m_floats)) ray.Test(l.shape.proxy);
    }
    for (const Wide& w : looseWide) {
      // Boxes passed against an older (longer) nearest hit can only be
      // turned down by the exact test: the same hits as one by one.
      float t[4];
      int mask = lanes.Test(w, ray.best, t);
      for (int i = 0; i < 4; ++i)
        if ((mask >> i) & 1) ray.Test(loose[w.child[i]].shape);
    }
    if (nodes.empty()) return;
    CastWide(ray, lanes);
#else
    for (const Loose& l : loose) {
      const btBroadphaseProxy& b = Box(l.shape.proxy);
      if (!ray.Crosses(b.m_aabbMin.m_floats, b.m_aabbMax.m_floats)) continue;
      if (l.live) ray.Test(l.shape.proxy);
      else ray.Test(l.shape);
    }
    if (nodes.empty()) return;
    CastBinary(ray);
#endif
  }

#if defined(__SSE__)
  void CastWide(NearestRay& ray, const Lanes& lanes) const {
    struct Entry {
      int node;   // a wide node, or a leaf's first item
      int count;  // items in the leaf, 0 for a wide node
      float t;
    };
    constexpr int kStack = 256;
    Entry stack[kStack];
    int sp = 0;
    stack[sp++] = {0, 0, 0.0f};
    while (sp > 0) {
      Entry e = stack[--sp];
      if (e.t > ray.best) continue;  // a nearer hit was found meanwhile
      if (e.count == 1) {  // its box passed in its lane
        ray.Test(items[e.node]);
        continue;
      }
      if (e.count > 0) {
        for (int k = e.node; k < e.node + e.count; ++k) {
          const RayShape& s = items[k];
          if (ray.Crosses(s.mn.m_floats, s.mx.m_floats)) ray.Test(s);
        }
        continue;
      }
      if (sp + 4 > kStack) continue;
      float t[4];
      int mask = lanes.Test(wide[e.node], ray.best, t);
      if (!mask) continue;
      const Wide& w = wide[e.node];
      // Farthest pushed first, so the nearest is walked first.
      int order[4];
      int n = 0;
      for (int i = 0; i < 4; ++i) {
        if (!((mask >> i) & 1)) continue;
        int j = n++;
        while (j > 0 && t[order[j - 1]] <= t[i]) {
          order[j] = order[j - 1];
          --j;
        }
        order[j] = i;
      }
      for (int j = 0; j < n; ++j) {
        int i = order[j];
        stack[sp++] = {w.child[i], w.count[i], t[i]};
      }
    }
  }
#endif

  void CastBinary(NearestRay& ray) const {
    struct Entry {
      int node;
      float t;
    };
    constexpr int kStack = 128;
    Entry stack[kStack];
    int sp = 0;
    float t0;
    if (!ray.Crosses(nodes[0].mn, nodes[0].mx, t0)) return;
    stack[sp++] = {0, t0};
    while (sp > 0) {
      Entry e = stack[--sp];
      if (e.t > ray.best) continue;  // a nearer hit was found meanwhile
      const Node& n = nodes[e.node];
      if (n.count > 0) {
        for (int k = n.first; k < n.first + n.count; ++k) {
          const RayShape& s = items[k];
          if (ray.Crosses(s.mn.m_floats, s.mx.m_floats)) ray.Test(s);
        }
        continue;
      }
      if (sp + 2 > kStack) continue;
      // Near child on top: its hits shorten the ray for the far one.
      float ta, tb;
      const Node& a = nodes[n.first];
      const Node& b = nodes[n.first + 1];
      bool ha = ray.Crosses(a.mn, a.mx, ta);
      bool hb = ray.Crosses(b.mn, b.mx, tb);
      // Without branches: the walk's turns are what a processor cannot guess.
      bool swap = hb && (!ha || tb < ta);
      int nearNode = n.first + (swap ? 1 : 0);
      float nearT = swap ? tb : ta, farT = swap ? ta : tb;
      stack[sp] = {2 * n.first + 1 - nearNode, farT};
      sp += (ha && hb) ? 1 : 0;
      stack[sp] = {nearNode, nearT};
      sp += (ha || hb) ? 1 : 0;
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
    bool poseOk = true;
    for (const auto& c : obj.components()) {
      auto* col = dynamic_cast<Collider*>(c.get());
      if (!col || !col->inWorld_) continue;
      // Checked once, on the first live collider's behalf.
      if (poseOk) poseOk = PoseOk(obj, col->reported_, kOutOfRange);
      if (!poseOk) continue;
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

  // Whether the mover's capsule and settings are usable (logged once each when not).
  bool MoverOk(CharacterMover& m) {
    const char* field = nullptr;
    const char* message = kOutOfRange;
    if (!(m.radius > 0) || !(m.height > 0)) {
      field = m.radius > 0 ? "CharacterMover.height" : "CharacterMover.radius";
      message = "height and radius must be positive";
    } else if (!InWorld(m.radius)) {
      field = "CharacterMover.radius";
    } else if (!InWorld(m.height)) {
      field = "CharacterMover.height";
    } else if (!InWorld(m.center)) {
      field = "CharacterMover.center";
    } else if (!InWorld(m.stepOffset)) {
      field = "CharacterMover.stepOffset";
    } else if (!(std::fabs(m.gravity) <= kSpeedLimit)) {
      field = "CharacterMover.gravity";
    } else if (!std::isfinite(m.slopeLimit)) {
      field = "CharacterMover.slopeLimit";
    }
    if (!field) return true;
    ReportOnce(m.reported_, kFSize, m.gameObject(), field, message);
    return false;
  }

  void AddMover(CharacterMover& m) {
    if (m.body || !MoverOk(m)) return;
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
    if (!SpeedOk(v)) {
      ReportOnce(rb.reported_, kFVelocity, rb.gameObject(), "RigidBody.velocity",
                 "beyond 1 km/s or not finite: left as it was");
      return;
    }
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
    Sync();
    // The pairs where everything stands now: the trigger pairs, and whether
    // Bullet has anything to simulate.
    world_.updateAabbs();
    world_.computeOverlappingPairs();
    if (dt > 0 && Simulating()) {
      int n = std::max(1, static_cast<int>(std::ceil(dt / kMaxSubStep - 1e-4f)));
      float h = dt / static_cast<float>(n);
      inStep_ = true;
      for (int i = 0; i < n; ++i) world_.stepSimulation(h, 0, h);
      inStep_ = false;
      if (WriteBack()) {  // bodies moved: their pairs where they came to
        world_.updateAabbs();
        world_.computeOverlappingPairs();
      }
    } else if (dt > 0) {
      // No step: a kinematic body's next one measures its speed from here.
      for (Proxy* p : mobile_)
        if (p->kind == Kind::Kinematic) p->co->setInterpolationWorldTransform(p->co->getWorldTransform());
    }
    UpdateTriggers();
    Deliver();
  }

  // Whether Bullet's step would change anything: a dynamic body awake, or
  // a sleeping one touched by something that moves (it would wake up).
  bool Simulating() {
    for (Proxy* p : mobile_)
      if (p->kind == Kind::Dynamic && p->co->isActive()) return true;
    btBroadphasePairArray& arr = world_.getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < arr.size(); ++i) {
      Proxy* a = ProxyOf(static_cast<btCollisionObject*>(arr[i].m_pProxy0->m_clientObject));
      Proxy* b = ProxyOf(static_cast<btCollisionObject*>(arr[i].m_pProxy1->m_clientObject));
      if (!a || !b || a->trigger || b->trigger) continue;
      if ((a->kind == Kind::Dynamic && b->co->isActive()) || (b->kind == Kind::Dynamic && a->co->isActive()))
        return true;
    }
    return false;
  }

  // ---- queries --------------------------------------------------------------

  void SyncTransforms() override { Sync(); }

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
    if (!(he.x > 0) || !(he.y > 0) || !(he.z > 0) || !InWorld(he) || !InWorld(center) || !Finite(rotation))
      return 0;
    Sync();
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
    if (!(len > 1e-6f) || !std::isfinite(len) || !(maxDistance > 0) || !InWorld(origin) || !InWorld(radius))
      return false;
    Vec3 dir = direction / len;
    float dist = std::min(maxDistance, kMaxRay);
    Sync();
    NearestRay cb(ToBt(origin), ToBt(dir), dist, layerMask);
    cb.radius = radius;
    cb.Ready();
    UpdateTree();
    tree_.Cast(cb);
    if (!cb.hit) return false;
    hit.object = cb.hit->object;
    hit.collider = ColliderOf(*cb.hit, cb.part);
    hit.normal = FromBt(cb.normal);
    hit.point = origin + dir * cb.best - hit.normal * radius;
    hit.distance = cb.best;
    return true;
  }

  void ReportOnce(uint32_t& flags, uint32_t bit, const GameObject& obj, std::string_view field,
                  std::string_view message) {
    if (flags & bit) return;
    flags |= bit;
    engine().log().ConfigError(scene().file(), obj.traceName(), field, message);
  }

  // Whether the object's transform is within the world's range (logged once
  // when it is not).
  bool PoseOk(const GameObject& obj, uint32_t& flags, const char* message) {
    const Transform& t = obj.transform();
    if (!InWorld(t.position())) {
      ReportOnce(flags, kFPosition, obj, "position", message);
      return false;
    }
    if (!Finite(t.rotation())) {
      ReportOnce(flags, kFRotation, obj, "rotation", message);
      return false;
    }
    if (!InWorld(t.lossyScale())) {
      ReportOnce(flags, kFScale, obj, "scale", message);
      return false;
    }
    return true;
  }

  // The collision shape of one collider, scaled by its object; nullptr (and
  // an error, once) when its size is not usable.
  btCollisionShape* MakeShape(Collider& c, Proxy& p) {
    GameObject& obj = c.gameObject();
    Vec3 s = Abs(obj.transform().lossyScale());
    if (!InWorld(Vec3::Scale(c.center, s))) {
      ReportOnce(c.reported_, kFCenter, obj, c.typeName() + ".center", kOutOfRange);
      return nullptr;
    }
    std::unique_ptr<btCollisionShape> shape;
    if (auto* b = dynamic_cast<BoxCollider*>(&c)) {
      if (!(b->size.x > 0 && b->size.y > 0 && b->size.z > 0)) {
        ReportOnce(c.reported_, kFSize, obj, "BoxCollider.size", "every side must be positive");
        return nullptr;
      }
      if (!Extent(b->size.x, s.x) || !Extent(b->size.y, s.y) || !Extent(b->size.z, s.z)) {
        ReportOnce(c.reported_, kFSize, obj, "BoxCollider.size", kOutOfRange);
        return nullptr;
      }
      shape = std::make_unique<btBoxShape>(ToBt(Vec3::Scale(b->size, s) * 0.5f));
    } else if (auto* sp = dynamic_cast<SphereCollider*>(&c)) {
      if (!(sp->radius > 0)) {
        ReportOnce(c.reported_, kFSize, obj, "SphereCollider.radius", "must be positive");
        return nullptr;
      }
      float largest = std::max(s.x, std::max(s.y, s.z));
      if (!Extent(sp->radius, largest)) {
        ReportOnce(c.reported_, kFSize, obj, "SphereCollider.radius", kOutOfRange);
        return nullptr;
      }
      shape = std::make_unique<btSphereShape>(sp->radius * largest);
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
      if (!(cap->radius > 0) || !(cap->height > 0)) {
        ReportOnce(c.reported_, kFSize, obj, cap->radius > 0 ? "CapsuleCollider.height" : "CapsuleCollider.radius",
                   "must be positive");
        return nullptr;
      }
      int axis = Clamp(cap->direction, 0, 2);
      float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
      float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
      if (!Extent(cap->radius, across) || !Extent(cap->height, along)) {
        ReportOnce(c.reported_, kFSize, obj,
                   Extent(cap->radius, across) ? "CapsuleCollider.height" : "CapsuleCollider.radius", kOutOfRange);
        return nullptr;
      }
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
        ReportOnce(c.reported_, kFSize, obj, "MeshCollider.triangles",
                   "needs at least one triangle: three indices each, all within the vertices");
        return nullptr;
      }
      for (Vec3 v : m->vertices) {
        if (InWorld(Vec3::Scale(v, s))) continue;
        ReportOnce(c.reported_, kFCenter, obj, "MeshCollider.vertices", kOutOfRange);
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
      ReportOnce(rb.reported_, kFKinematic, obj, "RigidBody.isKinematic",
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
    if (!kinematic && !(mass > 0 && mass <= kMassLimit)) {
      ReportOnce(rb.reported_, kFMass, obj, "RigidBody.mass", "must be positive and at most 1,000 t: using 1");
      mass = 1;
    }
    if (!SpeedOk(rb.velocity_)) {
      ReportOnce(rb.reported_, kFVelocity, obj, "RigidBody.velocity", "beyond 1 km/s or not finite: using 0");
      rb.velocity_ = {};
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
    p.slot = static_cast<int>(all_.size());
    all_.push_back(&p);
    if (p.kind == Kind::Mover || p.kind == Kind::Dynamic) p.mobile = true;
    if (p.mobile) mobile_.push_back(&p);
    else Watch(*p.object);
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
    for (size_t i = 0; i < all_.size(); ++i) all_[i]->slot = static_cast<int>(i);
    p.slot = -1;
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
    p.placed = Transform::clock();
    if (!force && pos == p.lastPos && rot == p.lastRot && p.offset == p.lastOffset) return false;
    Vec3 origin = pos + (p.upright ? t.rotation() : rot) * p.offset;
    if (!InWorld(origin) || !Finite(rot)) {
      // Kept where it was; the move is looked at again next time.
      PoseOk(*p.object, p.reported, kLeftRange);
      if (InWorld(pos) && Finite(rot)) ReportOnce(p.reported, kFPosition, *p.object, "position", kLeftRange);
      p.placed = 0;
      return false;
    }
    p.lastPos = pos;
    p.lastRot = rot;
    p.lastOffset = p.offset;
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

  // Whether the object's world pose may have changed since the proxy was placed.
  static bool Stale(const Proxy& p) {
    for (const GameObject* o = p.object; o; o = o->parent())
      if (o->transform().changed() > p.placed) return true;
    return false;
  }

  // Volumes that never moved are not looked at until a transform they hang
  // from changes: this object's and its parents' are watched.
  static void Watch(GameObject& o) {
    for (GameObject* g = &o; g; g = g->parent()) g->transform().SetWatched(true);
  }
  // After volumes started moving: watch only what still holds fixed ones.
  void Rewatch() {
    for (Proxy* p : all_)
      for (GameObject* g = p->object; g; g = g->parent()) g->transform().SetWatched(false);
    for (Proxy* p : all_)
      if (!p->mobile) Watch(*p->object);
  }

  // Makes the proxies follow their objects: the ones that move (bodies,
  // movers, volumes seen moving) when their transforms changed, the fixed
  // ones only after a watched transform changed. Nothing at all when no
  // transform changed since the last time.
  void Sync() {
    const uint64_t clock = Transform::clock(), watched = Transform::watchedClock();
    const bool anyChange = clock != syncedClock_;
    const bool watchedChange = watched != syncedWatched_;
    syncedClock_ = clock;
    syncedWatched_ = watched;
    for (size_t i = 0; i < mobile_.size(); ++i) {
      Proxy* p = mobile_[i];
      bool moved;
      if (p->kind == Kind::Mover) {
        if (p->builtHeight != p->mover->height || p->builtRadius != p->mover->radius) RebuildMoverShape(*p);
        moved = PlaceProxy(*p, false);  // its centre is not in the transform
      } else {
        moved = anyChange && Stale(*p) && PlaceProxy(*p, true);
      }
      if (moved && p->co->getBroadphaseHandle()) world_.updateSingleAabb(p->co.get());
    }
    if (!watchedChange) return;
    bool started = false;
    for (Proxy* p : all_) {
      if (p->mobile || !Stale(*p)) continue;
      if (!PlaceProxy(*p, true)) continue;
      if (p->co->getBroadphaseHandle()) world_.updateSingleAabb(p->co.get());
      // From now on it is followed at every sync, and Bullet keeps its box
      // in the broadphase's moving set (no moves between its two trees).
      p->mobile = true;
      p->co->forceActivationState(DISABLE_DEACTIVATION);
      mobile_.push_back(p);
      treeDirty_ = true;
      started = true;
    }
    if (started) Rewatch();
  }

  void RebuildMoverShape(Proxy& p) {
    if (!MoverOk(*p.mover)) return;  // keeps the capsule it had
    world_.removeCollisionObject(p.co.get());
    BuildMoverShape(p);
    world_.addCollisionObject(p.co.get(), kGMover, kMaskMover);
    PlaceProxy(p, true);
  }

  // Dynamic bodies move their objects. Returns whether any moved.
  bool WriteBack() {
    bool any = false;
    for (Proxy* p : mobile_) {
      if (p->kind != Kind::Dynamic) continue;
      auto* body = btRigidBody::upcast(p->co.get());
      if (!body->isActive()) continue;  // asleep where it was written last
      any = true;
      const btTransform& tr = p->co->getWorldTransform();
      Quat rot = FromBt(tr.getRotation()).Normalized();
      Vec3 pos = FromBt(tr.getOrigin()) - rot * p->offset;
      if (!InWorld(pos) || !Finite(rot)) {
        // Fell out of the world: it stops where it left it.
        ReportOnce(p->reported, kFPosition, *p->object, "position",
                   "left the world's range (at most 10 km): the body stops");
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->forceActivationState(DISABLE_SIMULATION);
        continue;
      }
      Transform& t = p->object->transform();
      t.SetPosition(pos);
      t.SetRotation(rot);
      p->lastPos = t.position();
      p->lastRot = t.rotation();
      p->placed = Transform::clock();  // written from the body: no teleport
      if (p->rigid) p->rigid->velocity_ = FromBt(body->getLinearVelocity());
    }
    return any;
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
      Overlap o = Overlaps(*c0, *c1);
      if (o == Overlap::Unknown) {
        OverlapCallback cb(c1);
        world_.contactPairTest(c0, c1, cb);
        o = cb.hit ? Overlap::Overlapping : Overlap::Apart;
      }
      if (o == Overlap::Apart) continue;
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

  // The box of the mover's upright capsule at `at` (what Bullet's getAabb
  // gives for an unrotated capsule, without the virtual call).
  static void MoverBox(const btCapsuleShape& cap, const btVector3& at, btVector3& mn, btVector3& mx) {
    const float r = cap.getRadius();
    const btVector3 e(r, r + cap.getHalfHeight(), r);
    mn = at - e;
    mx = at + e;
  }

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
    MoverBox(*cap, from, smin, smax);
    MoverBox(*cap, from + delta, emin, emax);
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
    MoverBox(*static_cast<const btCapsuleShape*>(p.co->getCollisionShape()), at, mn, mx);
    btVector3 grow(reach, reach, reach);
    mn -= grow;
    mx += grow;
    // The ray tree holds the level's fixed volumes with their boxes; every
    // other volume is in its loose list.
    UpdateTree();
    tree_.Overlapping(mn, mx, [&](Proxy* o) {
      // Its own object's colliders (a capsule beside the mover) never block it.
      if (o == &p || o->trigger || o->object == p.object) return;
      candidates_.push_back(o);
    });
    // In the world's order, as the sweeps settle ties by it.
    for (size_t i = 1; i < candidates_.size(); ++i)
      for (size_t j = i; j > 0 && candidates_[j - 1]->slot > candidates_[j]->slot; --j)
        std::swap(candidates_[j - 1], candidates_[j]);
  }

  void UpdateTree() {
    if (!treeDirty_) return;
    tree_.Build(all_);
    treeDirty_ = false;
  }

  // Whether the capsule of segment a-b and radius r is certainly more than a
  // millimetre from a box or sphere (false when unsure or another shape).
  // Bullet's box is the exact box with rounded edges, so the distance to the
  // exact box is a lower bound; the segment's box in the volume's frame
  // stands in for the segment (exact for an upright segment in an upright box).
  static bool Apart(const Proxy& o, const btVector3& a, const btVector3& b, float r) {
    constexpr float kClear = 1e-3f;
    const btTransform& tr = o.co->getWorldTransform();
    const btCollisionShape* shape = o.co->getCollisionShape();
    int type = shape->getShapeType();
    if (type == BOX_SHAPE_PROXYTYPE) {
      btVector3 la = tr.invXform(a), lb = tr.invXform(b);
      btVector3 e = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      float d2 = 0;
      for (int i = 0; i < 3; ++i) {
        float lo = std::min(la[i], lb[i]), hi = std::max(la[i], lb[i]);
        float gap = std::max(lo - e[i], -e[i] - hi);
        if (gap > 0) d2 += gap * gap;
      }
      float need = r + kClear;
      return d2 > need * need;
    }
    if (type == SPHERE_SHAPE_PROXYTYPE) {
      btVector3 c = tr.getOrigin(), ab = b - a;
      float l2 = ab.length2();
      float k = l2 > 0 ? Clamp((c - a).dot(ab) / l2, 0.0f, 1.0f) : 0.0f;
      float need = r + static_cast<const btSphereShape*>(shape)->getRadius() + kClear;
      return (a + ab * k - c).length2() > need * need;
    }
    return false;
  }

  btVector3 Depenetrate(Proxy& p, btVector3 pos) {
    auto* cap = static_cast<const btCapsuleShape*>(p.co->getCollisionShape());
    const btVector3 half(0, cap->getHalfHeight(), 0);
    for (int it = 0; it < 3; ++it) {
      p.co->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), pos));
      btVector3 mn, mx;
      MoverBox(*cap, pos, mn, mx);
      // Surfaces the mover rests against sit a skin away: leave them out.
      btVector3 shrink(kSkin * 0.5f, kSkin * 0.5f, kSkin * 0.5f);
      mn += shrink;
      mx -= shrink;
      PenetrationCallback cb(p.co.get());
      for (Proxy* o : candidates_) {
        const btBroadphaseProxy* bp = o->co->getBroadphaseHandle();
        if (!AabbOverlap(mn, mx, bp->m_aabbMin, bp->m_aabbMax)) continue;
        // Broadphase boxes carry Bullet's contact margin, so the ground the
        // mover hovers over always makes the cut above: a volume plainly
        // apart cannot report a penetration, leave Bullet out of it.
        if (Apart(*o, pos - half, pos + half, cap->getRadius())) continue;
        world_.contactPairTest(p.co.get(), o->co.get(), cb);
      }
      if (cb.depth >= -1e-4f) break;
      pos += cb.normal * (-cb.depth + 1e-3f);
    }
    return pos;
  }

  friend class CharacterMover;

  btDefaultCollisionConfiguration config_;
  Dispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  DynamicsWorld world_;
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
  uint64_t syncedClock_ = ~uint64_t{0}, syncedWatched_ = ~uint64_t{0};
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
  if (!(dt > 0)) return;
  if (!m.body) AddMover(m);  // its settings were out of range so far
  auto* pp = static_cast<Proxy*>(m.body);
  if (!pp || !MoverOk(m)) return;
  Proxy& p = *pp;
  if (p.builtHeight != m.height || p.builtRadius != m.radius) RebuildMoverShape(p);
  Transform& t = m.transform();
  Vec3 offset = t.rotation() * m.center;
  if (!InWorld(t.position() + offset) || !Finite(t.rotation())) {
    PoseOk(m.gameObject(), m.reported_, kLeftRange);
    ReportOnce(m.reported_, kFPosition, m.gameObject(), "position", kLeftRange);
    return;
  }
  // No faster than the world allows; nonsense is no move at all.
  velocity.y = 0;
  if (!Finite(velocity)) velocity = {};
  if (velocity.Length() > kSpeedLimit) velocity = velocity.Normalized() * kSpeedLimit;
  btVector3 start = ToBt(t.position() + offset);
  float cosSlope = std::cos(Clamp(m.slopeLimit, 0.0f, 89.0f) * kDeg2Rad);
  bool wasGrounded = m.grounded_;

  if (wasGrounded) m.fallSpeed_ = 0;
  m.fallSpeed_ = Clamp(m.fallSpeed_ + m.gravity * dt, -kSpeedLimit, kSpeedLimit);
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
  if (!InWorld(end)) {
    ReportOnce(m.reported_, kFPosition, m.gameObject(), "position", kLeftRange);
    return;
  }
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
