// The physics world and its proxies: building them from the components,
// following the transforms, the step, and the queries.
#include "platform/physics_internal.h"

#include "platform/block_pool.h"

namespace eng {

namespace {

// Bullet's allocations go through the block pool (block_pool.h): the volumes
// it moves between its trees of still and moving volumes, and the contact
// records, take back the blocks they freed instead of the heap's. Each block
// carries its size ahead of what Bullet sees.
struct alignas(16) BulletBlock {
  // The whole block's size, header included, since PoolDelete must be told the same number PoolNew
  // was given. With a 16-byte header, a request for 100 bytes stores 116.
  std::size_t size;
};

void* BulletAlloc(std::size_t size) {
  const std::size_t total = size + sizeof(BulletBlock);
  auto* block = static_cast<BulletBlock*>(PoolNew(total));
  block->size = total;
  return block + 1;
}

void BulletFree(void* memory) {
  // Null has no header in front of it to read, so it has to leave before the step back.
  if (!memory) return;
  auto* block = static_cast<BulletBlock*>(memory) - 1;
  PoolDelete(block, block->size);
}

// Before any Bullet object exists: every block Bullet frees came from BulletAlloc.
const bool kBulletPooled = [] {
  btAlignedAllocSetCustom(BulletAlloc, BulletFree);
  return true;
}();

const bool kPhysicsRegistered =
    RegisterSceneSystem([](Scene& s) -> std::unique_ptr<SceneSystem> { return std::make_unique<PhysicsWorld>(s); });

}  // namespace

Physics& PhysicsOf(Scene& scene) { return *scene.GetSystem<PhysicsWorld>(); }

// Clears the back pointers in the components, so one that outlives the world is not left pointing
// at a freed proxy. Unlike RemoveProxy, it copies no velocity back and takes nothing out of Bullet
// one by one.
PhysicsWorld::~PhysicsWorld() {
  for (auto& [obj, list] : entries_)
    for (auto& p : list) Forget(*p);
  for (auto& m : movers_) Forget(*m);
}

void PhysicsWorld::OnSceneLoaded() {
  world_.computeOverlappingPairs();
  broadphase_.optimize();
}

// Drops the object's proxies and makes new ones from its live components. With a live RigidBody
// the solid colliders merge into one body, while each trigger keeps a proxy of its own: two boxes
// and a trigger give two proxies, or three without the body.
void PhysicsWorld::Rebuild(GameObject& obj) {
  auto it = entries_.find(&obj);
  if (it != entries_.end()) {
    // Must come before the clear below: all_, mobile_ and Bullet hold raw pointers to these
    // proxies. It also saves a dynamic body's speed in the RigidBody, from where MakeBody picks it
    // up again.
    for (auto& p : it->second) RemoveProxy(*p);
    it->second.clear();
  }
  RigidBody* rb = nullptr;
  for (const auto& c : obj.components())
    if (auto* r = dynamic_cast<RigidBody*>(c.get()); r && r->inWorld_) {
      rb = r;
      break;
    }
  ColliderList solids;
  ProxyList made;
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
    // MakeShape has reported bad settings by now; the object's other colliders are still built.
    if (!shape) continue;
    p->kind = col->isTrigger ? Kind::Trigger : Kind::Static;
    p->trigger = col->isTrigger;
    p->onBody = rb != nullptr;
    p->colliders.push_back(col);
    // The centre takes the signed scale while the shape takes its absolute value: at scale -2 on
    // x, a centre of 1 lands at -2 but a side of 1 becomes 2.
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
    // The raw pointer registered here stays good after the move into the list, as moving a
    // unique_ptr does not move the proxy.
    AddProxy(*p);
    list.push_back(std::move(p));
  }
}

// The map is keyed by address, which a new object may get after an old one is freed. The expired
// life token reveals that, and the newcomer gets a fresh serial instead of inheriting the old one.
// Serial 0 marks an entry just made by the lookup.
uint64_t PhysicsWorld::SerialOf(GameObject& o) {
  Serial& s = serials_[&o];
  if (s.serial == 0 || s.token.expired()) {
    s.serial = nextSerial_++;
    s.token = o.lifeToken();
  }
  return s.serial;
}

