// Saving and restoring a chapter with 1,000 saved objects (400 items, 200
// doors, 200 locks, 200 switchables). Targets: at most 2 ms to save, 5 ms to
// restore. Reports heap allocations per operation.
#include <benchmark/benchmark.h>

#include "support/alloc_counter.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "flow/save_game_manager.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/scene.h"

namespace {

// One id counter runs on through the four loops: items take 1 to 400, doors 401 to 600, locks 601
// to 800 and things 801 to 1000. The "gc" object has no ObjectSaveID, so it adds nothing to the
// thousand.
std::string ChapterJson() {
  std::string s = R"({"objects": [
    {"id": "gc", "components": [{"type": "GameControll", "lifeCount": 3, "quotes": ["."], "level1": false, "level3": true},
                                {"type": "SaveGameManager"}]})";
  int id = 1;
  // Remainder and quotient by 37 together differ for each id, so no two objects placed with this
  // share a position. Id 40 gives [3.25, 1.5, 1.125].
  auto pos = [](int i) {
    return "[" + std::to_string(i % 37) + ".25, " + std::to_string(i % 3) + ".5, " + std::to_string(i / 37) + ".125]";
  };
  for (int i = 0; i < 400; ++i, ++id)
    s += ",\n{\"id\": \"item" + std::to_string(i) + "\", \"position\": " + pos(id) + ", \"rotation\": [0, " +
         std::to_string(i % 360) + ", 0], \"components\": [{\"type\": \"ObjectSaveID\", \"objectID\": " +
         std::to_string(id) + ", \"objectType\": \"item\"}]}";
  // Each door refers to the ClipPlayer on its own object, as door 7 does with "@door7:ClipPlayer";
  // its OpenB clip has no tracks.
  for (int i = 0; i < 200; ++i, ++id)
    s += ",\n{\"id\": \"door" + std::to_string(i) + "\", \"components\": [{\"type\": \"ClipPlayer\", \"clips\": "
         "[{\"name\": \"OpenB\", \"length\": 1, \"tracks\": []}]}, {\"type\": \"Door\", \"animationDoor\": \"@door" +
         std::to_string(i) + ":ClipPlayer\", \"openNameB\": \"OpenB\", \"state\": 2}, {\"type\": \"ObjectSaveID\", "
         "\"objectID\": " + std::to_string(id) + "}]}";
  for (int i = 0; i < 200; ++i, ++id)
    s += ",\n{\"id\": \"lock" + std::to_string(i) + "\", \"position\": " + pos(id) + ", \"components\": [{\"type\": "
         "\"Lock\", \"isOpen\": true, \"No_Rigidbody\": true}, {\"type\": \"ObjectSaveID\", \"objectID\": " +
         std::to_string(id) + ", \"objectType\": \"locks\"}]}";
  for (int i = 0; i < 200; ++i, ++id)
    s += ",\n{\"id\": \"thing" + std::to_string(i) + "\", \"components\": [{\"type\": \"ObjectSaveID\", \"objectID\": " +
         std::to_string(id) + ", \"objectType\": \"switchable\"}]}";
  return s + "]}";
}

// The engine takes its options at construction, so a lambda fills them in the member's
// initializer. The process id keeps two runs at once out of each other's data directory.
struct Chapter {
  eng::Engine engine{[] {
    eng::EngineOptions o;
    o.quietLog = true;
    o.dataDir = "/tmp/horror_save_bench_" + std::to_string(::getpid());
    return o;
  }()};
  SaveGameManager* manager = nullptr;
  Chapter() {
    engine.prefs().OpenInMemory();
    std::string path = engine.files().dataDir() + "/chapter.json", err;
    eng::Files::WriteTextAtomic(path, ChapterJson(), err);
    engine.scenes().LoadFileNow(path);
    engine.Frame(0.02);
    manager = engine.scene()->FindById("gc")->GetComponent<SaveGameManager>();
    // With another count the timings would describe a different load, so the program stops.
    if (manager->objectsToSave.size() != 1000) std::abort();
  }
};

void BM_SaveText(benchmark::State& state) {
  Chapter c;
  long allocs = 0;
  for (auto _ : state) {
    // Read inside the loop, so that the benchmark library's own allocations stay out of the sum.
    long before = bench::Allocations();
    std::string text = c.manager->SaveText();
    allocs += bench::Allocations() - before;
    benchmark::DoNotOptimize(text);
  }
  state.counters["allocs/op"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  // One more save after the timed loop, for its length alone; it enters neither the time nor the
  // allocation count.
  state.counters["bytes"] = static_cast<double>(c.manager->SaveText().size());
}
BENCHMARK(BM_SaveText)->Unit(benchmark::kMicrosecond);

// The file write itself: temporary file, flush to the disk, rename.
void BM_SaveToDisk(benchmark::State& state) {
  Chapter c;
  for (auto _ : state) {
    // The text is built anew each time, so this result covers SaveText as well as the write.
    std::string text = c.manager->SaveText(), err;
    if (!eng::Files::WriteTextAtomic(c.manager->path, text, err)) state.SkipWithError(err.c_str());
  }
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMicrosecond);

void BM_Restore(benchmark::State& state) {
  Chapter c;
  // Saved once before timing; each iteration restores this same text into the chapter already
  // loaded, so no scene load is counted.
  std::string text = c.manager->SaveText();
  long allocs = 0;
  for (auto _ : state) {
    long before = bench::Allocations();
    bool ok = c.manager->LoadSceneData(text);
    allocs += bench::Allocations() - before;
    if (!ok) state.SkipWithError("restore stopped");
  }
  state.counters["allocs/op"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
