// Trigger and contact events: the pairs that overlap, and their delivery.
#include "platform/physics_internal.h"

namespace eng {

namespace physics_detail {

// Bullet has one global contact callback for all worlds, so the first body's proxy tells which
// world to notify. OnContact then checks that both proxies belong to it.
void ContactStarted(btPersistentManifold* const& manifold) {
  Proxy* a = ProxyOf(manifold->getBody0());
  if (a && a->world) a->world->OnContact(manifold);
}

}  // namespace physics_detail

namespace {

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
  // Two points, as with two spheres: there is no direction to project on, and the divisions below
  // would be by zero.
  if (a <= kEps && e <= kEps) return r.length2();
  if (a <= kEps) {
    t = Clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = d1.dot(r);
    if (e <= kEps) {
      s = Clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = d1.dot(d2), denom = a * e - b * b;
      // The denominator vanishes for parallel segments, where many pairs of points are equally
      // near; s = 0 picks one and t follows from it.
      s = denom > kEps ? Clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // Clamping t moves the point on the second segment, so s must be solved again for that end.
      // For (0,0,0)-(2,0,0) and (3,1,0)-(3,3,0), s is 1.5 cut to 1 and t is -0.5, so t becomes 0,
      // s stays 1, and the squared distance is 2.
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
    // Only the part beyond a face counts, so a point inside gives 0. With half extents of 1, the
    // point (2,3,0) gives 1 + 4 = 5.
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

// A sphere becomes a segment of zero length, and a capsule the segment between the centres of its
// caps, so one distance test serves both. Any other shape returns false and leaves `out`
// untouched.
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
  // In the box's own frame its faces lie at plus and minus `h`, so each axis can be measured
  // alone.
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
      // The gap between two intervals, negative when they overlap. With a half extent of 1 and a
      // segment from 1.5 to 3, it is max(0.5, -4) = 0.5.
      float gap = std::max(lo - h[i], -h[i] - hi);
      if (gap > 0) d2 += gap * gap;
    }
    return d2 < r2;
  }
  float lo = 0, hi = 1;
  // Each round drops the third of the interval that cannot hold the only minimum, so about 40
  // rounds reach 1e-7. The cap of 60 ends the loop even if rounding stops the interval from
  // shrinking.
  for (int it = 0; it < 60 && hi - lo > 1e-7f; ++it) {
    float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (BoxDistance2(la + d * m1, h) < BoxDistance2(la + d * m2, h)) hi = m2;
    else lo = m1;
  }
  // The ends are measured too, because the search only closes in on an end without quite landing
  // on it.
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
  // The axis need not have unit length, since both sides of the comparison grow with it. A product
  // of parallel edges is nearly zero, though, and would compare 0 >= 0 and part any two boxes,
  // hence the early false.
  auto apart = [&](const btVector3& l) {
    if (l.length2() < 1e-10f) return false;  // parallel edges: a face axis decides
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      ra += std::fabs(ax[i].dot(l)) * ha[i];
      rb += std::fabs(bx[i].dot(l)) * hb[i];
    }
    // Equality counts as apart: boxes with half extents of 0.5 whose centres are exactly 1 apart
    // along a face axis only touch.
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
    // Two rounded shapes meet when their segments are nearer than the sum of the radii. For radii
    // 0.5 and 0.3 the squared distance must be below 0.64.
    const float r = ra.r + rb.r;
    return result(SegmentDistance2(ra.a, ra.b, rb.a, rb.b) < r * r);
  }
  return Overlap::Unknown;
}

}  // namespace

void PhysicsWorld::OnContact(btPersistentManifold* m) {
  if (!inStep_) return;
  Proxy* a = ProxyOf(m->getBody0());
  Proxy* b = ProxyOf(m->getBody1());
  if (!a || !b || a->world != this || b->world != this || a->trigger || b->trigger || a->object == b->object) return;
  // Velocity of the first relative to the second; Deliver relies on this order when it flips the
  // sign for the second object.
  Vec3 rel = Velocity(*a) - Velocity(*b);
  Vec3 point = (FromBt(m->getBody0()->getWorldTransform().getOrigin()) +
                FromBt(m->getBody1()->getWorldTransform().getOrigin())) * 0.5f;
  if (m->getNumContacts() > 0) point = FromBt(m->getContactPoint(0).getPositionWorldOnA());
  // The contact is only queued here, because Bullet is still in the middle of its work and a
  // component's hook could change the world under it.
  contacts_.push_back({Ref<GameObject>(a->object), Ref<GameObject>(b->object), rel, point});
}

