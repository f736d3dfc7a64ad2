// Physics queries, bodies, trigger and contact events, and the character
// mover, on small real scenes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/scene.h"

namespace {

using eng::Vec3;

// Counts the events its object receives.
class PhysicsProbe : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<PhysicsProbe>&) {}
  void OnTriggerEnter(eng::GameObject& other) override { enters.push_back(other.id()); }
  void OnTriggerExit(eng::GameObject& other) override { exits.push_back(other.id()); }
  void OnCollisionEnter(const eng::Collision& c) override {
    contacts.push_back(c.other ? c.other->id() : "");
    speeds.push_back(c.relativeSpeed);
  }
  std::vector<std::string> enters, exits, contacts;
  std::vector<float> speeds;
};
ENG_REGISTER_COMPONENT(PhysicsProbe);

constexpr float kDt = 0.02f;

struct World {
  explicit World(const char* fixture) : dir(UniqueDir()) {
    Start();
    loaded = engine->scenes().LoadFileNow(std::string(HORROR_TEST_FIXTURES) + "/physics/" + fixture);
  }
  // A scene written from `text` into the test's own directory.
  World(const std::string& name, const std::string& text) : dir(UniqueDir()) {
    Start();
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    std::ofstream(path) << text;
    loaded = engine->scenes().LoadFileNow(path);
  }
  void Start() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    eng::EngineOptions o;
    o.dataDir = dir.string();
    o.quietLog = true;
    engine = std::make_unique<eng::Engine>(o);
    engine->trace().SetSink([this](const std::string& l) {
      if (l.find("\"log\"") != std::string::npos) logLines.push_back(l);
    });
  }
  // Whether a configuration error named the scene file, the object and the field.
  bool Logged(const std::string& file, const std::string& object, const std::string& field) const {
    for (const auto& l : logLines)
      if (l.find("object \\\"" + object + "\\\"") != std::string::npos &&
          l.find("field \\\"" + field + "\\\"") != std::string::npos && l.find(file) != std::string::npos)
        return true;
    return false;
  }
  ~World() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // One directory per test and process: ctest runs tests side by side.
  static std::filesystem::path UniqueDir() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(testing::TempDir()) /
           ("physics_" + std::string(info ? info->name() : "x") + "_" + std::to_string(::getpid()));
  }
  eng::Scene& scene() { return *engine->scene(); }
  eng::Physics& physics() { return eng::PhysicsOf(scene()); }
  eng::GameObject& obj(const char* id) { return *scene().FindById(id); }
  template <class T>
  T& get(const char* id) {
    return *obj(id).GetComponent<T>();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(kDt);
  }
  std::filesystem::path dir;
  std::unique_ptr<eng::Engine> engine;
  std::vector<std::string> logLines;
  bool loaded = false;
};

TEST(PhysicsQueries, RaysSeeWallsByLayer) {
  World w("level.json");
  ASSERT_TRUE(w.loaded);
  struct Case {
    const char* what;
    Vec3 origin, dir;
    float length;
    uint32_t mask;
    const char* hit;  // nullptr: no hit
    float distance;
  };
  const Case cases[] = {
      {"blocked by the wall", {0, 1, 2}, {0, 0, 1}, 20, eng::kDefaultRaycastLayers, "wall", 2.8f},
      {"too short to reach it", {0, 1, 2}, {0, 0, 1}, 2.5f, eng::kDefaultRaycastLayers, nullptr, 0},
      {"mask without the wall's layer", {0, 1, 2}, {0, 0, 1}, 20, ~(1u << 8), nullptr, 0},
      {"layer 2 ignored by default", {0, 1, -2}, {0, 0, -1}, 20, eng::kDefaultRaycastLayers, "door3", 5.95f},
      {"layer 2 seen with every layer", {0, 1, -2}, {0, 0, -1}, 20, eng::kAllLayers, "glass", 2.8f},
      {"down onto the floor", {20, 3, 20}, {0, -2, 0}, 10, eng::kDefaultRaycastLayers, "floor", 3.0f},
      {"a sphere", {-12, 1, 0}, {-1, 0, 0}, 10, eng::kDefaultRaycastLayers, "ball", 2.5f},
      {"from inside the sphere", {-15, 1, 0}, {1, 0, 0}, 2, eng::kDefaultRaycastLayers, nullptr, 0},
      {"a capsule's side", {-12, 1, 5}, {-1, 0, 0}, 10, eng::kDefaultRaycastLayers, "post", 2.7f},
      {"a capsule's cap", {-15, 5, 5}, {0, -1, 0}, 10, eng::kDefaultRaycastLayers, "post", 3.0f},
      {"a mesh", {-15.5f, 3, -5.2f}, {0, -1, 0}, 10, eng::kDefaultRaycastLayers, "shelf", 2.0f},
  };
  for (const Case& c : cases) {
    eng::RaycastHit hit;
    bool any = w.physics().Raycast(c.origin, c.dir, c.length, hit, c.mask);
    ASSERT_EQ(any, c.hit != nullptr) << c.what;
    if (!c.hit) continue;
    EXPECT_EQ(hit.object->id(), c.hit) << c.what;
    EXPECT_NEAR(hit.distance, c.distance, 0.02f) << c.what;
    EXPECT_NEAR(Vec3::Distance(hit.point, c.origin + c.dir.Normalized() * c.distance), 0, 0.02f) << c.what;
    EXPECT_NEAR(Vec3::Dot(hit.normal, c.dir.Normalized()), -1, 0.01f) << c.what;
    EXPECT_EQ(hit.collider, hit.object->GetComponent<eng::Collider>()) << c.what;
  }
}

