// A haunted level's frame: the activity controller running its heartbeat and
// checks, the hunter hunting (ghost mode, so it never kills), and the library
// ghost flying, on the entity tests' fixture. Reports the time per frame and
// the heap allocations per frame once the lists have grown.
#include <benchmark/benchmark.h>

#include "support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "entity/entity_controller_script.h"
#include "entity/entity_enemy_script.h"
#include "entity/follow_player_ghost_script.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene.h"
#include "platform/scenes.h"

namespace {

const std::string kFixtures = std::string(HORROR_CONTENT_DIR) + "/../tests/fixtures/entity";

struct Level {
  eng::Engine engine{[] {
    eng::EngineOptions o;
    o.quietLog = true;
    o.contentDir = kFixtures;
    o.seed = 5;
    return o;
  }()};
  EntityControllerScript* ctrl = nullptr;
  EntityEnemyScript* hunter = nullptr;
  eng::GameObject* ghost = nullptr;
  eng::GameObject* library = nullptr;

  Level() {
    engine.prefs().OpenInMemory();
    engine.prefs().Seed("Dificuldade", 2);
    engine.prefs().Seed("GhostMode", 1);
    engine.prefs().Seed("Flashlight_WakeUp", 1);
    engine.scenes().LoadFileNow(kFixtures + "/haunted.json");
    eng::Scene* s = engine.scene();
    ctrl = s->FindById("entity")->GetComponent<EntityControllerScript>();
    ghost = s->FindById("ghost");
    hunter = ghost->GetComponent<EntityEnemyScript>();
    library = s->FindById("libGhost");
    engine.Frame(0.02);
    // Awake and roaming, the library ghost hovering in the air far off.
    ctrl->Entity_Awake = true;
    ctrl->maximum_activity = 11;
    ctrl->activity = 10;
    library->GetComponent<FollowPlayerGhostScript>()->speed = 0.5f;
    library->transform().SetPosition({0, 20, 30});
    library->SetActive(true);
  }
  // Keeps the hunter hunting: a new summon whenever it has left.
  void Frame() {
    if (!ghost->activeSelf() && !ctrl->Appearing) {
      ctrl->Appearing = true;
      ctrl->StartRoutine(ctrl->SpawnGhost());
    }
    engine.Frame(0.02);
  }
};

void BM_HauntedFrame(benchmark::State& state) {
  Level level;
  // Warm up over several summons, hunts, rests and events so lists and
  // pools have grown.
  for (int i = 0; i < 50 * 200; ++i) level.Frame();
  long allocs = 0;
  long frames = 0;
  int hunting = 0;
  for (auto _ : state) {
    long before = bench::Allocations();
    level.Frame();
    allocs += bench::Allocations() - before;
    ++frames;
    hunting += level.ghost->activeSelf() ? 1 : 0;
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(frames));
  state.counters["hunting_share"] = benchmark::Counter(static_cast<double>(hunting) / static_cast<double>(frames));
}
BENCHMARK(BM_HauntedFrame)->Unit(benchmark::kMicrosecond)->Iterations(20000);

// The entity's own share: the three components' frame steps and the
// controller's routines, without the scene's physics, navigation and animation.
void BM_EntityComponentsOnly(benchmark::State& state) {
  Level level;
  for (int i = 0; i < 50 * 200; ++i) level.Frame();
  auto* ghost = level.library->GetComponent<FollowPlayerGhostScript>();
  long allocs = 0, frames = 0;
  for (auto _ : state) {
    long before = bench::Allocations();
    if (level.ghost->activeSelf()) level.hunter->Update();
    ghost->Update();
    level.ctrl->AngerMeter();
    allocs += bench::Allocations() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(frames));
}
BENCHMARK(BM_EntityComponentsOnly)->Unit(benchmark::kMicrosecond);

// The same level with the entity's objects switched off: the engine's own
// share of the frame (physics, navigation, animation, the game controller).
void BM_LevelWithoutEntity(benchmark::State& state) {
  Level level;
  level.ctrl->gameObject().SetActive(false);
  level.ghost->SetActive(false);
  level.library->SetActive(false);
  for (int i = 0; i < 200; ++i) level.engine.Frame(0.02);
  for (auto _ : state) level.engine.Frame(0.02);
}
BENCHMARK(BM_LevelWithoutEntity)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
