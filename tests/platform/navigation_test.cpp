// The navigation mesh bake, its cache, the nearest-point query and path agents.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <vector>
#include <string>

#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/scene.h"

namespace {

using eng::Vec3;

constexpr float kDt = 0.02f;

std::string Fixture(const char* name) { return std::string(HORROR_TEST_FIXTURES) + "/physics/" + name; }

struct NavWorld {
  explicit NavWorld(const char* fixture, const std::filesystem::path& dataDir) {
    eng::EngineOptions o;
    o.dataDir = dataDir.string();
    o.quietLog = true;
    engine = std::make_unique<eng::Engine>(o);
    loaded = engine->scenes().LoadFileNow(Fixture(fixture));
  }
  eng::Scene& scene() { return *engine->scene(); }
  eng::Navigation& nav() { return eng::NavigationOf(scene()); }
  eng::GameObject& obj(const char* id) { return *scene().FindById(id); }
  eng::NavAgent& agent() { return *obj("stalker").GetComponent<eng::NavAgent>(); }
  Vec3 pos() { return obj("stalker").transform().position(); }
  std::unique_ptr<eng::Engine> engine;
  bool loaded = false;
};

class Navigation : public testing::Test {
 protected:
  void SetUp() override {
    // One directory per test and process: ctest runs tests side by side.
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("navigation_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Bakes the fixture's scene once and returns the cache file it left (empty when none).
  std::filesystem::path BakedCache() {
    { NavWorld first("nav.json", dir_); }
    std::filesystem::path file;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) file = e.path();
    return file;
  }
  static std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path dir_;
};

TEST_F(Navigation, AgentWalksAroundTheObstacleAndStops) {
  NavWorld w("nav.json", dir_);
  ASSERT_TRUE(w.loaded);
  ASSERT_TRUE(w.nav().hasMesh());
  auto& a = w.agent();
  Vec3 target{0, 0, 5};
  ASSERT_TRUE(a.SetDestination(target));
  EXPECT_EQ(a.destination(), target);
  float widest = 0;
  bool arrived = false;
  for (int i = 0; i < 1000 && !arrived; ++i) {
    w.engine->Frame(kDt);
    widest = std::max(widest, std::fabs(w.pos().x));
    if (i == 60) {
      // Turned (at angularSpeed) to face the way it walks on the first leg.
      Vec3 v = a.velocity();
      ASSERT_GT(v.Length(), 1.0f);
      EXPECT_LT(Vec3::Angle(w.obj("stalker").transform().forward(), Vec3{v.x, 0, v.z}), 10.0f);
    }
    EXPECT_FALSE(w.pos().x > -8 && w.pos().x < 6 && std::fabs(w.pos().z) < 1) << "walked through the obstacle";
    arrived = i > 5 && !a.hasPath();
  }
  ASSERT_TRUE(arrived);
  float left = Vec3::Distance(w.pos(), target);
  EXPECT_LE(left, 0.5f + 0.1f);
  EXPECT_GT(left, 0.3f);  // it stopped at the stopping distance, not on the point
  EXPECT_GT(widest, 6.0f);  // around an end of the obstacle
  EXPECT_FLOAT_EQ(a.remainingDistance(), 0);
  EXPECT_NEAR(a.velocity().Length(), 0, 1e-4f);
  // Standing still afterwards.
  Vec3 at = w.pos();
  for (int i = 0; i < 20; ++i) w.engine->Frame(kDt);
  EXPECT_LT(Vec3::Distance(at, w.pos()), 0.05f);
}

// Agents look for each other only as far as they can touch: a small agent
// and a big one walking through each other's place never overlap more than a
// step's worth, whichever of them is the smaller.
TEST_F(Navigation, AgentsOfDifferentSizesKeepApart) {
  NavWorld w("nav_two.json", dir_);
  ASSERT_TRUE(w.nav().hasMesh());
  auto& small = w.agent();
  auto& big = *w.obj("big").GetComponent<eng::NavAgent>();
  ASSERT_TRUE(small.SetDestination({0, 0, 5}));
  ASSERT_TRUE(big.SetDestination({0, 0, -5}));
  float closest = 100;
  for (int i = 0; i < 400; ++i) {
    w.engine->Frame(kDt);
    Vec3 d = w.pos() - w.obj("big").transform().position();
    closest = std::min(closest, std::sqrt(d.x * d.x + d.z * d.z));
  }
  EXPECT_GT(closest, 0.3f + 0.9f - 0.15f);
}

// Arrival holds however high above the floor (up to the agent's height) a
// designer put the point, at any speed and frame time and from any start: the
// measure the game asks (Reached) agrees with where the agent stops.
TEST_F(Navigation, AnAgentArrivesAtPointsAboveTheFloorFromAnyStart) {
  NavWorld w("nav.json", dir_);
  ASSERT_TRUE(w.nav().hasMesh());
  auto& a = w.agent();
  struct Motion {
    float speed, dt;
  };
  const float heights[] = {0.0f, 0.1f, 0.5f, 1.0f};
  const float stops[] = {0.3f, 0.0f};
  const Motion motions[] = {{1.2f, 1.0f / 60}, {3.5f, 1.0f / 30}, {8.0f, 0.1f}, {1.2f, 0.1f}};
  const Vec3 offsets[] = {{0, 0, 0}, {0.2f, 0, 0}, {1.5f, 0, 1}, {8, 0, 0}, {0, 0, 10}};  // the last behind the obstacle
  for (float stop : stops)
    for (float h : heights)
      for (const Motion& m : motions)
        for (Vec3 off : offsets) {
          SCOPED_TRACE(testing::Message() << "height " << h << ", stop " << stop << ", speed " << m.speed << ", dt "
                                          << m.dt << ", start offset " << off.x << " " << off.z);
          Vec3 target{-4, h, -5};
          a.stoppingDistance = stop;
          a.speed = m.speed;
          ASSERT_TRUE(a.Warp(Vec3{-4, 0, -5} + off));
          ASSERT_TRUE(a.SetDestination(target));
          bool reached = false;
          for (int i = 0; i < static_cast<int>(40 / m.dt) && !reached; ++i) {
            w.engine->Frame(m.dt);
            reached = a.Reached(target);
          }
          ASSERT_TRUE(reached) << "stands " << a.DistanceTo(target) << " off";
          EXPECT_LE(Vec3::Distance(w.pos(), Vec3{-4, 0, -5}), a.arrivalDistance() + 0.02f);
          // It stops there and stays arrived.
          for (int i = 0; i < static_cast<int>(1 / m.dt); ++i) w.engine->Frame(m.dt);
          EXPECT_TRUE(a.Reached(target));
          EXPECT_FALSE(a.hasPath());
          EXPECT_NEAR(a.velocity().Length(), 0, 1e-4f);
        }
}

TEST_F(Navigation, RemainingDistanceFollowsThePath) {
  NavWorld w("nav.json", dir_);
  auto& a = w.agent();
  a.SetDestination({0, 0, 5});
  for (int i = 0; i < 5; ++i) w.engine->Frame(kDt);
  ASSERT_TRUE(a.hasPath());
  // Around the obstacle the path is much longer than the straight 10 m.
  EXPECT_GT(a.remainingDistance(), 14.0f);
  EXPECT_GT(a.velocity().Length(), 0.5f);
}

TEST_F(Navigation, DisabledAgentStaysAndIsPutBackOnTheMesh) {
  NavWorld w("nav.json", dir_);
  auto& a = w.agent();
  a.SetDestination({0, 0, 5});
  a.SetEnabled(false);
  Vec3 at = w.pos();
  for (int i = 0; i < 50; ++i) w.engine->Frame(kDt);
  EXPECT_EQ(w.pos(), at);
  // A warp while switched off puts it on the mesh below the point at once, and it stays there.
  ASSERT_TRUE(a.Warp({4, 1.5f, -6}));
  EXPECT_NEAR(w.pos().y, 0, 0.02f);
  EXPECT_NEAR(w.pos().x, 4, 0.1f);
  EXPECT_NEAR(w.pos().z, -6, 0.1f);
  at = w.pos();
  for (int i = 0; i < 10; ++i) w.engine->Frame(kDt);
  EXPECT_EQ(w.pos(), at);
  EXPECT_FALSE(a.Warp({400, 0, 400}));  // no mesh near: it stays
  EXPECT_EQ(w.pos(), at);
  w.obj("stalker").transform().SetPosition({-4, 1.2f, -6});
  a.SetEnabled(true);
  EXPECT_NEAR(w.pos().y, 0, 0.02f);
  EXPECT_NEAR(w.pos().x, -4, 0.1f);
  // And it walks on to its destination.
  for (int i = 0; i < 1000 && Vec3::Distance(w.pos(), {0, 0, 5}) > 0.7f; ++i) w.engine->Frame(kDt);
  EXPECT_LE(Vec3::Distance(w.pos(), {0, 0, 5}), 0.7f);
}

TEST_F(Navigation, OffMeshDestinationWalksToTheNearestPoint) {
  NavWorld w("nav.json", dir_);
  auto& a = w.agent();
  a.stoppingDistance = 0;
  // Beyond the room's wall line: the nearest reachable point is the room's edge.
  ASSERT_TRUE(a.SetDestination({0, 0, 12}));
  for (int i = 0; i < 1500 && (i < 5 || a.hasPath()); ++i) w.engine->Frame(kDt);
  EXPECT_NEAR(w.pos().z, 9.6f, 0.3f);
  // Nothing near at all: reported, and the agent stays.
  int errors = w.engine->log().configErrors();
  EXPECT_FALSE(a.SetDestination({0, 0, 80}));
  EXPECT_EQ(w.engine->log().configErrors(), errors + 1);
  EXPECT_NE(w.engine->log().lastLine().find("stalker"), std::string::npos);
  Vec3 at = w.pos();
  for (int i = 0; i < 20; ++i) w.engine->Frame(kDt);
  EXPECT_LT(Vec3::Distance(at, w.pos()), 0.05f);
}

TEST_F(Navigation, NearestPointWithinARadius) {
  NavWorld w("nav.json", dir_);
  struct Case {
    const char* what;
    Vec3 p;
    float radius;
    bool found;
    Vec3 expect;
  };
  const Case cases[] = {
      {"on the floor", {-5, 0.3f, -5}, 1, true, {-5, 0, -5}},
      {"beside the mesh", {11, 0, -5}, 2.5f, true, {9.6f, 0, -5}},
      {"beside, radius too small", {11, 0, -5}, 1, false, {}},
      {"far away", {40, 0, 0}, 3, false, {}},
      {"in the door's gap (doors do not cut the mesh)", {7.25f, 0, 0}, 0.3f, true, {7.25f, 0, 0}},
      {"inside the solid obstacle", {-1, 0, 0}, 0.5f, false, {}},
  };
  for (const Case& c : cases) {
    Vec3 out{-99, -99, -99};
    EXPECT_EQ(w.nav().SamplePosition(c.p, c.radius, out), c.found) << c.what;
    if (c.found) {
      EXPECT_LT(Vec3::Distance(out, c.expect), 0.25f) << c.what;
    }
  }
}

TEST_F(Navigation, SecondLoadUsesTheCache) {
  {
    NavWorld first("nav.json", dir_);
    ASSERT_TRUE(first.nav().hasMesh());
    EXPECT_FALSE(first.nav().loadedFromCache());
  }
  NavWorld second("nav.json", dir_);
  ASSERT_TRUE(second.nav().hasMesh());
  EXPECT_TRUE(second.nav().loadedFromCache());
  Vec3 out;
  EXPECT_TRUE(second.nav().SamplePosition({7.25f, 0, 0}, 0.3f, out));
}

// A cache from another build of the bake or of the library, or a damaged
// one, is never served: the scene bakes again and the file is replaced by
// its own bake (served from then on).
TEST_F(Navigation, AStaleOrDamagedCacheIsBakedAgainAndReplaced) {
  const std::filesystem::path file = BakedCache();
  ASSERT_FALSE(file.empty());
  auto read = [&] { return ReadBytes(file); };
  const std::string good = read();
  ASSERT_GT(good.size(), 200u);
  // The header: magic, format, input hash (8 bytes), payload size, bake
  // version at 20, library id at 24, payload checksum at 32; the payload at 40.
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  auto flip = [](size_t at, int bit) { return [=](std::string& b) { b[at] = static_cast<char>(b[at] ^ (1 << bit)); }; };
  const Case cases[] = {
      {"another bake version", [](std::string& b) { b[20] = static_cast<char>(b[20] + 1); }},
      {"another library", flip(27, 3)},
      {"a flipped bit in the payload's header", flip(40 + 13, 0)},
      {"a flipped bit in a vertex", flip(good.size() / 2, 6)},
      {"a flipped bit in the last byte", flip(good.size() - 1, 7)},
      {"a flipped bit in the checksum", flip(33, 1)},
      {"truncated payload", [](std::string& b) { b.resize(b.size() - 7); }},
      {"truncated header", [](std::string& b) { b.resize(20); }},
      {"empty", [](std::string& b) { b.clear(); }},
      {"longer", [](std::string& b) { b += "tail"; }},
      // A payload that passes its checksum but whose first tile counts more
      // polygons than its data holds (the tiling 28 bytes, the tile count and
      // the tile's size, then Detour's tile header with its polygon count at 24).
      {"a tile that does not add up, checksum mended",
       [](std::string& b) {
         b[40 + 28 + 4 + 4 + 24] = static_cast<char>(b[40 + 28 + 4 + 4 + 24] + 1);
         uint64_t h = 1469598103934665603ull;
         for (size_t i = 40; i < b.size(); ++i) h = (h ^ static_cast<unsigned char>(b[i])) * 1099511628211ull;
         std::memcpy(&b[32], &h, sizeof h);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    c.damage(bad);
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << bad;
    }
    NavWorld w("nav.json", dir_);
    EXPECT_TRUE(w.nav().hasMesh());
    EXPECT_FALSE(w.nav().loadedFromCache());
    Vec3 out;
    EXPECT_TRUE(w.nav().SamplePosition({7.25f, 0, 0}, 0.3f, out));
    EXPECT_EQ(read(), good) << "the file is replaced by the fresh bake";
  }
  NavWorld again("nav.json", dir_);
  EXPECT_TRUE(again.nav().loadedFromCache());
}

// The cache file laid open for damage: its header (40 bytes), the tiling
// (origin, tile width and height, most tiles, most polygons: 28 bytes), the
// tile count, then each tile's size and data. A tile's data is Detour's: a
// 100-byte header, then vertices (12 bytes each), polygons (32), links (12),
// detail meshes (12), detail vertices (12), detail triangles (4) and
// bounding-volume nodes (16), each part padded to 4 bytes.
struct CacheFile {
  std::string bytes;
  static constexpr size_t kPayload = 40, kTiling = kPayload, kTiles = kPayload + 28;
  std::vector<size_t> tiles;  // where each tile's data starts
  explicit CacheFile(std::string b) : bytes(std::move(b)) {
    size_t at = kTiles + 4;
    for (uint32_t i = 0; i < u32(kTiles); ++i) {
      tiles.push_back(at + 4);
      at += 4 + ((u32(at) + 3) & ~3u);
    }
  }
  uint32_t u32(size_t at) const {
    uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
  }
  int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
  template <class T>
  void Set(size_t at, T v) {
    std::memcpy(&bytes[at], &v, sizeof v);
  }
  // A tile header's count: polygons 24, vertices 28, links 32, detail meshes
  // 36, detail vertices 40, detail triangles 44, nodes 48.
  int Count(size_t tile, int field) const { return i32(tile + static_cast<size_t>(field)); }
  size_t Verts(size_t t) const { return t + 100; }
  size_t Polys(size_t t) const { return Verts(t) + 12 * size_t(Count(t, 28)); }
  size_t Details(size_t t) const { return Polys(t) + 32 * size_t(Count(t, 24)) + 12 * size_t(Count(t, 32)); }
  size_t DetailTris(size_t t) const {
    return Details(t) + 12 * size_t(Count(t, 36)) + 12 * size_t(Count(t, 40));
  }
  size_t Nodes(size_t t) const { return DetailTris(t) + ((4 * size_t(Count(t, 44)) + 3) & ~size_t(3)); }
  // Polygon p's corner j (verts at +4), neighbour j (+16), flags (+28),
  // corner count (+30), area and kind (+31).
  size_t Poly(size_t t, int p) const { return Polys(t) + 32 * size_t(p); }
  // A first polygon edge j of tile t whose neighbour is inside the tile.
  int InnerEdge(size_t t, int& poly) const {
    for (int p = 0; p < Count(t, 24); ++p)
      for (int j = 0; j < static_cast<unsigned char>(bytes[Poly(t, p) + 30]); ++j) {
        uint16_t n;
        std::memcpy(&n, &bytes[Poly(t, p) + 16 + 2 * size_t(j)], 2);
        if (n != 0 && !(n & 0x8000)) {
          poly = p;
          return j;
        }
      }
    return -1;
  }
  void MendChecksum() {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = kPayload; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    Set<uint64_t>(32, h);
  }
};

// A cache whose checksum is right but whose mesh is not one this scene's
// bake writes (any block rewritten whole, or a hand in the data directory)
// never reaches Detour: every index, count, bound and link is checked
// first, and the scene bakes again, replaces the file and walks its agent.
TEST_F(Navigation, ACacheWithARightChecksumButAWrongMeshIsBakedAgain) {
  const std::filesystem::path file = BakedCache();
  ASSERT_FALSE(file.empty());
  auto read = [&] { return ReadBytes(file); };
  const std::string good = read();
  const CacheFile layout(good);
  ASSERT_EQ(layout.tiles.size(), 4u) << "the fixture's floor spans two tiles each way";
  const size_t t0 = layout.tiles[0];
  ASSERT_EQ(layout.i32(t0 + 8), 0);
  ASSERT_EQ(layout.i32(t0 + 12), 0);  // the first tile is the grid's corner
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    std::function<void(CacheFile&)> damage;
  };
  const Case cases[] = {
      {"the tiling's origin not a number", [](CacheFile& c) { c.Set(CacheFile::kTiling, std::nanf("")); }},
      {"more polygons a tile than the tiling allows", [](CacheFile& c) { c.Set(CacheFile::kTiling + 24, 1 << 21); }},
      {"a tile outside the grid", [t0](CacheFile& c) { c.Set(t0 + 8, 7); }},
      {"two tiles at one place",
       [&layout](CacheFile& c) {
         c.Set(layout.tiles[1] + 8, c.i32(layout.tiles[0] + 8));
         c.Set(layout.tiles[1] + 12, c.i32(layout.tiles[0] + 12));
       }},
      {"baked for another agent radius", [t0](CacheFile& c) { c.Set(t0 + 64, 0.9f); }},
      {"another quantisation", [t0](CacheFile& c) { c.Set(t0 + 96, 1000.0f); }},
      {"tile bounds not a number", [t0, nan](CacheFile& c) { c.Set(t0 + 84, nan); }},
      {"tile bounds a kilometre off", [t0](CacheFile& c) { c.Set(t0 + 72, 1000.0f); }},
      {"a vertex not a number", [t0, nan](CacheFile& c) { c.Set(c.Verts(t0) + 4, nan); }},
      {"a vertex infinitely far", [t0](CacheFile& c) { c.Set(c.Verts(t0), INFINITY); }},
      {"a vertex a kilometre off", [t0](CacheFile& c) { c.Set(c.Verts(t0) + 8, 1000.0f); }},
      {"a polygon's corner past the vertices",
       [t0](CacheFile& c) { c.Set<uint16_t>(c.Poly(t0, 0) + 4, static_cast<uint16_t>(c.Count(t0, 28) + 5)); }},
      {"a polygon with seven corners", [t0](CacheFile& c) { c.bytes[c.Poly(t0, 0) + 30] = 7; }},
      {"a polygon of another kind", [t0](CacheFile& c) { c.bytes[c.Poly(t0, 0) + 31] = static_cast<char>(0x40); }},
      {"a polygon no agent may walk (flags)", [t0](CacheFile& c) { c.Set<uint16_t>(c.Poly(t0, 0) + 28, 0); }},
      {"a polygon of another area", [t0](CacheFile& c) { c.bytes[c.Poly(t0, 0) + 31] = 5; }},
      {"a polygon with one corner twice",
       [t0](CacheFile& c) { c.Set<uint16_t>(c.Poly(t0, 0) + 6, c.u32(c.Poly(t0, 0) + 4) & 0xffff); }},
      {"a polygon with an edge of no length (two corners at one place)",
       [t0](CacheFile& c) {
         uint16_t a, b;
         std::memcpy(&a, &c.bytes[c.Poly(t0, 0) + 4], 2);
         std::memcpy(&b, &c.bytes[c.Poly(t0, 0) + 6], 2);
         std::memcpy(&c.bytes[c.Verts(t0) + 12 * size_t(b)], &c.bytes[c.Verts(t0) + 12 * size_t(a)], 12);
       }},
      {"a polygon turned inside out",
       [t0](CacheFile& c) {
         const size_t p = c.Poly(t0, 0);
         std::swap(c.bytes[p + 4], c.bytes[p + 6]);
         std::swap(c.bytes[p + 5], c.bytes[p + 7]);
       }},
      {"a neighbour past the polygons",
       [t0](CacheFile& c) {
         int p = 0;
         int j = c.InnerEdge(t0, p);
         ASSERT_GE(j, 0);
         c.Set<uint16_t>(c.Poly(t0, p) + 16 + 2 * size_t(j), static_cast<uint16_t>(c.Count(t0, 24) + 3));
       }},
      {"a neighbour that does not share the edge",
       [t0](CacheFile& c) {
         int p = 0;
         int j = c.InnerEdge(t0, p);
         ASSERT_GE(j, 0);
         c.Set<uint16_t>(c.Poly(t0, p) + 16 + 2 * size_t(j), static_cast<uint16_t>(p + 1));  // itself
       }},
      {"an edge to a ninth side", [t0](CacheFile& c) { c.Set<uint16_t>(c.Poly(t0, 0) + 16, 0x8009); }},
      {"an edge to a tile the mesh has not (west of the corner)",
       [t0](CacheFile& c) { c.Set<uint16_t>(c.Poly(t0, 0) + 16, 0x8004); }},
      {"a detail mesh past its triangles", [t0](CacheFile& c) { c.Set<uint32_t>(c.Details(t0) + 4, 1u << 30); }},
      {"a detail mesh past its vertices", [t0](CacheFile& c) { c.Set<uint32_t>(c.Details(t0), 1u << 30); }},
      {"a detail triangle's corner past the polygon's", [t0](CacheFile& c) { c.bytes[c.DetailTris(t0)] = static_cast<char>(200); }},
      {"a detail triangle with one corner thrice",
       [t0](CacheFile& c) { c.bytes[c.DetailTris(t0) + 1] = c.bytes[c.DetailTris(t0) + 2] = c.bytes[c.DetailTris(t0)]; }},
      {"a detail mesh without its outline (no edge flagged)",
       [t0](CacheFile& c) {
         uint32_t base, count;
         std::memcpy(&base, &c.bytes[c.Details(t0) + 4], 4);
         count = static_cast<unsigned char>(c.bytes[c.Details(t0) + 9]);
         for (uint32_t t = 0; t < count; ++t) c.bytes[c.DetailTris(t0) + 4 * (base + t) + 3] = 0;
       }},
      {"a bounding-volume skip past the tree", [t0](CacheFile& c) { c.Set<int32_t>(c.Nodes(t0) + 12, -100000); }},
      {"a bounding-volume skip of the least integer", [t0](CacheFile& c) { c.Set<int32_t>(c.Nodes(t0) + 12, INT32_MIN); }},
      {"a bounding-volume leaf past the polygons",
       [t0](CacheFile& c) { c.Set<int32_t>(c.Nodes(t0) + 16 * size_t(c.Count(t0, 48) - 1) + 12, 999); }},
      {"a bounding-volume box that misses its polygons",
       [t0](CacheFile& c) {
         for (int k = 0; k < 3; ++k) c.Set<uint16_t>(c.Nodes(t0) + 6 + 2 * size_t(k), 0);  // the root's top corner
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CacheFile bad(good);
    c.damage(bad);
    ASSERT_TRUE(bad.bytes != good) << "the damage changes the file";
    bad.MendChecksum();
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << bad.bytes;
    }
    NavWorld w("nav.json", dir_);
    ASSERT_TRUE(w.nav().hasMesh());
    EXPECT_FALSE(w.nav().loadedFromCache());
    EXPECT_EQ(read(), good) << "the file is replaced by the fresh bake";
    ASSERT_TRUE(w.agent().SetDestination({0, 0, 5}));
    for (int i = 0; i < 30; ++i) w.engine->Frame(kDt);
    EXPECT_GT(w.agent().velocity().Length(), 1.0f) << "the agent walks";
  }
}

// Damage of a few random bytes anywhere in the payload, its checksum
// mended: the scene loads and runs, and a cache that is refused is replaced
// by the fresh bake (seeded, so every run tries the same files).
TEST_F(Navigation, RandomDamageWithAMendedChecksumNeverCrashesOrHangs) {
  const std::filesystem::path file = BakedCache();
  ASSERT_FALSE(file.empty());
  auto read = [&] { return ReadBytes(file); };
  const std::string good = read();
  std::mt19937 random(33);
  int served = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CacheFile bad(good);
    const int bytes = std::uniform_int_distribution<int>(1, 8)(random);
    for (int i = 0; i < bytes; ++i) {
      const size_t at = std::uniform_int_distribution<size_t>(CacheFile::kPayload, good.size() - 1)(random);
      bad.bytes[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    }
    bad.MendChecksum();
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << bad.bytes;
    }
    NavWorld w("nav.json", dir_);
    ASSERT_TRUE(w.nav().hasMesh());
    w.agent().SetDestination({0, 0, 5});
    for (int i = 0; i < 25; ++i) w.engine->Frame(kDt);
    if (w.nav().loadedFromCache()) ++served;
    else EXPECT_EQ(read(), good) << "the file is replaced by the fresh bake";
  }
  // Most such damage lands in bytes the check reads.
  EXPECT_LT(served, 150 / 2);
}

TEST_F(Navigation, VolumesThePhysicsWorldRefusedStayOutOfTheBake) {
  NavWorld w("nav_out_of_range.json", dir_);
  ASSERT_TRUE(w.loaded);
  Vec3 out;
  // The floor is walkable where the refused huge box would have lain.
  EXPECT_TRUE(w.nav().SamplePosition({0, 0.2f, 0}, 0.5f, out));
  EXPECT_TRUE(w.nav().SamplePosition({-8, 0.2f, 8}, 0.5f, out));
}

TEST_F(Navigation, NoWalkableGeometryLeavesAgentsStill) {
  NavWorld w("bad.json", dir_);
  ASSERT_TRUE(w.loaded);
  EXPECT_FALSE(w.nav().hasMesh());
  auto* a = w.obj("wanderer").GetComponent<eng::NavAgent>();
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->SetDestination({3, 0, 3}));
  for (int i = 0; i < 10; ++i) w.engine->Frame(kDt);
  EXPECT_EQ(w.obj("wanderer").transform().position(), Vec3{});
  Vec3 out;
  EXPECT_FALSE(w.nav().SamplePosition({0, 0, 0}, 5, out));
}

}  // namespace