TEST(PhysicsQueries, SwitchedOffObjectsAndCollidersLeaveTheWorld) {
  World w("level.json");
  eng::RaycastHit hit;
  auto wallHit = [&] { return w.physics().Raycast({0, 1, 2}, {0, 0, 1}, 20, hit) && hit.object->id() == "wall"; };
  ASSERT_TRUE(wallHit());
  w.obj("wall").SetActive(false);
  EXPECT_FALSE(wallHit());
  w.obj("wall").SetActive(true);
  EXPECT_TRUE(wallHit());
  w.get<eng::BoxCollider>("wall").SetEnabled(false);
  EXPECT_FALSE(wallHit());
  w.get<eng::BoxCollider>("wall").SetEnabled(true);
  EXPECT_TRUE(wallHit());
}

TEST(PhysicsQueries, MovedVolumesFollowTheirObjects) {
  World w("level.json");
  eng::RaycastHit hit;
  // A door turned aside by game code between frames no longer blocks.
  ASSERT_TRUE(w.physics().Raycast({-3, 1, 6}, {0, 0, 1}, 5, hit));
  EXPECT_EQ(hit.object->id(), "door1");
  w.obj("door1").transform().SetPosition({-30, 1, 8});
  w.Frames(1);
  EXPECT_FALSE(w.physics().Raycast({-3, 1, 6}, {0, 0, 1}, 5, hit));
  // Once seen moving, it is followed within a frame too.
  w.obj("door1").transform().SetPosition({-3, 1, 8});
  EXPECT_TRUE(w.physics().Raycast({-3, 1, 6}, {0, 0, 1}, 5, hit));
}

TEST(PhysicsQueries, SphereCastUnderLowCeiling) {
  World w("level.json");
  eng::RaycastHit hit;
  ASSERT_TRUE(w.physics().SphereCast({8, 0.5f, 0}, 0.3f, {0, 1, 0}, 5, hit));
  EXPECT_EQ(hit.object->id(), "ceiling");
  EXPECT_NEAR(hit.distance, 0.7f, 0.02f);
  EXPECT_NEAR(hit.normal.y, -1, 0.01f);
  EXPECT_NEAR(hit.point.y, 1.5f, 0.01f);
  EXPECT_FALSE(w.physics().SphereCast({-8, 0.5f, 0}, 0.3f, {0, 1, 0}, 5, hit));
  EXPECT_EQ(hit.object, nullptr);
  // From inside the player's own capsules (a crouched head looking for room
  // to stand): they are not in the way.
  EXPECT_FALSE(w.physics().SphereCast({0, 1.2f, 0}, 0.3f, {0, 1, 0}, 5, hit));
  // Grazing past the door's edge (x -3.5, z 7.95) 0.2 to its side: the sphere
  // meets the edge at sqrt(0.3^2 - 0.2^2) before it, not at a flat face.
  ASSERT_TRUE(w.physics().SphereCast({-3.7f, 1, 6}, 0.3f, {0, 0, 1}, 5, hit, eng::kAllLayers));
  EXPECT_EQ(hit.object->id(), "door1");
  EXPECT_NEAR(hit.distance, 1.95f - std::sqrt(0.05f), 0.01f);
  EXPECT_NEAR(hit.point.x, -3.5f, 0.01f);
  EXPECT_FALSE(w.physics().SphereCast({-3.9f, 1, 6}, 0.3f, {0, 0, 1}, 5, hit, eng::kAllLayers));
}

