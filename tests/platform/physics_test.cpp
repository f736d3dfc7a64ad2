// Physics queries, bodies, trigger and contact events, and the character
// mover, on small real scenes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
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
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    eng::EngineOptions o;
    o.dataDir = dir.string();
    o.quietLog = true;
    engine = std::make_unique<eng::Engine>(o);
    loaded = engine->scenes().LoadFileNow(std::string(HORROR_TEST_FIXTURES) + "/physics/" + fixture);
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
  eng::EngineOptions o;
  o.dataDir = World::UniqueDir().string();
  o.quietLog = true;
  eng::Engine e(o);
  std::vector<std::string> lines;
  e.trace().SetSink([&](const std::string& l) {
    if (l.find("\"ev\":\"log\"") != std::string::npos || l.find("\"log\"") != std::string::npos) lines.push_back(l);
  });
  ASSERT_TRUE(e.scenes().LoadFileNow(std::string(HORROR_TEST_FIXTURES) + "/physics/bad.json"));
  auto logged = [&](const char* object, const char* field) {
    for (const auto& l : lines)
      if (l.find(std::string("object \\\"") + object + "\\\"") != std::string::npos &&
          l.find(std::string("field \\\"") + field + "\\\"") != std::string::npos && l.find("bad.json") != std::string::npos)
        return true;
    return false;
  };
  EXPECT_TRUE(logged("flatbox", "BoxCollider.size"));
  EXPECT_TRUE(logged("ball", "SphereCollider.radius"));
  EXPECT_TRUE(logged("pill", "CapsuleCollider.height"));
  EXPECT_TRUE(logged("nomesh", "MeshCollider.triangles"));
  EXPECT_TRUE(logged("badmesh", "MeshCollider.triangles"));
  EXPECT_TRUE(logged("navigation", "agentRadius"));
  EXPECT_TRUE(logged("navigation", "cellsize"));
  EXPECT_EQ(e.scene()->FindById("ball")->GetComponent<eng::Collider>()->body, nullptr);
  std::error_code ec;
  std::filesystem::remove_all(o.dataDir, ec);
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

}  // namespace
