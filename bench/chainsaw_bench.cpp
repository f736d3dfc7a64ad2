// The chainsaw stalker's frame step in a woods-sized level (90 x 90 ground,
// 400 trees, ten waypoints): patrolling with the player out of reach, and
// chasing with the player in view (both sight rays and a new destination
// every frame). Target: at most 10 us a frame and no heap allocation per
// frame (allocs_per_frame). A whole engine frame of the level is measured
// beside it for scale.
#include <benchmark/benchmark.h>

#include "support/alloc_counter.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "enemies/chainsaw_man_script.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace {

// The fixtures' sounds and animator serve as the bench's content.
std::string ContentDir() { return std::string(HORROR_CONTENT_DIR) + "/../tests/fixtures/puzzles"; }

std::string MakeScene() {
  namespace fs = std::filesystem;
  const std::string dir = (fs::temp_directory_path() / "horror_chainsaw_bench").string();
  fs::create_directories(dir);
  std::string s = R"({"navigation": {"cellSize": 0.3, "cellHeight": 0.2}, "objects": [
    {"id": "ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [90, 1, 90]}]})";
  // A grid of trees with a clear lane along x = 0.
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      const float x = -42.0f + 4.4f * i + 1.0f, z = -42.0f + 4.4f * j;
      if (std::abs(x) < 3) continue;
      s += ",{\"id\": \"t" + std::to_string(i * 20 + j) + "\", \"layer\": 9, \"position\": [" + std::to_string(x) +
           ", 2, " + std::to_string(z) + "], \"components\": [{\"type\": \"BoxCollider\", \"size\": [0.8, 4, 0.8]}]}";
    }
  const char* wps[] = {"[0,0,20]", "[0,0,-20]", "[0,0,30]", "[0,0,-30]", "[0,0,10]",
                       "[0,0,-10]", "[0,0,35]", "[0,0,-35]", "[0,0,5]", "[0,0,-5]"};
  std::string list;
  for (int i = 0; i < 10; ++i) {
    s += ",{\"id\": \"wp" + std::to_string(i) + "\", \"position\": " + wps[i] + "}";
    list += (i ? ",\"@wp" : "\"@wp") + std::to_string(i) + "\"";
  }
  s += R"(,{"id": "chainsaw", "layer": 2, "position": [0, 0, 0], "components": [
      {"type": "NavAgent", "speed": 1, "radius": 0.5},
      {"type": "BoxCollider", "isTrigger": true, "size": [1.6, 2, 1.6], "center": [0, 1, 0]},
      {"type": "AudioSource"},
      {"type": "Animator", "controller": "chainsaw_animator.json"},
      {"type": "ChainsawManScript", "Player_Mask": 768, "Spawn_Point": "@wp0", "Model": "@model",
       "View_Radius": 25, "View_Angle": 90, "Rest_timer_duration": 3, "Sprinting_duration": 5,
       "Player": "@player", "_AudioSource": "@chainsaw:AudioSource",
       "_Audioclips": ["sounds/patrol.wav", "sounds/alert.wav", "sounds/sprint.wav", "sounds/endchase.wav",
                       "sounds/kill.wav", "sounds/contact.wav"],
       "_anim": "@chainsaw:Animator", "dangerAmbient": "@music:AudioSource", "Waypoints": [)" +
       list + R"(]}]},
    {"id": "model", "parent": "chainsaw"},
    {"id": "music", "components": [{"type": "AudioSource", "clip": "sounds/ambient.wav", "volume": 0}]},
    {"id": "player", "tag": "Player", "layer": 8, "position": [0, 0.2, -60],
     "components": [{"type": "CharacterMover", "height": 2, "radius": 0.4, "center": [0, 0, 0]}]}]})";
  std::ofstream(dir + "/woods_bench.json") << s;
  return dir + "/woods_bench.json";
}

struct Woods {
  eng::Engine engine;
  ChainsawManScript* cs = nullptr;
  static eng::EngineOptions Options() {
    eng::EngineOptions o;
    o.contentDir = ContentDir();
    o.dataDir = std::filesystem::temp_directory_path().string();
    o.quietLog = true;
    return o;
  }
  Woods() : engine(Options()) {
    engine.prefs().SetInt("Dificuldade", 2);
    engine.prefs().SetInt("chaseMusic", 1);
    if (!engine.scenes().LoadFileNow(MakeScene())) return;
    for (int i = 0; i < 5; ++i) engine.Frame(0.02f);
    eng::GameObject* o = engine.scene()->FindById("chainsaw");
    cs = o ? o->GetComponent<ChainsawManScript>() : nullptr;
  }
  eng::GameObject& Obj(const char* id) { return *engine.scene()->FindById(id); }
};

void Measure(benchmark::State& state, Woods& w) {
  long frames = 0, allocs = 0;
  for (auto _ : state) {
    const long before = bench::Allocations();
    w.cs->Update();
    allocs += bench::Allocations() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}

void BM_ChainsawPatrolFrame(benchmark::State& state) {
  Woods w;
  if (!w.cs) return state.SkipWithError("scene did not load");
  w.cs->Destination = {0, 0, 40};  // far from every waypoint: it keeps walking
  Measure(state, w);
}
BENCHMARK(BM_ChainsawPatrolFrame)->Unit(benchmark::kMicrosecond);

void BM_ChainsawChaseFrame(benchmark::State& state) {
  Woods w;
  if (!w.cs) return state.SkipWithError("scene did not load");
  w.Obj("chainsaw").transform().SetRotation(eng::Quat::Identity());
  w.cs->Destination = {0, 0, 40};
  const eng::Vec3 at = w.Obj("chainsaw").transform().position();
  w.Obj("player").transform().SetPosition({at.x, at.y, at.z + 12});
  w.cs->Update();  // the sighting: the chase begins here, once
  if (!w.cs->Chasing) return state.SkipWithError("the stalker did not see the player");
  Measure(state, w);
}
BENCHMARK(BM_ChainsawChaseFrame)->Unit(benchmark::kMicrosecond);

// For scale: the whole engine frame of the woods level while it patrols.
void BM_WoodsEngineFrame(benchmark::State& state) {
  Woods w;
  if (!w.cs) return state.SkipWithError("scene did not load");
  long frames = 0;
  const long long before = bench::Allocations();
  for (auto _ : state) {
    w.engine.Frame(0.02f);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_WoodsEngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
