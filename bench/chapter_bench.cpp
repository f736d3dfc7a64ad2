// The shipped chapters as played: each scene file loaded, the stalker on
// ("Dificuldade" 1) and the player walking a fixed round of the joystick,
// stepped 10,000 frames at a 60 Hz fixed step, with lives enough that every
// catch is played through and no game over ends the chapter. Prints the
// microseconds and heap allocations per frame of the game's logic, physics
// and navigation, and the catches.
// Goals: the hospital at most 5 us, the woods at most 8 us; no allocation in
// any chapter: a chapter whose frames allocate is reported as an error (with
// the count on standard error). HORROR_BENCH_TRACE_ALLOCATIONS=1 prints each
// allocation's backtrace.
// Then each chapter's load as a player waits for it: the scene file read and built and its
// navigation mesh baked (cold: a fresh data directory) or read back from the cache (warm).
#include <benchmark/benchmark.h>

#include "support/alloc_counter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
  // Lives enough for the whole run: a catch is played through, a game over
  // (another scene's load) never comes.
  GameControll* game = nullptr;
  if (eng::GameObject* gc = scene->FindById("gc")) game = gc->GetComponent<GameControll>();
  if (!game) return state.SkipWithError("the chapter has no game controller \"gc\"");
  int frame = 0;
  for (; frame < kWarmUp; ++frame) {
    Walk(*e, frame);
    e->Frame(kDt);
  }
  game->lifeCount = 1000;
  const bool traceAllocations = std::getenv("HORROR_BENCH_TRACE_ALLOCATIONS") != nullptr;
  double us = 0;
  long long allocs = 0;
  long runs = 0;
  for (auto _ : state) {
    const long long before = bench::Allocations();
    bench::TraceAllocations(traceAllocations);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i, ++frame) {
      Walk(*e, frame);
      e->Frame(kDt);
    }
    bench::TraceAllocations(false);
    us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    allocs += bench::Allocations() - before;
    ++runs;
  }
  if (e->scene() != scene) return state.SkipWithError("the chapter ended during the run");
  const double frames = static_cast<double>(runs) * kFrames;
  state.counters["catches"] = 1000 - game->lifeCount;
  state.counters["us_per_frame"] = us / frames;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
  state.counters["allocs_per_10k_frames"] = static_cast<double>(allocs) * 10000.0 / frames;
  // No frame of a chapter allocates, catches and respawns included.
  if (allocs > 0) {
    std::fprintf(stderr, "%s: %lld heap allocations in %.0f frames (%.2f us a frame)\n", file, allocs, frames,
                 us / frames);
    state.SkipWithError("the chapter allocated from the heap during its frames");
  }
}

void BM_HospitalChapter(benchmark::State& state) { Chapter(state, "hospital.json"); }
BENCHMARK(BM_HospitalChapter)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WoodsChapter(benchmark::State& state) { Chapter(state, "woods.json"); }
BENCHMARK(BM_WoodsChapter)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CrewChapter(benchmark::State& state) { Chapter(state, "crew_first_day.json"); }
BENCHMARK(BM_CrewChapter)->Unit(benchmark::kMillisecond)->Iterations(1);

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