TEST(PhysicsQueries, BoxOverlapFindsTheDoorsInside) {
  World w("level.json");
  std::vector<eng::Collider*> found;
  int n = w.physics().OverlapBox({0, 1.5f, 8}, {5, 1, 1}, eng::Quat::Identity(), found);
  std::vector<std::string> ids;
  for (auto* c : found) ids.push_back(c->gameObject().id());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(n, 2);
  EXPECT_EQ(ids, (std::vector<std::string>{"door1", "door2"}));
  // Turned a quarter, the same box misses them and reaches the wall instead.
  n = w.physics().OverlapBox({0, 1.5f, 8}, {5, 1, 1}, eng::Quat::Euler(0, 90, 0), found);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(found[0]->gameObject().id(), "wall");
  // Triggers are seen too; a mask leaves layers out.
  n = w.physics().OverlapBox({0, 1, -5}, {0.5f, 0.5f, 0.5f}, eng::Quat::Identity(), found, ~(1u << 2));
  EXPECT_EQ(n, 0);
}

TEST(PhysicsEvents, TriggerEnterAndLeaveOnceEach) {
  World w("events.json");
  auto& mover = w.get<eng::CharacterMover>("player");
  auto& zone = w.get<PhysicsProbe>("zone");
  auto& player = w.get<PhysicsProbe>("player");
  // Walks through the zone (x 2..4) at 2 m/s: in at about x 1.6, out at 4.4.
  std::vector<float> enteredAt, leftAt;
  for (int i = 0; i < 200; ++i) {
    size_t e = zone.enters.size(), x = zone.exits.size();
    w.engine->SetFrameHook([&] { mover.SimpleMove({2, 0, 0}); });
    w.Frames(1);
    if (zone.enters.size() > e) enteredAt.push_back(w.obj("player").transform().position().x);
    if (zone.exits.size() > x) leftAt.push_back(w.obj("player").transform().position().x);
  }
  w.engine->SetFrameHook(nullptr);
  EXPECT_EQ(zone.enters, std::vector<std::string>{"player"});
  EXPECT_EQ(zone.exits, std::vector<std::string>{"player"});
  EXPECT_EQ(player.enters, std::vector<std::string>{"zone"});
  EXPECT_EQ(player.exits, std::vector<std::string>{"zone"});
  ASSERT_EQ(enteredAt.size(), 1u);
  ASSERT_EQ(leftAt.size(), 1u);
  EXPECT_NEAR(enteredAt[0], 1.6f, 0.06f);
  EXPECT_NEAR(leftAt[0], 4.4f, 0.06f);
}

TEST(PhysicsEvents, KinematicBodyAndSwitchingOffEndTheStay) {
  World w("events.json");
  auto& zone = w.get<PhysicsProbe>("zone");
  w.obj("lift").transform().SetPosition({3, 1, 0});
  w.Frames(1);
  EXPECT_EQ(zone.enters, std::vector<std::string>{"lift"});
  w.Frames(5);
  EXPECT_EQ(zone.enters.size(), 1u);
  // Rebuilding its volume inside the zone is no leave and enter.
  w.get<eng::SphereCollider>("lift").radius = 0.6f;
  w.get<eng::SphereCollider>("lift").Refresh();
  w.Frames(2);
  EXPECT_EQ(zone.enters.size(), 1u);
  EXPECT_TRUE(zone.exits.empty());
  // Switched off inside, the lift leaves; the zone hears it.
  w.obj("lift").SetActive(false);
  w.Frames(1);
  EXPECT_EQ(zone.exits, std::vector<std::string>{"lift"});
  EXPECT_TRUE(w.get<PhysicsProbe>("lift").exits.empty());
}

