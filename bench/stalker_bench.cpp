// The stalker's frame step (perception rays, its path agent, the door ray and
// the catch check) in the furnished stalker level with sixty crates more,
// while it chases the player and while it patrols. Target: at most 15 us per
// frame step and no heap allocation per frame.
#include <benchmark/benchmark.h>

#include "support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "enemies/enemy.h"
#include "platform/engine.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "player/player_controller.h"

namespace {

constexpr double kDt = 1.0 / 64.0;

std::string FixtureDir() {
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/../tests/fixtures/enemies";
}

struct StalkerBenchLevel {
  eng::Engine engine;
  Enemy* enemy = nullptr;
  PlayerController* player = nullptr;

  StalkerBenchLevel() : engine(Options()) {
    engine.prefs().OpenInMemory();
    engine.prefs().SetInt("Dificuldade", 1);
    engine.scenes().LoadFileNow(FixtureDir() + "/level.json");
    eng::Scene& s = *engine.scene();
    // Furniture everywhere the rays may pass near.
    for (int i = 0; i < 60; ++i) {
      eng::GameObject* crate = s.CreateObject("crate" + std::to_string(i));
      crate->transform().SetPosition({-27.0f + 0.9f * i, 0.4f, (i % 2) ? -27.0f : 27.0f});
      crate->AddComponent<eng::BoxCollider>()->size = {0.8f, 0.8f, 0.8f};
    }
    enemy = s.FindById("stalker")->GetComponent<Enemy>();
    player = s.FindById("player")->GetComponent<PlayerController>();
    // Past the lives screen and the first respawn.
    for (int i = 0; i < 200; ++i) engine.Frame(kDt);
  }
  static eng::EngineOptions Options() {
    eng::EngineOptions o;
    o.quietLog = true;
    o.dataDir = "/tmp";
    o.contentDir = FixtureDir();
    return o;
  }
  // The stalker in the open, the player in its view out of reach; past the scream.
  void StartChase() {
    enemy->transform().SetPositionAndRotation({10, 0, 14}, eng::Quat::Euler(0, 180, 0));
    player->transform().SetPosition({10, 1, 4});
    player->lockedMovement = true;
    for (int i = 0; i < 200; ++i) engine.Frame(kDt);
    enemy->transform().SetPositionAndRotation({10, 0, 14}, eng::Quat::Euler(0, 180, 0));
    player->transform().SetPosition({10, 1, 4});
    engine.Frame(kDt);
  }
};

// The stalker's own frame step, run as the engine runs it each frame.
void RunSteps(benchmark::State& state, StalkerBenchLevel& level) {
  eng::Engine& e = level.engine;
  long long before = bench::Allocations();
  long long frames = 0;
  for (auto _ : state) {
    level.enemy->Update();
    ++frames;
  }
  state.counters["allocs/frame"] = static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
  (void)e;
}

void BM_StalkerStepChasing(benchmark::State& state) {
  StalkerBenchLevel level;
  level.StartChase();
  if (!level.enemy->seePlayer) state.SkipWithError("the stalker does not see the player");
  RunSteps(state, level);
}
BENCHMARK(BM_StalkerStepChasing);

void BM_StalkerStepPatrolling(benchmark::State& state) {
  StalkerBenchLevel level;
  for (int i = 0; i < 64; ++i) level.engine.Frame(kDt);  // walking to its first waypoint
  if (level.enemy->mode() != "patrol") state.SkipWithError("the stalker does not patrol");
  RunSteps(state, level);
}
BENCHMARK(BM_StalkerStepPatrolling);

// The whole engine frame of the level while the stalker chases (its agent's
// move in the physics step, the animation, the player).
void BM_StalkerLevelFrameChasing(benchmark::State& state) {
  StalkerBenchLevel level;
  level.StartChase();
  level.enemy->catchDistance = 0;  // chase for good
  long long before = bench::Allocations();
  long long frames = 0;
  for (auto _ : state) {
    level.engine.Frame(kDt);
    ++frames;
    if (frames % 256 == 0) {
      // Keep the chase going: back to the start of the run.
      state.PauseTiming();
      level.enemy->transform().SetPositionAndRotation({10, 0, 14}, eng::Quat::Euler(0, 180, 0));
      state.ResumeTiming();
    }
  }
  state.counters["allocs/frame"] = static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_StalkerLevelFrameChasing);

}  // namespace

BENCHMARK_MAIN();
