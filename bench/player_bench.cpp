// A frame of a level with the player, the game controller, 40 doors, 20 locks
// and 30 items, nothing being picked up. Target: at most 20 us of game logic
// (component frame steps and routines, the interaction ray included) and no
// heap allocation per frame.
#include <benchmark/benchmark.h>

#include "support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "platform/engine.h"
#include "platform/scene.h"

namespace {

// Prints plain decimals with six places, such as -40.000000, which is valid JSON.
std::string Num(float v) { return std::to_string(v); }

// The level: the player looks along a row of items that stand out of reach.
std::string LevelJson() {
  // The objects array stays open at the end of this literal; the loops below append entries that
  // each begin with a comma. Strings starting with "@" refer to other objects by id, some of them
  // defined further down, so renaming an id means changing every reference to it. The interaction
  // ray is 2 long, while the items stand at z = 8 and the doors at z = 20.
  std::string s = R"({"objects": [
    {"id": "floor", "layer": 10, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
    {"id": "spawn", "position": [0, 1, 0]},
    {"id": "canvas", "components": [{"type": "Canvas"}]},
    {"id": "lookField", "parent": "canvas", "components": [{"type": "UIRect"}, {"type": "FixedTouchField"}]},
    {"id": "stick", "parent": "canvas", "components": [{"type": "UIRect"}, {"type": "JoystickControll"}]},
    {"id": "button", "parent": "canvas"}, {"id": "message", "parent": "canvas", "components": [{"type": "Label"}]},
    {"id": "fade", "components": [{"type": "ClipPlayer", "clips": [{"name": "FadeOut", "length": 1, "tracks": []}]}]},
    {"id": "lives", "active": false, "components": [{"type": "ClipPlayer", "clips": [{"name": "LifesCount", "length": 1, "tracks": []}]}]},
    {"id": "items", "components": [{"type": "ItemsDatabase", "Items": [{"name": "Key", "id": 1, "handPosID": 0}]}]},
    {"id": "player", "tag": "Player", "layer": 9, "position": [0, 1, 0], "components": [
      {"type": "CharacterMover", "height": 2, "radius": 0.4, "center": [0, 0, 0]}, {"type": "AudioSource"},
      {"type": "Inventory", "handsPos": ["@hand"], "database": "@items:ItemsDatabase"},
      {"type": "PlayerController", "gameControll": "@gc:GameControll", "walkSpeed": 4, "crouchSpeed": 2,
       "cameraTransform": "@cam", "cameraAnimation": "@cam:ClipPlayer", "cameraIdleAnimName": "Idle",
       "cameraMoveAnimName": "Walk", "normalHeight": 2, "crouchHeight": 1, "cameraNormalOffset": 0.6,
       "cameraCrouchOffset": 0.1, "clampXaxis": [-90, 90], "touchfield": "@lookField:FixedTouchField"}]},
    {"id": "cam", "parent": "player", "position": [0, 0.6, 0], "components": [
      {"type": "ClipPlayer", "clips": [{"name": "Idle", "length": 2, "loop": true, "tracks": []},
                                       {"name": "Walk", "length": 1, "loop": true, "tracks": []}]},
      {"type": "Interact", "rayDistance": 2, "interactLayers": 256, "interactTag": "Interact",
       "inventory": "@player:Inventory", "interactButton": "@button", "Item_Description": "@message:Label"}]},
    {"id": "hand", "parent": "cam"},
    {"id": "enemy", "tag": "Enemy", "components": [{"type": "Enemy"}]},
    {"id": "music", "components": [{"type": "AudioSource"}]},
    {"id": "gc", "components": [{"type": "LevelManagerScript"},
      {"type": "GameControll", "lifeCount": 3, "player": "@player:PlayerController", "inventory": "@player:Inventory",
       "enemy": "@enemy:Enemy", "playerSpawnPoint": "@spawn", "dangerAmbient": "@music:AudioSource",
       "fadeScreen": "@fade:ClipPlayer", "lifesCountScreen": "@lives:ClipPlayer", "fadeOutAnimName": "FadeOut",
       "quotes": ["..."], "LM": "@gc:LevelManagerScript", "chaseMusic": 1}]})";
  // Every pass adds two objects: the door with its clip and, as a separate object, the side with
  // the collider, which points back to the door by id. Doors stand 2 m apart, from x = -40 to 38.
  for (int i = 0; i < 40; ++i) {
    std::string id = "door" + std::to_string(i);
    float x = -40 + 2.0f * i;
    s += R"(,{"id": ")" + id + R"(", "position": [)" + Num(x) + R"(, 0, 20], "components": [
      {"type": "ClipPlayer", "clips": [{"name": "Open", "length": 1, "tracks": []}]},
      {"type": "Door", "animationDoor": "@)" + id + R"(:ClipPlayer", "openNameA": "Open", "locksCount": 1}]},
      {"id": ")" + id + R"(side", "tag": "Interact", "layer": 8, "position": [)" + Num(x) + R"(, 1.5, 20], "components": [
      {"type": "BoxCollider", "size": [1, 2, 0.2]}, {"type": "DoorSiders", "genDoor": "@)" + id + R"(:Door"}]})";
  }
  // Locks are 4 m apart and doors 2 m, so lock i belongs to door 2i and shares its x: lock 5 and
  // door 10 are both at -20. At z = 19.7 and 0.3 deep a lock ends at 19.85, just in front of the
  // door side, which begins at 19.9. Changing either spacing breaks the match.
  for (int i = 0; i < 20; ++i) {
    s += R"(,{"id": "lock)" + std::to_string(i) + R"(", "tag": "Interact", "layer": 8, "position": [)" +
         Num(-40 + 4.0f * i) + R"(, 1.5, 19.7], "components": [{"type": "BoxCollider", "size": [0.3, 0.3, 0.3]},
      {"type": "RigidBody", "isKinematic": true}, {"type": "Lock", "door": "@door)" + std::to_string(2 * i) +
         R"(:Door", "needItem": 1}]})";
  }
  // Thirty items in a row from x = -30 to 28, all with the same item id, the one the database
  // above defines.
  for (int i = 0; i < 30; ++i) {
    s += R"(,{"id": "item)" + std::to_string(i) + R"(", "tag": "Interact", "layer": 8, "position": [)" +
         Num(-30 + 2.0f * i) + R"(, 0.3, 8], "components": [{"type": "BoxCollider", "size": [0.3, 0.3, 0.3]},
      {"type": "RigidBody", "isKinematic": true}, {"type": "Item", "itemID": 1, "itemName": "Key"}]})";
  }
  // Closes the array and the root object opened in the first literal, so anything new must be
  // appended before this.
  s += "]}";
  return s;
}