// A trigger of every common shape, turned so that no axis lines up, and a
// kinematic probe set down just inside or just outside it: one enter exactly
// when the volumes overlap.
TEST(PhysicsEvents, TriggerShapesOverlapExactlyWhenTurned) {
  // Zones at the origin; the probe's centre at `at`. Turned 45 degrees about
  // x and then 54.74 about y, a unit box's corner points straight along +x.
  const char* box = R"({"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1]})";
  const char* sphere = R"({"type": "SphereCollider", "isTrigger": true, "radius": 0.5})";
  const char* capsule = R"({"type": "CapsuleCollider", "isTrigger": true, "radius": 0.25, "height": 2})";
  struct Case {
    const char* what;
    const char* zone;
    const char* zoneRotation;
    const char* probe;  // a shape on a kinematic body
    Vec3 at;
    bool inside;
  };
  const float corner = std::sqrt(3.0f) / 2;  // the box's half diagonal
  const Case cases[] = {
      {"sphere by a box's corner, inside", box, "[45, 54.7356, 0]", sphere, {corner + 0.49f, 0, 0}, true},
      {"sphere by a box's corner, outside", box, "[45, 54.7356, 0]", sphere, {corner + 0.52f, 0, 0}, false},
      {"box corners meeting, inside", box, "[45, 54.7356, 0]", box, {corner + 0.49f, 0, 0}, true},
      {"box corner on a face, outside", box, "[45, 54.7356, 0]", box, {corner + 0.52f, 0, 0}, false},
      {"upright capsule by a turned box, inside", box, "[45, 54.7356, 0]", capsule, {corner + 0.24f, 0, 0}, true},
      {"upright capsule by a turned box, outside", box, "[45, 54.7356, 0]", capsule, {corner + 0.27f, 0, 0}, false},
      {"capsules crossed, inside", capsule, "[0, 0, 90]", capsule, {0.3f, 0, 0.49f}, true},
      {"capsules crossed, outside", capsule, "[0, 0, 90]", capsule, {0.3f, 0, 0.52f}, false},
      {"sphere by a capsule's cap, inside", capsule, "[0, 0, 30]", sphere, {-0.5f * 0.75f, 0.866f * 0.75f + 0.74f, 0},
       true},
      {"sphere by a capsule's cap, outside", capsule, "[0, 0, 30]", sphere,
       {-0.5f * 0.75f, 0.866f * 0.75f + 0.77f, 0}, false},
      {"spheres, inside", sphere, "[0, 0, 0]", sphere, {0, 0, 0.99f}, true},
      {"spheres, outside", sphere, "[0, 0, 0]", sphere, {0, 0, 1.02f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string scene = std::string(R"({"objects": [
      {"id": "zone", "rotation": )") + c.zoneRotation + R"(, "components": [)" + c.zone +
                              R"(, {"type": "PhysicsProbe"}]},
      {"id": "probe", "position": [9, 9, 9], "components": [)" + c.probe +
                              R"(, {"type": "RigidBody", "isKinematic": true}]}]})";
    World w("shapes.json", scene);
    ASSERT_TRUE(w.loaded);
    w.Frames(1);
    w.obj("probe").transform().SetPosition(c.at);
    w.Frames(2);
    EXPECT_EQ(w.get<PhysicsProbe>("zone").enters.size(), c.inside ? 1u : 0u);
  }
}

// Volumes follow what moved them, at once: a parent carrying a fixed box,
// and a box moved by hand, are seen by the next query of the same frame.
TEST(PhysicsQueries, MovedParentsAndObjectsAreSeenByTheNextQuery) {
  World w("moved.json", R"({"objects": [
    {"id": "cart", "position": [0, 0, 0]},
    {"id": "crate", "parent": "cart", "position": [0, 1, 5], "components": [{"type": "BoxCollider"}]},
    {"id": "wall", "position": [3, 1, 5], "components": [{"type": "BoxCollider"}]}]})");
  ASSERT_TRUE(w.loaded);
  w.Frames(2);
  eng::RaycastHit hit;
  auto hits = [&](float x) { return w.physics().Raycast({x, 1, -5}, {0, 0, 1}, 12, hit) ? hit.object->id() : ""; };
  ASSERT_EQ(hits(0), "crate");
  w.obj("cart").transform().SetPosition({-2, 0, 0});  // carries the crate along
  EXPECT_EQ(hits(0), "");
  EXPECT_EQ(hits(-2), "crate");
  w.obj("wall").transform().SetPosition({0, 1, 5});
  EXPECT_EQ(hits(0), "wall");
  w.Frames(1);
  w.obj("cart").transform().SetLocalRotation(eng::Quat::Euler({0, 90, 0}));  // the crate swings to (3, 1, 0)
  EXPECT_EQ(hits(-2), "");
  EXPECT_EQ(hits(3), "crate");
}

// A crate asleep on the floor is not stepped, and wakes when something that
// moves pushes it.
TEST(PhysicsBodies, ASleepingCrateWakesWhenPushed) {
  World w("events.json");
  w.Frames(200);  // falls and comes to rest
  const Vec3 rest = w.obj("crate").transform().position();
  ASSERT_NEAR(rest.y, 0.25f, 0.05f);
  w.Frames(50);
  EXPECT_EQ(w.obj("crate").transform().position(), rest);
  // The zone moved by hand, first aside and then onto it, while the world
  // steps for the lift falling elsewhere: a fixed volume neither wakes the
  // crate nor touches it.
  const size_t contacts = w.get<PhysicsProbe>("crate").contacts.size();
  w.get<eng::BoxCollider>("zone").isTrigger = false;
  w.get<eng::BoxCollider>("zone").Refresh();
  w.obj("zone").transform().SetPosition({3, 1, 5});
  w.Frames(1);
  w.obj("zone").transform().SetPosition({rest.x + 1.2f, 1, rest.z});
  w.get<eng::RigidBody>("lift").SetKinematic(false);
  w.Frames(20);
  EXPECT_EQ(w.obj("crate").transform().position(), rest);
  EXPECT_EQ(w.get<PhysicsProbe>("crate").contacts.size(), contacts);
  w.obj("zone").SetActive(false);
  w.get<eng::RigidBody>("lift").SetKinematic(true);
  // The kinematic lift slides into it from the side at 1.5 m/s.
  for (int i = 0; i < 60; ++i) {
    w.obj("lift").transform().SetPosition({rest.x - 2 + 0.03f * i, 0.5f, rest.z});
    w.Frames(1);
  }
  EXPECT_GT(w.obj("crate").transform().position().x, rest.x + 0.3f);
}

TEST(PhysicsEvents, FallingCrateReportsContactSpeed) {
  World w("events.json");
  auto& crate = w.get<PhysicsProbe>("crate");
  auto& body = w.get<eng::RigidBody>("crate");
  EXPECT_FALSE(body.isKinematic());
  w.Frames(100);
  ASSERT_FALSE(crate.contacts.empty());
  EXPECT_EQ(crate.contacts[0], "floor");
  EXPECT_GT(crate.speeds[0], 2.0f);
  EXPECT_NEAR(crate.speeds[0], std::sqrt(2 * 9.81f * 2.75f), 0.8f);
  // It came to rest on the floor, and its object followed.
  EXPECT_NEAR(w.obj("crate").transform().position().y, 0.25f, 0.05f);
  EXPECT_NEAR(body.velocity().Length(), 0, 0.05f);
}

TEST(PhysicsBodies, KinematicBodyHoldsUntilMadeDynamic) {
  World w("events.json");
  auto& lift = w.get<eng::RigidBody>("lift");
  w.Frames(20);
  EXPECT_NEAR(w.obj("lift").transform().position().y, 5, 1e-4f);
  lift.SetKinematic(false);
  w.Frames(100);
  EXPECT_NEAR(w.obj("lift").transform().position().y, 0.5f, 0.05f);
  // A velocity given to a dynamic body moves it.
  lift.SetVelocity({2, 0, 0});
  EXPECT_NEAR(lift.velocity().x, 2, 1e-4f);
  w.Frames(10);
  EXPECT_GT(w.obj("lift").transform().position().x, -10 + 0.2f);
}

TEST(PhysicsBodies, MadeDynamicRightAfterLoadFallsStraightDown) {
  // A lock made to fall as soon as its chapter starts: the jump from the
  // origin to where the body was placed must not become its speed.
  World w("events.json");
  auto& lift = w.get<eng::RigidBody>("lift");
  w.Frames(1);
  eng::Vec3 start = w.obj("lift").transform().position();
  lift.SetKinematic(false);
  w.Frames(5);
  eng::Vec3 now = w.obj("lift").transform().position();
  EXPECT_NEAR(now.x, start.x, 1e-3f);
  EXPECT_NEAR(now.z, start.z, 1e-3f);
  EXPECT_LT(now.y, start.y);
  EXPECT_GT(now.y, start.y - 1.0f);
}

// ---- the character mover ----------------------------------------------------------

struct MoverRun {
  World& w;
  eng::CharacterMover& m;
  explicit MoverRun(World& world) : w(world), m(world.get<eng::CharacterMover>("player")) {}
  void Place(Vec3 p) {
    w.obj("player").transform().SetPosition(p);
  }
  void Move(Vec3 v, int frames) {
    w.engine->SetFrameHook([this, v] { m.SimpleMove(v); });
    w.Frames(frames);
    w.engine->SetFrameHook(nullptr);
  }
  Vec3 pos() { return w.obj("player").transform().position(); }
  float bottom() { return pos().y + m.center.y - m.height / 2; }
};

TEST(CharacterMover, StandsOnTheFloorAndSlidesAlongWalls) {
  World w("level.json");
  MoverRun r(w);
  r.Move({0, 0, 0}, 5);
  EXPECT_TRUE(r.m.isGrounded());
  EXPECT_NEAR(r.bottom(), 0, 0.03f);
  // Diagonally into the wall (its face at z 4.8): stops at the face, keeps going in x.
  r.Place({-4, 0, 3});
  r.Move({2, 5, 2}, 100);
  EXPECT_NEAR(r.pos().z, 4.8f - 0.4f, 0.05f);
  EXPECT_NEAR(r.pos().x, 0, 0.1f);
  EXPECT_TRUE(r.m.isGrounded());
  EXPECT_NEAR(r.bottom(), 0, 0.03f);  // the vertical part of the velocity is ignored
  EXPECT_NEAR(r.m.velocity().z, 0, 0.05f);
  EXPECT_NEAR(r.m.velocity().x, 2, 0.05f);
}

TEST(CharacterMover, PlacedExactlyOnTheFloorIsGroundedAtItsFirstMove) {
  World w("level.json");
  MoverRun r(w);
  r.Move({0, 0, 0}, 5);
  // A respawn puts the capsule's bottom exactly on the floor: the first move
  // must find the ground, not fall into it for a few frames.
  r.Place({r.pos().x, r.pos().y - r.bottom(), r.pos().z});
  r.Move({0, 0, 0}, 1);
  EXPECT_TRUE(r.m.isGrounded());
  EXPECT_NEAR(r.bottom(), 0, 0.03f);
}

TEST(CharacterMover, ClimbsASmallStep) {
  World w("level.json");
  MoverRun r(w);
  r.Place({12, 0, 0});
  r.Move({2, 0, 0}, 60);
  EXPECT_NEAR(r.pos().x, 14.4f, 0.05f);  // not held up by the step
  EXPECT_NEAR(r.bottom(), 0.2f, 0.03f);
  EXPECT_TRUE(r.m.isGrounded());
}

TEST(CharacterMover, WalksOffALedgeAndFallsUntilLanding) {
  World w("level.json");
  MoverRun r(w);
  r.Place({25, 8, 0});
  r.Move({0, 0, 0}, 3);
  ASSERT_TRUE(r.m.isGrounded());
  float fastest = 0;
  bool fell = false, landed = false;
  w.engine->SetFrameHook([&] { r.m.SimpleMove({3, 0, 0}); });
  for (int i = 0; i < 300 && !landed; ++i) {
    w.Frames(1);
    if (!r.m.isGrounded()) {
      fell = true;
      fastest = std::min(fastest, r.m.velocity().y);
    } else if (fell) {
      landed = true;
    }
  }
  w.engine->SetFrameHook(nullptr);
  EXPECT_TRUE(landed);
  EXPECT_LT(fastest, -10.0f);
  EXPECT_NEAR(r.bottom(), 0, 0.03f);
  EXPECT_GT(r.pos().x, 27.0f);
  r.Move({3, 0, 0}, 1);
  EXPECT_TRUE(r.m.isGrounded());
  EXPECT_NEAR(r.m.velocity().y, 0, 1e-3f);  // gravity reset on the ground
}

TEST(CharacterMover, CrouchingKeepsTheBottomOnTheFloor) {
  World w("level.json");
  MoverRun r(w);
  r.Move({0, 0, 0}, 5);
  struct Pose {
    float height, centerY;
  };
  for (Pose p : {Pose{1.0f, 0.5f}, Pose{2.0f, 1.0f}, Pose{1.2f, 0.6f}, Pose{2.0f, 1.0f}}) {
    r.m.height = p.height;
    r.m.center = {0, p.centerY, 0};
    r.Move({0, 0, 0}, 3);
    EXPECT_NEAR(r.bottom(), 0, 0.03f) << p.height;
    EXPECT_TRUE(r.m.isGrounded()) << p.height;
  }
  // Crouched, it fits under the low ceiling (bottom 1.5); standing it would not.
  r.m.height = 1.0f;
  r.m.center = {0, 0.5f, 0};
  r.Place({4, 0, 0});
  r.Move({2, 0, 0}, 100);
  EXPECT_GT(r.pos().x, 7.5f);
  EXPECT_NEAR(r.bottom(), 0, 0.03f);
}

TEST(CharacterMover, LongWalkAmongWallsStaysOnTheFloor) {
  World w("level.json");
  MoverRun r(w);
  r.Move({0, 0, 0}, 3);
  // Circles of about 6 m through the wall, the glass and the low ceiling's edge.
  float a = 0;
  int airborne = 0;
  float lowest = 1, highest = -1;
  w.engine->SetFrameHook([&] {
    a += 0.01f;
    r.m.SimpleMove({3 * std::cos(a), 0, 3 * std::sin(a)});
  });
  for (int i = 0; i < 2000; ++i) {
    w.Frames(1);
    airborne += !r.m.isGrounded();
    lowest = std::min(lowest, r.bottom());
    highest = std::max(highest, r.bottom());
    Vec3 p = r.pos();
    ASSERT_FALSE(std::fabs(p.x) < 5.4f && p.z > 4.4f && p.z < 5.6f) << "inside the wall at frame " << i;
  }
  w.engine->SetFrameHook(nullptr);
  EXPECT_EQ(airborne, 0);
  EXPECT_GT(lowest, -0.005f);
  EXPECT_LT(highest, 0.02f);
}

TEST(CharacterMover, DoesNotMoveWhilePaused) {
  World w("level.json");
  MoverRun r(w);
  r.Move({0, 0, 0}, 3);
  Vec3 before = r.pos();
  w.engine->time().SetTimeScale(0);
  r.Move({3, 0, 0}, 10);
  EXPECT_EQ(r.pos(), before);
}

// ---- bad content -------------------------------------------------------------------

TEST(PhysicsContent, BadContentNamesTheObjectAndField) {
  World w("bad.json");
  ASSERT_TRUE(w.loaded);
  EXPECT_TRUE(w.Logged("bad.json", "flatbox", "BoxCollider.size"));
  EXPECT_TRUE(w.Logged("bad.json", "ball", "SphereCollider.radius"));
  EXPECT_TRUE(w.Logged("bad.json", "pill", "CapsuleCollider.height"));
  EXPECT_TRUE(w.Logged("bad.json", "nomesh", "MeshCollider.triangles"));
  EXPECT_TRUE(w.Logged("bad.json", "badmesh", "MeshCollider.triangles"));
  EXPECT_TRUE(w.Logged("bad.json", "navigation", "agentRadius"));
  EXPECT_TRUE(w.Logged("bad.json", "navigation", "cellsize"));
  EXPECT_EQ(w.get<eng::Collider>("ball").body, nullptr);
}

TEST(PhysicsContent, BadCollidersAreReportedOnceAndSkipped) {
  World w("bad.json");
  ASSERT_TRUE(w.loaded);
  int errors = w.engine->log().configErrors();
  EXPECT_GE(errors, 5);
  w.Frames(3);
  w.obj("flatbox").SetActive(false);
  w.obj("flatbox").SetActive(true);
  EXPECT_EQ(w.engine->log().configErrors(), errors);  // once, not every rebuild
  eng::RaycastHit hit;
  EXPECT_FALSE(w.physics().Raycast({0, 5, 0}, {0, -1, 0}, 10, hit, eng::kAllLayers));
}

// ---- values out of the world's range ------------------------------------------------

// A floor to stand on and one object with one value out of range. 1e39 is
// beyond a float: it reads as infinity.
std::string RangeScene(const std::string& object) {
  return R"({"objects": [
    {"id": "floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"id": "walker", "position": [0, 0, 0], "components": [
      {"type": "CharacterMover", "height": 2, "radius": 0.4, "center": [0, 1, 0]}]},
    )" + object + "]}";
}