// Nulls the slot instead of erasing it: a collider's index is also its part number in a compound
// shape, so closing the gap would credit later hits to the wrong collider. Code that walks
// colliders must therefore expect null.
void PhysicsWorld::Forget(Collider& c) {
  for (auto& [obj, list] : entries_)
    for (auto& p : list)
      for (auto*& x : p->colliders)
        if (x == &c) x = nullptr;
  c.body = nullptr;
}

Vec3 PhysicsWorld::BodyVelocity(const RigidBody& rb) const {
  auto* p = rb.body_;
  if (p && p->kind == Kind::Dynamic) return FromBt(btRigidBody::upcast(p->co.get())->getLinearVelocity());
  return rb.velocity_;
}

void PhysicsWorld::SetBodyVelocity(RigidBody& rb, Vec3 v) {
  if (!SpeedOk(v)) {
    ReportOnce(rb.reported_, kFVelocity, rb.gameObject(), "RigidBody.velocity",
               "beyond 1 km/s or not finite: left as it was");
    return;
  }
  // Stored even without a dynamic body: MakeBody starts the next one with this speed, and
  // BodyVelocity returns it meanwhile.
  rb.velocity_ = v;
  auto* p = rb.body_;
  if (p && p->kind == Kind::Dynamic) {
    auto* body = btRigidBody::upcast(p->co.get());
    body->setLinearVelocity(ToBt(v));
    // A sleeping body would not be moved by its new speed until something woke it.
    body->activate(true);
  }
}

void PhysicsWorld::Step(FramePhase phase, float dt) {
  if (phase != FramePhase::Physics) return;
  // Takes in transforms changed since the last sync, so the pairs, the simulation and the triggers
  // below all work from current poses.
  Sync();
  // The pairs where everything stands now: the trigger pairs, and whether
  // Bullet has anything to simulate.
  world_.updateAabbs();
  world_.computeOverlappingPairs();
  if (dt > 0 && Simulating()) {
    // The small subtraction keeps a rounding error from adding a step: a ratio of 2.00005 still
    // gives 2, while 2.5 gives 3 steps of dt / 3. A tiny ratio can round up to 0, hence the
    // minimum of 1.
    int n = std::max(1, static_cast<int>(std::ceil(dt / kMaxSubStep - 1e-4f)));
    float h = dt / static_cast<float>(n);
    inStep_ = true;
    // With 0 as the maximum of substeps, Bullet advances by exactly h, without saving up time or
    // interpolating. The transforms WriteBack reads are then the simulated ones.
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

// Tells whether a step could change anything: some dynamic body is awake, or a sleeping one has an
// overlapping pair with something that wakes it. It reads the pair cache, so the pairs must have
// been computed after the last Sync, as Step does.
bool PhysicsWorld::Simulating() {
  for (Proxy* p : mobile_)
    if (p->kind == Kind::Dynamic && p->co->isActive()) return true;
  btBroadphasePairArray& arr = world_.getPairCache()->getOverlappingPairArray();
  for (int i = 0; i < arr.size(); ++i) {
    Proxy* a = ProxyOf(static_cast<btCollisionObject*>(arr[i].m_pProxy0->m_clientObject));
    Proxy* b = ProxyOf(static_cast<btCollisionObject*>(arr[i].m_pProxy1->m_clientObject));
    if (!a || !b || a->trigger || b->trigger) continue;
    // Only a kinematic body or a mover wakes a sleeping body in Bullet: a
    // fixed volume moved by hand passes through it.
    auto wakes = [](const Proxy* o) { return o->co->isKinematicObject() && o->co->isActive(); };
    if ((a->kind == Kind::Dynamic && wakes(b)) || (b->kind == Kind::Dynamic && wakes(a))) return true;
  }
  return false;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask) {
  return Cast(origin, 0, direction, maxDistance, hit, layerMask);
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                uint32_t layerMask) {
  // Written as a negation so that NaN is refused along with zero and negative radii. The hit is
  // reset here because Cast, which otherwise does it, is not reached.
  if (!(radius > 0)) {
    hit = RaycastHit{};
    return false;
  }
  return Cast(origin, radius, direction, maxDistance, hit, layerMask);
}

int PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::vector<Collider*>& out,
               uint32_t layerMask) {
  // Cleared ahead of the checks, so a refused query leaves an empty list and not the previous
  // results.
  out.clear();
  Vec3 he = Abs(halfExtents);
  if (!(he.x > 0) || !(he.y > 0) || !(he.z > 0) || !InWorld(he) || !InWorld(center) || !Finite(rotation))
    return 0;
  // Queries may come between steps, after transforms were set; without this they would test the
  // old poses.
  Sync();
  btBoxShape box(ToBt(he));
  box.setMargin(0);
  btCollisionObject query;
  query.setCollisionShape(&box);
  btTransform tr(ToBt(rotation.Normalized()), ToBt(center));
  query.setWorldTransform(tr);
  btVector3 qmin, qmax;
  box.getAabb(tr, qmin, qmax);
  // Two stages: the cheap box overlap discards most volumes that are far off, then Bullet's
  // contact test decides on the exact shapes. Movers are left out, as they have no Collider to
  // return.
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
    // Bit i stands for child i of the compound, which MakeBody adds in the order of colliders:
    // bits 101 return colliders 0 and 2. The limit of 64 keeps the shift within range.
    for (size_t i = 0; i < p->colliders.size() && i < 64; ++i)
      if (((cb.parts >> i) & 1u) && p->colliders[i]) out.push_back(p->colliders[i]);
  }
  return static_cast<int>(out.size());
}