// Builds the level anew for each benchmark call. The library may call a benchmark function several
// times while it looks for an iteration count, so each call starts from the same state, and the
// setup stays outside the timed loop.
struct BenchLevel {
  eng::Engine engine;
  BenchLevel() : engine(Options()) {
    std::string path = "/tmp/horror_player_bench_level.json";
    std::ofstream(path) << LevelJson();
    engine.scenes().LoadFileNow(path);
    // Past the lives screen and the first respawn; then walking on the spot.
    for (int i = 0; i < 300; ++i) engine.Frame(1.0f / 60);
    // Set once and not repeated by the benchmarks. It comes after the 300 frames, 5 s of simulated
    // time, so the opening runs without movement input.
    engine.input().SetAxis("Horizontal", 0.5f);
  }
  // Static because the constructor calls it to build the engine, before the rest of the object is
  // ready.
  static eng::EngineOptions Options() {
    eng::EngineOptions o;
    o.quietLog = true;
    o.dataDir = "/tmp";
    return o;
  }
};

// Component frame steps and routines only, with the clock advanced as a frame would.
void BM_PlayerLevelGameLogic(benchmark::State& state) {
  BenchLevel level;
  eng::Engine& e = level.engine;
  eng::Scene& scene = *e.scene();
  // Another 100 frames, now with the axis held, let lists grow to their size before allocations
  // are counted.
  for (int i = 0; i < 100; ++i) e.Frame(1.0f / 60);
  long long before = bench::Allocations();
  long long frames = 0;
  for (auto _ : state) {
    // The order matters: time advances first, the scheduler copies its clock from it, and input
    // begins its frame before the components read it. Without the SetClock call, waiting routines
    // would be checked against an old time.
    e.time().BeginFrame(1.0f / 60);
    scene.scheduler().SetClock(e.time().frameCount(), e.time().time());
    e.input().BeginFrame();
    scene.RunUpdates();
    scene.RunRoutines();
    ++frames;
  }
  // A mean over all frames, so a rare allocation shows as a fraction: 3 in 1,000 frames give
  // 0.003.
  state.counters["allocs/frame"] = static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}
// With no unit set the library reports nanoseconds, so the target of 20 us reads as 20,000 ns.
BENCHMARK(BM_PlayerLevelGameLogic);

// The whole engine frame of the same level (physics, interface, end of frame).
void BM_PlayerLevelFrame(benchmark::State& state) {
  BenchLevel level;
  // The same warm-up as in the logic benchmark, so the two results can be compared: the difference
  // is what the rest of the frame costs.
  for (int i = 0; i < 100; ++i) level.engine.Frame(1.0f / 60);
  long long before = bench::Allocations();
  long long frames = 0;
  for (auto _ : state) {
    level.engine.Frame(1.0f / 60);
    ++frames;
  }
  // Uses the same counter name as the logic benchmark; a higher value here points to the parts
  // that only the full frame runs.
  state.counters["allocs/frame"] = static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_PlayerLevelFrame);

}  // namespace

BENCHMARK_MAIN();