// Collects the pairs overlapping now, sorts them and compares them with the previous step's list.
// Pairs found in just one of the two lists become leave or enter events, which Deliver sends
// later.
void PhysicsWorld::UpdateTriggers() {
  pairs_.clear();
  btBroadphasePairArray& arr = world_.getPairCache()->getOverlappingPairArray();
  for (int i = 0; i < arr.size(); ++i) {
    auto* c0 = static_cast<btCollisionObject*>(arr[i].m_pProxy0->m_clientObject);
    auto* c1 = static_cast<btCollisionObject*>(arr[i].m_pProxy1->m_clientObject);
    Proxy* a = ProxyOf(c0);
    Proxy* b = ProxyOf(c1);
    if (!a || !b || a->object == b->object) continue;
    // One side must be a trigger and one a body. A trigger on a RigidBody's object counts as both,
    // so it can also meet a fixed trigger.
    if (!(a->trigger || b->trigger) || !(a->IsBody() || b->IsBody())) continue;
    Overlap o = Overlaps(*c0, *c1);
    if (o == Overlap::Unknown) {
      OverlapCallback cb(c1);
      world_.contactPairTest(c0, c1, cb);
      o = cb.hit ? Overlap::Overlapping : Overlap::Apart;
    }
    if (o == Overlap::Apart) continue;
    // The lower serial goes first, so a pair has the same key whichever way round the broadphase
    // lists it, and can be matched with the last step's.
    if (a->serial > b->serial) std::swap(a, b);
    pairs_.push_back({a->serial, b->serial, Ref<GameObject>(a->object), Ref<GameObject>(b->object)});
  }
  std::sort(pairs_.begin(), pairs_.end());
  // An object with several volumes can yield the same pair more than once. Left in, the extra
  // copies would become repeated enters.
  pairs_.erase(std::unique(pairs_.begin(), pairs_.end(), [](const PairKey& x, const PairKey& y) { return x.Same(y); }),
               pairs_.end());
  size_t i = 0, j = 0;
  // Both lists are sorted, so one walk finds the differences. With 1-2 and 3-5 before and 1-2 and
  // 4-6 now, 1-2 advances both sides silently, 3-5 leaves and 4-6 enters.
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
  // The current pairs become the next step's reference, and the old list's storage is reused.
  std::swap(pairs_, lastPairs_);
}

void PhysicsWorld::Send(GameObject* self, GameObject* other, bool enter) {
  // The loop goes by index and reads the size again each round, since a hook may add components
  // and move the list's storage. Both objects are checked before each component because an earlier
  // hook may have ended either. A component that is off at this moment misses the event; it is not
  // kept for later.
  for (size_t i = 0; i < self->components().size(); ++i) {
    if (!self->alive() || !other->alive()) return;
    Component* c = self->components()[i].get();
    if (!c->isActiveAndEnabled()) continue;
    if (enter) c->OnTriggerEnter(*other);
    else c->OnTriggerExit(*other);
  }
}

void PhysicsWorld::SendContact(GameObject* self, const Collision& col) {
  for (size_t i = 0; i < self->components().size(); ++i) {
    if (!self->alive() || !col.other->alive()) return;
    Component* c = self->components()[i].get();
    if (c->isActiveAndEnabled()) c->OnCollisionEnter(col);
  }
}

void PhysicsWorld::Deliver() {
  // Leaves first, then enters, in a stable order; then contacts.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < triggerEvents_.size(); ++i) {
      const TriggerEvent& e = triggerEvents_[i];
      // The first pass sends the leaves and the second the enters, so a hook sees old overlaps end
      // before new ones begin.
      if (e.enter != (pass == 1)) continue;
      GameObject* a = e.a.get();
      GameObject* b = e.b.get();
      if (!a || !b) continue;
      Send(a, b, e.enter);
      // The references are resolved again, because the hooks just run may have destroyed either
      // object.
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
    // Seen from the second object the motion is reversed: if `a` gets a relative velocity of
    // (3,0,0), `b` gets (-3,0,0), and both get the speed 3.
    Collision cb{a, c.rel.Length(), -c.rel, c.point};
    SendContact(b, cb);
  }
  contacts_.clear();
}

Vec3 PhysicsWorld::Velocity(const Proxy& p) const {
  // A mover's speed is read from its component, as its capsule is placed by the mover's code and
  // not driven by Bullet's solver. A proxy that is not a rigid body counts as at rest.
  if (p.kind == Kind::Mover) return p.mover->velocity_;
  if (auto* body = btRigidBody::upcast(p.co.get())) return FromBt(body->getLinearVelocity());
  return {};
}

}  // namespace eng