bool PhysicsWorld::Cast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask) {
  hit = RaycastHit{};
  float len = direction.Length();
  // The negated comparisons also turn away NaN. An infinite maxDistance is accepted and cut to
  // kMaxRay below, but an infinite direction has no usable unit vector.
  if (!(len > 1e-6f) || !std::isfinite(len) || !(maxDistance > 0) || !InWorld(origin) || !InWorld(radius))
    return false;
  Vec3 dir = direction / len;
  float dist = std::min(maxDistance, kMaxRay);
  // Has to run before UpdateTree: a fixed volume found moving here marks the tree dirty, and the
  // cast needs the rebuilt one.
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
  // The distance is how far the sphere's centre travels, so the contact lies one radius back along
  // the normal. Radius 0.5 cast down from y = 10 onto a floor at 0 gives distance 9.5, centre at
  // 0.5 and point at 0.
  hit.point = origin + dir * cb.best - hit.normal * radius;
  hit.distance = cb.best;
  return true;
}

void PhysicsWorld::ReportOnce(uint32_t& flags, uint32_t bit, const GameObject& obj, std::string_view field,
                std::string_view message) {
  // One message per bit, not per cause: after a position report, a later one using the same flags
  // and bit stays silent even if its text differs.
  if (flags & bit) return;
  flags |= bit;
  engine().log().ConfigError(scene().file(), obj.traceName(), field, message);
}

bool PhysicsWorld::PoseOk(const GameObject& obj, uint32_t& flags, const char* message) {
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

// Returns a pointer owned by p.shapes, or null for a shape that cannot be built. Scale is baked
// into the size, and PlaceProxy updates the pose alone, so a new scale takes a Rebuild to show.
// The centre is checked here but applied by the caller.
btCollisionShape* PhysicsWorld::MakeShape(Collider& c, Proxy& p) {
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
    // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, 3, 2) becomes
    // 1.5.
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
    // Bullet wants the length between the cap centres, while height covers the caps too. Radius
    // 0.5 and height 2, stretched 1.5 times along the axis, give 3 - 1 = 2. A height below the
    // diameter gives 0, which is a sphere.
    float cyl = std::max(0.0f, cap->height * along - 2 * r);
    if (axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, cyl);
    else if (axis == 1) shape = std::make_unique<btCapsuleShape>(r, cyl);
    else shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
  } else if (auto* m = dynamic_cast<MeshCollider*>(&c)) {
    size_t nv = m->vertices.size();
    bool ok = !m->triangles.empty() && m->triangles.size() % 3 == 0;
    // Every index is checked before any is used, as the triangle loop below reads the vertices
    // without checks.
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
    // The shape keeps a pointer to the triangle mesh and does not own it, so the proxy must hold
    // the mesh for as long as the shape.
    p.meshes.push_back(std::move(mesh));
  } else {
    return nullptr;
  }
  p.shapes.push_back(std::move(shape));
  return p.shapes.back().get();
}

