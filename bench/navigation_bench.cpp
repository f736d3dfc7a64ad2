// Cold navigation bakes: a 60 x 60 m floor with N small boxes on it (the
// growth with N, fitted and printed by the benchmark library), and each
// shipped chapter. Every iteration bakes into an empty data directory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/scene.h"
#include "platform/scenes.h"

namespace {

namespace fs = std::filesystem;
const fs::path kDir = fs::temp_directory_path() / "horror_navigation_bench";

// The floor and `boxes` boxes of 0.3 to 1.2 m (rocks) scattered with a fixed
// seed, turned at random and tilted a little, as the woods have them.
std::string FloorWithBoxes(int boxes) {
  fs::create_directories(kDir);
  std::string path = (kDir / ("floor_" + std::to_string(boxes) + ".json")).string();
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-28, 28), size(0.3f, 1.2f), yaw(0, 90), tilt(-7, 7);
  std::string s = "{\"objects\": [\n";
  s += R"({"id": "floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]})";
  for (int i = 0; i < boxes; ++i) {
    float w = size(rng), h = size(rng), d = size(rng);
    float x = pos(rng), z = pos(rng);
    s += ",\n{\"id\": \"box" + std::to_string(i) + "\", \"position\": [" + std::to_string(x) + ", " +
         std::to_string(h / 2) + ", " + std::to_string(z) + "], \"rotation\": [" + std::to_string(tilt(rng)) + ", " + std::to_string(yaw(rng)) +
         ", " + std::to_string(tilt(rng)) + "], \"components\": [{\"type\": \"BoxCollider\", \"size\": [" + std::to_string(w) + ", " +
         std::to_string(h) + ", " + std::to_string(d) + "]}]}";
  }
  s += "\n]}\n";
  std::ofstream(path) << s;
  return path;
}

// An engine on a fresh, empty data directory: nothing cached.
eng::EngineOptions ColdOptions() {
  fs::path data = kDir / "data";
  std::error_code ec;
  fs::remove_all(data, ec);
  fs::create_directories(data, ec);
  eng::EngineOptions o;
  o.quietLog = true;
  o.dataDir = data.string();
  return o;
}

void BM_ColdBakeFloorWithBoxes(benchmark::State& state) {
  const int boxes = static_cast<int>(state.range(0));
  std::string file = FloorWithBoxes(boxes);
  for (auto _ : state) {
    state.PauseTiming();
    eng::Engine engine(ColdOptions());
    state.ResumeTiming();
    bool ok = engine.scenes().LoadFileNow(file);
    state.PauseTiming();
    if (!ok || !eng::NavigationOf(*engine.scene()).hasMesh()) state.SkipWithError("no mesh");
    state.ResumeTiming();
  }
  state.SetComplexityN(boxes);
}
BENCHMARK(BM_ColdBakeFloorWithBoxes)
    ->Arg(40)
    ->Arg(160)
    ->Arg(640)
    ->Complexity()
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A whole chapter load, bake included (build indices 2 and 3: the hospital
// and the woods).
void BM_ColdLoadChapter(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    eng::Engine engine(ColdOptions());
    engine.prefs().OpenInMemory();
    engine.scenes().LoadBuildList();
    const eng::BuildEntry* entry = engine.scenes().FindByIndex(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    bool ok = entry && engine.scenes().LoadNow(*entry);
    state.PauseTiming();
    if (!ok || !eng::NavigationOf(*engine.scene()).hasMesh()) state.SkipWithError("no mesh");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColdLoadChapter)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
