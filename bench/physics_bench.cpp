// Physics and navigation costs in a 60 x 60 m level of 300 box colliders:
// rays, the navigation bake (fresh and cached), agents, the character mover,
// and heap allocations per frame in steady state.
#include <benchmark/benchmark.h>

#include "support/alloc_counter.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace {

using eng::Vec3;

// Fixed step, so simulated time depends on the frame count and not on the machine's speed.
constexpr float kDt = 1.0f / 60.0f;
const std::filesystem::path kDir = std::filesystem::temp_directory_path() / "horror_physics_bench";

// A floor, four walls and 295 boxes scattered with a fixed seed, 8 agents
// and a player with a character mover.
std::string LevelFile() {
  // Written once per process, and every later call returns the same path. The fixed seed gives
  // every load the same level.
  static std::string path;
  if (!path.empty()) return path;
  std::filesystem::create_directories(kDir);
  path = (kDir / "level.json").string();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-27, 27), size(0.5f, 2.5f), yaw(0, 90);
  std::string s = "{\"objects\": [\n";
  s += R"({"id": "floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},)";
  // Each string starts inside the position value and ends with the components array; the loop
  // below adds the id before it and the closing brace after it. A height of 3 centred at 1.5 puts
  // the foot of the wall at 0, the top of the floor.
  const char* walls[] = {"[0, 1.5, 30], \"components\": [{\"type\": \"BoxCollider\", \"size\": [60, 3, 0.5]}]",
                         "[0, 1.5, -30], \"components\": [{\"type\": \"BoxCollider\", \"size\": [60, 3, 0.5]}]",
                         "[30, 1.5, 0], \"components\": [{\"type\": \"BoxCollider\", \"size\": [0.5, 3, 60]}]",
                         "[-30, 1.5, 0], \"components\": [{\"type\": \"BoxCollider\", \"size\": [0.5, 3, 60]}]"};
  for (int i = 0; i < 4; ++i)
    s += "\n{\"id\": \"wall" + std::to_string(i) + "\", \"position\": " + walls[i] + "},";
  for (int i = 0; i < 295; ++i) {
    // The draws run in a fixed order: w, h, d, x, z, then the yaw. Adding or moving one changes
    // every later box, and with it the results. The centre lies at h / 2, so a box 2 m high sits
    // at y = 1 with its base on the floor.
    float w = size(rng), h = size(rng), d = size(rng);
    float x = pos(rng), z = pos(rng);
    s += "\n{\"id\": \"box" + std::to_string(i) + "\", \"position\": [" + std::to_string(x) + ", " +
         std::to_string(h / 2) + ", " + std::to_string(z) + "], \"rotation\": [0, " + std::to_string(yaw(rng)) +
         ", 0], \"components\": [{\"type\": \"BoxCollider\", \"size\": [" + std::to_string(w) + ", " +
         std::to_string(h) + ", " + std::to_string(d) + "]}]},";
  }
  // Agents start in a row at x = -20, -15, up to 15, near the wall at z = -30.
  for (int i = 0; i < 8; ++i)
    s += "\n{\"id\": \"agent" + std::to_string(i) + "\", \"position\": [" + std::to_string(-20 + 5 * i) +
         ", 0, -28], \"components\": [{\"type\": \"NavAgent\", \"speed\": 3.5, \"acceleration\": 20}]},";
  // Closes the array, so it must stay last: every entry before it ends in a comma and this one
  // does not.
  s += "\n{\"id\": \"player\", \"position\": [0, 0, 28], \"components\": [{\"type\": \"CharacterMover\", "
       "\"radius\": 0.4}]}\n]}\n";
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // caller loads it.
  std::ofstream(path) << s;
  return path;
}

// The caller owns the engine, and pointers taken from its scene are good only while it lives. The
// data directory decides whether the load can find an earlier bake.
std::unique_ptr<eng::Engine> Load(const std::string& dataDir) {
  eng::EngineOptions o;
  o.dataDir = dataDir;
  o.quietLog = true;
  auto e = std::make_unique<eng::Engine>(o);
  e->scenes().LoadFileNow(LevelFile());
  return e;
}

// The first call loads twice: once into an emptied directory, with that engine dropped at once,
// and then again for the caller. Later calls in the process load only once, whichever benchmark
// comes first.
std::unique_ptr<eng::Engine> Cached() {
  static bool baked = false;
  std::string dir = (kDir / "data").string();
  if (!baked) {
    std::filesystem::remove_all(dir);
    Load(dir);
    baked = true;
  }
  return Load(dir);
}

void BM_Raycast1000(benchmark::State& state) {
  auto e = Cached();
  auto& physics = eng::PhysicsOf(*e->scene());
  e->Frame(kDt);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> p(-28, 28), y(0.2f, 2.5f), d(-1, 1);
  struct Ray {
    Vec3 o, d;
  };
  std::vector<Ray> rays(1000);
  // The vertical part is scaled to at most 0.2 before normalizing, which keeps most rays near
  // level. The rays are made before the loop, so random numbers cost no measured time.
  for (auto& r : rays) r = {{p(rng), y(rng), p(rng)}, Vec3{d(rng), d(rng) * 0.2f, d(rng)}.Normalized()};
  int hits = 0;
  for (auto _ : state) {
    for (const Ray& r : rays) {
      eng::RaycastHit hit;
      hits += physics.Raycast(r.o, r.d, 20, hit);
    }
  }
  benchmark::DoNotOptimize(hits);
  // Hits add up over all iterations, hence the division by both counts: 7,000 hits in 10
  // iterations give 0.7.
  state.counters["hit_share"] = static_cast<double>(hits) / (1000.0 * state.iterations());
}
BENCHMARK(BM_Raycast1000)->Unit(benchmark::kMillisecond);