// The world still works: rays find the floor, steps and overlaps run.
void ExpectWorking(World& w) {
  w.engine->SetFrameHook([&] { w.get<eng::CharacterMover>("walker").SimpleMove({1, 0, 0}); });
  w.Frames(5);
  w.engine->SetFrameHook(nullptr);
  eng::RaycastHit hit;
  ASSERT_TRUE(w.physics().Raycast({5, 5, 5}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.object->id(), "floor");
  std::vector<eng::Collider*> out;
  w.physics().OverlapBox({0, 0, 0}, {50, 50, 50}, eng::Quat::Identity(), out);
  EXPECT_GE(out.size(), 1u);
  Vec3 p = w.obj("walker").transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

TEST(PhysicsContent, ValuesOutOfTheWorldAreReportedAndLeftOut) {
  struct Case {
    const char* object;  // one scene object, id "bad"
    const char* field;
  };
  const Case cases[] = {
      {R"({"id": "bad", "components": [{"type": "BoxCollider", "size": [1e39, 1, 1]}]})", "BoxCollider.size"},
      {R"({"id": "bad", "components": [{"type": "BoxCollider", "size": [1, 7777777777777, 1]}]})",
       "BoxCollider.size"},
      {R"({"id": "bad", "components": [{"type": "BoxCollider", "center": [0, -1e39, 0]}]})", "BoxCollider.center"},
      {R"({"id": "bad", "components": [{"type": "SphereCollider", "radius": 7777777777777}]})",
       "SphereCollider.radius"},
      {R"({"id": "bad", "components": [{"type": "CapsuleCollider", "radius": 7777777777777}]})",
       "CapsuleCollider.radius"},
      {R"({"id": "bad", "components": [{"type": "CapsuleCollider", "height": 1e39}]})", "CapsuleCollider.height"},
      {R"({"id": "bad", "components": [{"type": "MeshCollider", "vertices": [[0, 0, 0], [1e39, 0, 0], [0, 0, 1]],
          "triangles": [0, 1, 2]}]})",
       "MeshCollider.vertices"},
      {R"({"id": "bad", "position": [1e39, 0, 0], "components": [{"type": "BoxCollider"}]})", "position"},
      {R"({"id": "bad", "position": [0, 7777777777777, 0], "components": [{"type": "SphereCollider"}]})",
       "position"},
      {R"({"id": "bad", "rotation": [1e39, 0, 0], "components": [{"type": "BoxCollider"}]})", "rotation"},
      {R"({"id": "bad", "scale": [1, 1e39, 1], "components": [{"type": "CapsuleCollider"}]})", "scale"},
      {R"({"id": "bad", "position": [2, 3, 0], "components": [{"type": "BoxCollider"},
          {"type": "RigidBody", "velocity": [0, -1e39, 0]}]})",
       "RigidBody.velocity"},
      {R"({"id": "bad", "position": [2, 3, 0], "components": [{"type": "BoxCollider"},
          {"type": "RigidBody", "mass": 1e39}]})",
       "RigidBody.mass"},
      {R"({"id": "bad", "components": [{"type": "CharacterMover", "radius": 7777777777777}]})",
       "CharacterMover.radius"},
      {R"({"id": "bad", "components": [{"type": "CharacterMover", "height": 1e39}]})", "CharacterMover.height"},
      {R"({"id": "bad", "components": [{"type": "CharacterMover", "center": [0, 1e39, 0]}]})",
       "CharacterMover.center"},
      {R"({"id": "bad", "components": [{"type": "CharacterMover", "gravity": 1e39}]})", "CharacterMover.gravity"},
      {R"({"id": "bad", "components": [{"type": "CharacterMover", "stepOffset": 7777777777777}]})",
       "CharacterMover.stepOffset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    World w("range.json", RangeScene(c.object));
    ASSERT_TRUE(w.loaded);
    eng::GameObject& bad = w.obj("bad");
    // A body or mover driven by that object during the frames.
    w.engine->SetFrameHook([&] {
      if (auto* m = bad.GetComponent<eng::CharacterMover>()) m->SimpleMove({1, 0, 1});
    });
    w.Frames(3);
    w.engine->SetFrameHook(nullptr);
    EXPECT_TRUE(w.Logged("range.json", "bad", c.field));
    ExpectWorking(w);
    // A bad volume is left out of the world (a velocity or mass is replaced).
    if (auto* col = bad.GetComponent<eng::Collider>(); col && !bad.GetComponent<eng::RigidBody>())
      EXPECT_EQ(col->body, nullptr);
  }
}

