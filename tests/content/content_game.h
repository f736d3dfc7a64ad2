// The shipped content under test: an engine on the build's content with a fresh data directory,
// a scene loaded by build index, frames at a fixed step, and the small moves a player makes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string_view>

#include "common/script_calls.h"
#include "flow/game_controll.h"
#include "player/player_controller.h"
#include "platform/engine.h"
#include "platform/lights.h"
#include "platform/scene.h"
#include "platform/scenes.h"
#include "support/scratch_dir.h"

namespace contenttest {

inline constexpr float kDt = 0.02f;

inline eng::EngineOptions ContentOptions(uint64_t seed) {
  eng::EngineOptions o;
  o.quietLog = true;
  o.language = "en";
  o.dataDir = testsupport::ScratchSubdir("data");
  o.seed = seed;
  return o;
}

struct Game {
  explicit Game(int difficulty = -1, uint64_t seed = 11) : engine(ContentOptions(seed)) {
    engine.prefs().OpenInMemory();
    if (difficulty >= 0) engine.prefs().SetInt("Dificuldade", difficulty);
    engine.scenes().LoadBuildList();
  }
  ::testing::AssertionResult LoadIndex(int index) {
    const eng::BuildEntry* entry = engine.scenes().FindByIndex(index);
    if (!entry) return ::testing::AssertionFailure() << "no build index " << index;
    if (!engine.scenes().LoadNow(*entry) || !engine.scene())
      return ::testing::AssertionFailure() << entry->file << ": " << engine.log().lastLine();
    return Clean(entry->file);
  }
  ::testing::AssertionResult Clean(std::string_view what) {
    if (engine.log().configErrors() != 0)
      return ::testing::AssertionFailure() << what << ": " << engine.log().lastLine();
    return ::testing::AssertionSuccess();
  }
  void Seconds(float s) {
    for (int i = 0, n = static_cast<int>(s / kDt + 0.5f); i < n; ++i) engine.Frame(kDt);
  }
  eng::GameObject* Obj(std::string_view id) { return engine.scene()->FindById(id); }
  template <class T>
  T* Get(std::string_view id) {
    eng::GameObject* o = Obj(id);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // Stands the player at a point looking along yaw, the camera pitched (positive looks down).
  void Place(eng::Vec3 at, float yaw, float pitch) {
    Obj("player")->transform().SetPositionAndRotation(at, eng::Quat::Euler(eng::Vec3(0, yaw, 0)));
    Obj("camera")->transform().SetLocalRotation(eng::Quat::Euler(eng::Vec3(pitch, 0, 0)));
    Seconds(0.1f);
  }
  // Uses a door from where the player stands and waits for its swing.
  void UseDoorFrom(eng::Vec3 at, float yaw) {
    Place(at, yaw, 0);
    Use();
    Seconds(1.0f);
  }
  // The stick held forward for `s` seconds, then let go.
  void Walk(float s) {
    engine.input().SetAxis("Vertical", 1.0f);
    Seconds(s);
    engine.input().SetAxis("Vertical", 0.0f);
  }
  void Use() {
    engine.input().PressButton("Interact");
    engine.Frame(kDt);
  }
  // Ends every threat's grace after the spawn (their "grace" field), for tests of what comes after it.
  void EndGrace() {
    const eng::Value over(eng::Value::Object{{"until", eng::Value(-1.0)}});
    for (eng::Component* c : engine.scene()->components())
      if (c) game::SetComponentField(c, "grace", over);
  }
  // After a catch: one life less, the player free again at the spawn, and his flashlight,
  // which the catch clip dimmed, bright again, his arms back in the view it dropped them from.
  void ExpectRespawnedWithALifeLess(eng::Vec3 spawn) {
    EXPECT_EQ(Get<GameControll>("gc")->lifeCount, 2);
    EXPECT_FALSE(Get<PlayerController>("player")->locked);
    EXPECT_LT(eng::Vec3::Distance(Obj("player")->transform().position(), spawn), 0.1f);
    Seconds(0.5f);
    EXPECT_GT(Get<eng::Light>("flashlight")->intensity, 3.0f);
    EXPECT_LT(Obj("arms")->transform().localPosition().Length(), 0.02f);
  }
  eng::Engine engine;
};

// How a straight walk ended.
enum class Walked { Arrived, Stuck, Stopped };

// Walks the player's `body` straight to `to` on the ground the way a player does: turned towards it
// every frame, the stick forward, let go at the end. `frame()` runs one frame (advancing `clock`) and
// returns false to stop (a catch); `halt()`, asked after each frame, stops the walk when true (a
// threat seen). Arrived within `within` metres; stuck when no 5 cm nearer for 4 s of `clock`.
template <class Frame, class Halt>
Walked WalkStraight(eng::Engine& engine, eng::Transform& body, eng::Vec3 to, float within, const float& clock,
                    Frame frame, Halt halt) {
  float best = 1e9f, bestAt = clock;
  Walked end = Walked::Arrived;
  engine.input().SetAxis("Vertical", 1.0f);
  for (;;) {
    eng::Vec3 d = to - body.position();
    d.y = 0;
    const float left = d.Length();
    if (left < within) break;
    if (left < best - 0.05f) best = left, bestAt = clock;
    if (clock - bestAt > 4) {
      end = Walked::Stuck;
      break;
    }
    body.SetRotation(eng::Quat::Euler(eng::Vec3(0, std::atan2(d.x, d.z) * 180.0f / eng::kPi, 0)));
    if (!frame() || halt()) {
      end = Walked::Stopped;
      break;
    }
  }
  engine.input().SetAxis("Vertical", 0.0f);
  return end;
}

}  // namespace contenttest
