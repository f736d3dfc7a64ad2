// 200 clip players and 10 animators evaluated per frame. Target: at most
// 100 us a frame and no heap allocation per frame (allocs_per_frame).
#include <benchmark/benchmark.h>

#include "support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace {

// Names tie this text to the rest: kAnimator's Idle state and the scene's ClipPlayers ask for
// "Sway", and the "Arm" paths need a child of that name under each animated object.
const char* kClips = R"({"clips": [
  {"name": "Sway", "length": 2, "loop": true, "tracks": [
    {"path": "Arm", "property": "position", "keys": [[0, 0, 0, 0], [0.5, 0, 0.2, 0], [1, 0, 0, 0], [2, 0, -0.2, 0]]},
    {"path": "Arm", "property": "rotation", "keys": [[0, 0, 0, 0], [1, 0, 30, 0], [2, 0, 0, 0]]},
    {"property": "scale", "keys": [[0, 1, 1, 1], [1, 1.1, 1.1, 1.1], [2, 1, 1, 1]]}],
   "events": [{"time": 1.0, "call": "Stop", "component": "NoSuchType"}]}]})";

// Idle takes its clip from bench_clips.json, while Walk defines its own in place. The transitions
// test Speed on either side of 0.5, so the benchmark's values of 0 and 1 each select one state;
// exactly 0.5 would meet neither condition.
const char* kAnimator = R"({
  "parameters": [{"name": "Walk", "type": "bool"}, {"name": "Speed", "type": "float"}],
  "clips": ["bench_clips.json"],
  "states": [{"name": "Idle", "clip": "Sway"},
             {"name": "Walk", "clip": {"name": "walk", "length": 1, "loop": true, "tracks": [
               {"path": "Arm", "property": "position", "keys": [[0, 0, 0, 0], [1, 0, 0, 1]]},
               {"path": "Arm/Head", "property": "rotation", "keys": [[0, 0, 0, 0], [1, 0, 10, 0]]}]}}],
  "transitions": [
    {"from": "Idle", "to": "Walk", "conditions": [{"param": "Speed", "mode": "greater", "value": 0.5}], "duration": 0.2},
    {"from": "Walk", "to": "Idle", "conditions": [{"param": "Speed", "mode": "less", "value": 0.5}], "duration": 0.2}],
  "lookAt": {"head": "Arm/Head"}})";

// Writes the clips, the controller and the scene into a fixed temporary directory, replacing those
// of an earlier run, and returns its path. Each ofstream is a temporary that closes at the end of
// its statement, so the files are complete before the scene is loaded.
std::string MakeContent() {
  namespace fs = std::filesystem;
  std::string dir = (fs::temp_directory_path() / "horror_animation_bench").string();
  fs::create_directories(dir);
  std::ofstream(dir + "/bench_clips.json") << kClips;
  std::ofstream(dir + "/bench_animator.json") << kAnimator;
  std::string scene = "{\"objects\": [";
  // Objects 0 to 199 get a ClipPlayer and 200 to 209 an Animator. Each brings an Arm child and a
  // Head under it, 630 objects in all; number 7 gives the ids o7, o7a and o7h.
  for (int i = 0; i < 210; ++i) {
    std::string id = "o" + std::to_string(i);
    bool animator = i >= 200;
    scene += (i ? "," : "") + std::string("{\"id\": \"") + id + "\", \"components\": [" +
             (animator ? "{\"type\": \"Animator\", \"controller\": \"bench_animator.json\"}"
                       : "{\"type\": \"ClipPlayer\", \"playAutomatically\": \"Sway\", \"clips\": [\"bench_clips.json\"]}") +
             "]},{\"id\": \"" + id + "a\", \"name\": \"Arm\", \"parent\": \"" + id + "\"}" + ",{\"id\": \"" + id +
             "h\", \"name\": \"Head\", \"parent\": \"" + id + "a\"}";
  }
  scene += "]}";
  std::ofstream(dir + "/bench_scene.json") << scene;
  return dir;
}

// Times the AfterRoutines phase run directly on the scene instead of a whole engine frame, which
// is used only for the warm-up.
void BM_AnimationFrame(benchmark::State& state) {
  eng::EngineOptions o;
  o.contentDir = MakeContent();
  o.dataDir = o.contentDir;
  o.quietLog = true;
  eng::Engine engine(o);
  if (!engine.scenes().LoadFileNow(o.contentDir + "/bench_scene.json")) {
    state.SkipWithError("scene did not load");
    return;
  }
  eng::Scene& scene = *engine.scene();
  std::vector<eng::Animator*> animators;
  for (const auto& obj : scene.objects())
    if (auto* a = obj->GetComponent<eng::Animator>()) animators.push_back(a);
  for (int i = 0; i < 5; ++i) engine.Frame(0.016f);  // warm up: every clip bound
  long frames = 0;
  long allocs = 0;
  // Speed is 0 for frames 0 to 59, 1 for 60 to 119, then 0 again. SetFloat runs before the
  // allocation count is read, so its time is measured but its allocations are not counted.
  for (auto _ : state) {
    // The animators change state now and then, as a stalker would.
    if (frames % 60 == 0)
      for (auto* a : animators) a->SetFloat("Speed", (frames / 60) % 2 ? 1.0f : 0.0f);
    long before = bench::Allocations();
    scene.RunPhase(eng::FramePhase::AfterRoutines, 0.016f);
    allocs += bench::Allocations() - before;
    ++frames;
  }
  // This is a mean over the run: a single allocation in 1000 frames shows as 0.001, not 0.
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
