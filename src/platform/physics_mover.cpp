// The character mover: an upright capsule swept through the level.
#include "platform/physics_internal.h"

namespace eng {

bool PhysicsWorld::MoverOk(CharacterMover& m) {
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

void PhysicsWorld::AddMover(CharacterMover& m) {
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

void PhysicsWorld::RemoveMover(CharacterMover& m) {
  auto it = std::find_if(movers_.begin(), movers_.end(), [&](const auto& p) { return p->mover == &m; });
  if (it == movers_.end()) return;
  RemoveProxy(**it);
  movers_.erase(it);
  m.body = nullptr;
}

void PhysicsWorld::BuildMoverShape(Proxy& p) {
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

void PhysicsWorld::RebuildMoverShape(Proxy& p) {
  if (!MoverOk(*p.mover)) return;  // keeps the capsule it had
  world_.removeCollisionObject(p.co.get());
  BuildMoverShape(p);
  world_.addCollisionObject(p.co.get(), kGMover, kMaskMover);
  PlaceProxy(p, true);
}

void PhysicsWorld::MoverBox(const btCapsuleShape& cap, const btVector3& at, btVector3& mn, btVector3& mx) {
  const float r = cap.getRadius();
  const btVector3 e(r, r + cap.getHalfHeight(), r);
  mn = at - e;
  mx = at + e;
}

float PhysicsWorld::MoverSweepTest(Proxy& p, const btVector3& from, const btVector3& delta, btVector3& normal) {
  btVector3 point;
  return MoverSweepTest(p, from, delta, normal, point);
}

float PhysicsWorld::MoverSweepTest(Proxy& p, const btVector3& from, const btVector3& delta, btVector3& normal,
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

btVector3 PhysicsWorld::SlideMove(Proxy& p, btVector3 pos, btVector3 delta, float cosSlope, int iterations) {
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

void PhysicsWorld::GatherCandidates(Proxy& p, const btVector3& at, float reach) {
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

bool PhysicsWorld::Apart(const Proxy& o, const btVector3& a, const btVector3& b, float r) {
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

btVector3 PhysicsWorld::Depenetrate(Proxy& p, btVector3 pos) {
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

void PhysicsWorld::Moved(CharacterMover& m, Vec3 velocity, float dt) {
  if (!(dt > 0)) return;
  if (!m.body) AddMover(m);  // its settings were out of range so far
  auto* pp = m.body;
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

}  // namespace eng