// The whole scene load: JSON, 300 colliders and the bake.
void BM_LoadWithBake(benchmark::State& state) {
  std::string dir = (kDir / "fresh").string();
  for (auto _ : state) {
    state.PauseTiming();
    // Emptied before every load, or the second iteration could take its mesh from the first one's
    // data.
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
    auto e = Load(dir);
    if (!eng::NavigationOf(*e->scene()).hasMesh()) state.SkipWithError("no mesh");
    // The engine is destroyed here with the timer stopped; left to the end of the loop body, its
    // teardown would count as load time.
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadWithBake)->Unit(benchmark::kMillisecond);

// The same load when the mesh comes from the cache.
void BM_LoadCached(benchmark::State& state) {
  // Called only to fill the data directory, so this benchmark also works when run alone. The
  // directory below must be the same one.
  Cached();
  std::string dir = (kDir / "data").string();
  for (auto _ : state) {
    auto e = Load(dir);
    if (!eng::NavigationOf(*e->scene()).loadedFromCache()) state.SkipWithError("not cached");
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadCached)->Unit(benchmark::kMillisecond);

// One frame with the 8 agents walking (arg 1) or switched off (arg 0): the
// difference is what the agents cost.
void BM_FrameAgents(benchmark::State& state) {
  auto e = Cached();
  eng::Scene& s = *e->scene();
  std::vector<eng::NavAgent*> agents;
  for (int i = 0; i < 8; ++i) agents.push_back(s.FindById("agent" + std::to_string(i))->GetComponent<eng::NavAgent>());
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> p(-27, 27);
  for (auto* a : agents) {
    // Disabled agents still get destinations, so both arguments go through the same calls and
    // differ only in the enabled state.
    a->SetEnabled(state.range(0) != 0);
    a->SetDestination({p(rng), 0, p(rng)});
  }
  int frame = 0;
  for (auto _ : state) {
    // New targets every 300 frames, 5 s of simulated time, keep the agents from standing at their
    // goals. The cost of these calls is part of the measured mean.
    if (++frame % 300 == 0)
      for (auto* a : agents) a->SetDestination({p(rng), 0, p(rng)});
    e->Frame(kDt);
  }
}
BENCHMARK(BM_FrameAgents)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MoverMove(benchmark::State& state) {
  auto e = Cached();
  auto* mover = e->scene()->FindById("player")->GetComponent<eng::CharacterMover>();
  e->Frame(kDt);
  float a = 0;
  for (auto _ : state) {
    // The heading turns by 0.01 radians a call while the speed stays 3, so a full circle takes
    // about 628 calls and the mover does not press against one wall forever.
    a += 0.01f;
    mover->SimpleMove({3 * std::cos(a), 0, 3 * std::sin(a)});
  }
  state.counters["grounded"] = mover->isGrounded();
}
BENCHMARK(BM_MoverMove)->Unit(benchmark::kMicrosecond);

// Heap allocations per frame once warm: agents walking, the mover moving,
// rays, a sphere cast and a box overlap every frame.
void BM_SteadyStateAllocations(benchmark::State& state) {
  auto e = Cached();
  eng::Scene& s = *e->scene();
  auto& physics = eng::PhysicsOf(s);
  auto* mover = s.FindById("player")->GetComponent<eng::CharacterMover>();
  // Each agent crosses the level at its own x, from z = -28 to 25. That is 53 m, at least 15 s at
  // speed 3.5, so they are still under way when the warm-up ends.
  for (int i = 0; i < 8; ++i)
    s.FindById("agent" + std::to_string(i))->GetComponent<eng::NavAgent>()->SetDestination({5.0f * i - 20, 0, 25});
  // Kept outside the frame lambda so that its storage can be reused from one frame to the next.
  std::vector<eng::Collider*> found;
  float a = 0;
  auto frame = [&] {
    a += 0.02f;
    // Setting the hook belongs to the counted frame, so an allocation made here shows in the
    // result too.
    e->SetFrameHook([&] { mover->SimpleMove({3 * std::cos(a), 0, 3 * std::sin(a)}); });
    e->Frame(kDt);
    eng::RaycastHit hit;
    // Twenty rays one radian apart go a little over three times round the centre, and a shifts
    // them all by 0.02 each frame.
    for (int i = 0; i < 20; ++i) physics.Raycast({0, 1, 0}, {std::cos(a + i), 0, std::sin(a + i)}, 30, hit);
    physics.SphereCast({0, 1, 0}, 0.3f, {0, 1, 0}, 3, hit);
    physics.OverlapBox({0, 1, 0}, {6, 1, 6}, eng::Quat::Identity(), found);
  };
  for (int i = 0; i < 120; ++i) frame();
  long allocs = 0, frames = 0;
  for (auto _ : state) {
    // Counted around the frame alone, which leaves out whatever the benchmark loop itself
    // allocates.
    long before = bench::Allocations();
    frame();
    allocs += bench::Allocations() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_SteadyStateAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
