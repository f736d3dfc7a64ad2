// The shipped chapters as played: each scene file loaded, the stalker on
// ("Dificuldade" 1) and the player walking a fixed round of the joystick,
// stepped 10,000 frames at a 60 Hz fixed step. Prints the microseconds and
// heap allocations per frame of the game's logic, physics and navigation.
// Goals: the hospital at most 5 us, the woods at most 8 us, no allocation.
// Then each chapter's load as a player waits for it: the scene file read and built and its
// navigation mesh baked (cold: a fresh data directory) or read back from the cache (warm).
#include <benchmark/benchmark.h>

#include "support/alloc_counter.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "flow/game_controll.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/scenes.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 10000;
constexpr int kWarmUp = 600;  // the lives screen, the first steps: lists reach their size

// The joystick's round, one entry per second: a rectangle by the spawn
// (forward, aside, back, aside back) and a rest, so the player stays where
// the chapter starts while the stalker patrols.
struct Stick {
  float h, v;
};
constexpr Stick kRound[] = {{0, 1}, {0, 1}, {1, 0}, {0, -1}, {0, -1}, {-1, 0}, {0, 0}};

void Walk(eng::Engine& e, int frame) {
  const int second = frame / 60;
  const Stick& s = kRound[second % (sizeof kRound / sizeof kRound[0])];
  e.input().SetAxis("Horizontal", s.h);
  e.input().SetAxis("Vertical", s.v);
}

void Chapter(benchmark::State& state, const char* file) {
  namespace fs = std::filesystem;
  // The navigation cache of an earlier run is fine: loading is not measured.
  const fs::path data = fs::temp_directory_path() / "horror_chapter_bench";
  fs::create_directories(data);
  eng::EngineOptions o;
  o.quietLog = true;
  o.language = "en";
  o.dataDir = data.string();
  o.seed = 11;
  auto e = std::make_unique<eng::Engine>(o);
  e->prefs().OpenInMemory();
  e->prefs().SetInt("Dificuldade", 1);
  if (!e->scenes().LoadFileNow(std::string(HORROR_CONTENT_DIR) + "/scenes/" + file))
    return state.SkipWithError("the chapter did not load");
  eng::Scene* scene = e->scene();
  int frame = 0;
  for (; frame < kWarmUp; ++frame) {
    Walk(*e, frame);
    e->Frame(kDt);
  }
  double us = 0;
  long long allocs = 0;
  long runs = 0;
  for (auto _ : state) {
    const long long before = bench::Allocations();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i, ++frame) {
      Walk(*e, frame);
      e->Frame(kDt);
    }
    us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    allocs += bench::Allocations() - before;
    ++runs;
  }
  if (e->scene() != scene) return state.SkipWithError("the chapter ended during the run");
  // Catches and the game-over screen allocate (clips, respawns): the lives
  // left tell whether the stalker caught the player.
  if (eng::GameObject* gc = scene->FindById("gc"))
    if (auto* g = gc->GetComponent<GameControll>()) state.counters["lives_left"] = g->lifeCount;
  const double frames = static_cast<double>(runs) * kFrames;
  state.counters["us_per_frame"] = us / frames;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
}

void BM_HospitalChapter(benchmark::State& state) { Chapter(state, "hospital.json"); }
BENCHMARK(BM_HospitalChapter)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WoodsChapter(benchmark::State& state) { Chapter(state, "woods.json"); }
BENCHMARK(BM_WoodsChapter)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PrisonChapter(benchmark::State& state) { Chapter(state, "prison.json"); }
BENCHMARK(BM_PrisonChapter)->Unit(benchmark::kMillisecond)->Iterations(1);

void Load(benchmark::State& state, const char* file, bool cold) {
  namespace fs = std::filesystem;
  const fs::path data = fs::temp_directory_path() / "horror_chapter_load_bench";
  const std::string path = std::string(HORROR_CONTENT_DIR) + "/scenes/" + file;
  fs::remove_all(data);
  std::unique_ptr<eng::Engine> e;
  auto fresh = [&] {
    e.reset();  // the last engine's teardown is not the load's
    if (cold) fs::remove_all(data);
    fs::create_directories(data);
    eng::EngineOptions o;
    o.quietLog = true;
    o.dataDir = data.string();
    e = std::make_unique<eng::Engine>(o);
    e->prefs().OpenInMemory();
  };
  if (!cold) {
    fresh();
    if (!e->scenes().LoadFileNow(path)) return state.SkipWithError("the chapter did not load");  // fills the cache
  }
  for (auto _ : state) {
    state.PauseTiming();
    fresh();
    state.ResumeTiming();
    if (!e->scenes().LoadFileNow(path)) return state.SkipWithError("the chapter did not load");
  }
  e.reset();
  fs::remove_all(data);
}

void BM_LoadCold(benchmark::State& state, const char* file) { Load(state, file, true); }
void BM_LoadWarm(benchmark::State& state, const char* file) { Load(state, file, false); }
BENCHMARK_CAPTURE(BM_LoadCold, hospital, "hospital.json")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadCold, woods, "woods.json")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadCold, prison, "prison.json")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadWarm, hospital, "hospital.json")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadWarm, woods, "woods.json")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadWarm, prison, "prison.json")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