// Builds one body from all solid colliders whose shapes are valid, or returns null when none is.
// Bad mass or speed is reported and replaced instead of losing the body. The caller still has to
// register the result with AddProxy.
std::unique_ptr<Proxy> PhysicsWorld::MakeBody(GameObject& obj, RigidBody& rb, const ColliderList& solids) {
  auto p = std::make_unique<Proxy>();
  Vec3 s = obj.transform().lossyScale();
  PoolList<std::pair<btCollisionShape*, Collider*>> parts;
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
    // Changes the local copy alone: the RigidBody keeps its setting, and the proxy's kind tells
    // what was really built.
    kinematic = true;
  }
  btCollisionShape* root = nullptr;
  if (parts.size() == 1) {
    root = parts[0].first;
    // A lone shape needs no compound: the body sits at the collider's centre, and this offset
    // leads back to the object's origin. With several, the centres go into the child transforms
    // and the body sits at the object's origin.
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
    // Keeps it active while it stands still, which is what lets Simulating count it as able to
    // wake a sleeping body.
    body->setActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setLinearVelocity(ToBt(rb.velocity_));
    // Without the flag, Bullet gives the body the world's gravity when it is added.
    if (!rb.useGravity) body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  }
  p->kind = kinematic ? Kind::Kinematic : Kind::Dynamic;
  p->rigid = &rb;
  p->mobile = kinematic;
  p->co = std::move(body);
  rb.body_ = p.get();
  return p;
}

void PhysicsWorld::AddProxy(Proxy& p) {
  p.co->setUserPointer(&p);
  // Placed before it joins the world, so that its first broadphase box is made where it stands.
  // Forced, as there is no earlier pose to compare with.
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
  // The slot is the index in all_, and the mover's sweeps order their candidates by it.
  p.slot = static_cast<int>(all_.size());
  all_.push_back(&p);
  if (p.kind == Kind::Mover || p.kind == Kind::Dynamic) p.mobile = true;
  if (p.mobile) mobile_.push_back(&p);
  else Watch(*p.object);
  treeDirty_ = true;
}

void PhysicsWorld::RemoveProxy(Proxy& p) {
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
  // Closing the gap shifts what follows: with the second of four removed, slot 2 becomes 1 and
  // slot 3 becomes 2.
  for (size_t i = 0; i < all_.size(); ++i) all_[i]->slot = static_cast<int>(i);
  p.slot = -1;
  mobile_.erase(std::remove(mobile_.begin(), mobile_.end(), &p), mobile_.end());
  // The tree holds raw proxy pointers, so it must be rebuilt before anything walks it again.
  treeDirty_ = true;
}

void PhysicsWorld::Forget(Proxy& p) {
  for (Collider* c : p.colliders)
    if (c && c->body == &p) c->body = nullptr;
  if (p.rigid && p.rigid->body_ == &p) p.rigid->body_ = nullptr;
  if (p.mover && p.mover->body == &p) p.mover->body = nullptr;
}

bool PhysicsWorld::PlaceProxy(Proxy& p, bool force) {
  Transform& t = p.object->transform();
  Vec3 pos = t.position();
  Quat rot = p.upright ? Quat::Identity() : t.rotation();
  if (p.kind == Kind::Mover) p.offset = p.mover->center;  // crouching moves it
  p.placed = scene().transformClock();
  if (!force && pos == p.lastPos && rot == p.lastRot && p.offset == p.lastOffset) return false;
  // An upright capsule does not turn with its object, but its centre still does: an off-axis
  // centre circles the object as it yaws.
  Vec3 origin = pos + (p.upright ? t.rotation() : rot) * p.offset;
  if (!InWorld(origin) || !Finite(rot)) {
    // Kept where it was; the move is looked at again next time.
    PoseOk(*p.object, p.reported, kLeftRange);
    // PoseOk finds nothing wrong when the position is in range and the offset alone carries the
    // volume out, so that case is reported here.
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
    // Kinematic bodies are left out on purpose: Bullet measures their speed from the gap between
    // this transform and the new one, and closing it would make them push as if at rest.
    p.co->setInterpolationWorldTransform(tr);
  }
  return true;
}