TEST(PhysicsContent, TransformsAndSizesOutOfTheWorldAtRunTimeStayOutOfIt) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    const char* object;  // the object changed, and the field reported
    const char* field;
    void (*change)(eng::GameObject& o, float inf, float nan);
  };
  const Case cases[] = {
      {"a trigger thrown far away", "zone", "position",
       [](eng::GameObject& o, float, float) { o.transform().SetPosition({0, 7777777777777.0f, 0}); }},
      {"a dynamic body thrown to infinity", "crate", "position",
       [](eng::GameObject& o, float inf, float) { o.transform().SetPosition({inf, 0, 0}); }},
      {"a kinematic body turned by nonsense", "lift", "rotation",
       [](eng::GameObject& o, float, float nan) { o.transform().SetRotation({nan, 0, 0, 1}); }},
      {"a body flung", "crate", "RigidBody.velocity",
       [](eng::GameObject& o, float inf, float) { o.GetComponent<eng::RigidBody>()->SetVelocity({0, inf, 0}); }},
      {"a trigger grown without end", "zone", "BoxCollider.size",
       [](eng::GameObject& o, float inf, float) {
         o.GetComponent<eng::BoxCollider>()->size = {inf, 1, 1};
         o.GetComponent<eng::BoxCollider>()->Refresh();
       }},
      {"a trigger scaled without end", "zone", "scale",
       [](eng::GameObject& o, float, float) {
         o.transform().SetLocalScale({1, 1e30f, 1});
         o.GetComponent<eng::BoxCollider>()->Refresh();
       }},
      {"the player thrown far away", "player", "position",
       [](eng::GameObject& o, float, float) { o.transform().SetPosition({-1e20f, 0, 0}); }},
      {"the player grown huge", "player", "CharacterMover.radius",
       [](eng::GameObject& o, float, float) { o.GetComponent<eng::CharacterMover>()->radius = 7777777777777.0f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w("events.json");
    ASSERT_TRUE(w.loaded);
    auto& player = w.get<eng::CharacterMover>("player");
    w.engine->SetFrameHook([&] { player.SimpleMove({1, 0, 0}); });
    w.Frames(3);
    c.change(w.obj(c.object), inf, nan);
    w.Frames(3);
    // Moves of any size or sense reach no further than the world.
    w.engine->SetFrameHook([&] { player.SimpleMove({inf, nan, -inf}); });
    w.Frames(2);
    w.engine->SetFrameHook(nullptr);
    EXPECT_TRUE(w.Logged("events.json", c.object, c.field));
    eng::RaycastHit hit;
    EXPECT_TRUE(w.physics().Raycast({10, 5, 10}, {0, -1, 0}, 10, hit));
    std::vector<eng::Collider*> out;
    w.physics().OverlapBox({0, 0, 0}, {50, 50, 50}, eng::Quat::Identity(), out);
    EXPECT_FALSE(w.physics().Raycast({inf, 0, 0}, {0, -1, 0}, 10, hit));
    EXPECT_FALSE(w.physics().Raycast({0, 1, 0}, {nan, 0, 0}, 10, hit));
    EXPECT_FALSE(w.physics().SphereCast({0, 1, 0}, inf, {1, 0, 0}, 10, hit));
    EXPECT_EQ(w.physics().OverlapBox({0, 0, 0}, {inf, 1, 1}, eng::Quat::Identity(), out), 0);
  }
}

}  // namespace