// A parent's move shifts the volume without touching the object's own transform, so the whole
// chain is compared. A parent changed at clock 12 makes a proxy placed at 10 stale.
bool PhysicsWorld::Stale(const Proxy& p) {
  for (const GameObject* o = p.object; o; o = o->parent())
    if (o->transform().changed() > p.placed) return true;
  return false;
}

void PhysicsWorld::Watch(GameObject& o) {
  for (GameObject* g = &o; g; g = g->parent()) g->transform().SetWatched(true);
}

// Clears all marks before setting any: a fixed and a moving volume can share a parent, and
// clearing as it goes could drop a mark the fixed one needs.
void PhysicsWorld::Rewatch() {
  for (Proxy* p : all_)
    for (GameObject* g = p->object; g; g = g->parent()) g->transform().SetWatched(false);
  for (Proxy* p : all_)
    if (!p->mobile) Watch(*p->object);
}

// Brings Bullet's poses up to date with the transforms. Followed volumes are looked at on each
// call, fixed ones only when the watched clock has advanced, so a level at rest costs no walk over
// all_.
void PhysicsWorld::Sync() {
  const uint64_t clock = scene().transformClock(), watched = scene().watchedClock();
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
    // The volume leaves the fixed part of the ray tree for its loose list, which is tested with
    // its current box.
    treeDirty_ = true;
    started = true;
  }
  if (started) Rewatch();
}

bool PhysicsWorld::WriteBack() {
  bool any = false;
  for (Proxy* p : mobile_) {
    if (p->kind != Kind::Dynamic) continue;
    auto* body = btRigidBody::upcast(p->co.get());
    if (!body->isActive()) continue;  // asleep where it was written last
    any = true;
    const btTransform& tr = p->co->getWorldTransform();
    Quat rot = FromBt(tr.getRotation()).Normalized();
    // Undoes PlaceProxy's offset: an unrotated body at y = 5 with an offset of 1 up puts the
    // object at 4.
    Vec3 pos = FromBt(tr.getOrigin()) - rot * p->offset;
    if (!InWorld(pos) || !Finite(rot)) {
      // Fell out of the world: it stops where it left it.
      ReportOnce(p->reported, kFPosition, *p->object, "position",
                 "left the world's range (at most 10 km): the body stops");
      body->setLinearVelocity(btVector3(0, 0, 0));
      body->setAngularVelocity(btVector3(0, 0, 0));
      // The body no longer counts as active, so later calls skip it and it does not keep
      // Simulating true.
      body->forceActivationState(DISABLE_SIMULATION);
      continue;
    }
    Transform& t = p->object->transform();
    t.SetPosition(pos);
    t.SetRotation(rot);
    // Read back instead of reusing pos, so that PlaceProxy later compares against exactly what the
    // transform returns.
    p->lastPos = t.position();
    p->lastRot = t.rotation();
    p->placed = scene().transformClock();  // written from the body: no teleport
    if (p->rigid) p->rigid->velocity_ = FromBt(body->getLinearVelocity());
  }
  return any;
}

// A part number out of range falls back to the first collider. The result can be null, as Forget
// empties slots in place.
Collider* PhysicsWorld::ColliderOf(const Proxy& p, int part) {
  if (p.colliders.empty()) return nullptr;
  if (p.colliders.size() == 1) return p.colliders[0];
  return part >= 0 && static_cast<size_t>(part) < p.colliders.size() ? p.colliders[part] : p.colliders[0];
}

// Rebuilding waits for the first query that needs the tree, so a run of added or removed volumes
// costs one build.
void PhysicsWorld::UpdateTree() {
  if (!treeDirty_) return;
  tree_.Build(all_);
  treeDirty_ = false;
}

}  // namespace eng
