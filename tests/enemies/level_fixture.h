// A headless engine that loads one fixture scene of tests/fixtures/enemies,
// keeps its trace, and steps it at a fixed frame time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/scene.h"
#include "support/scratch_dir.h"

namespace stalker_test {

// 1/64 s: every wait of the game lands on an exact frame.
inline constexpr double kDt = 1.0 / 64.0;

inline std::string FixturePath(const std::string& name) {
  return std::string(HORROR_TEST_FIXTURES) + "/enemies/" + name;
}

inline eng::EngineOptions LevelOptions() {
  eng::EngineOptions o;
  o.quietLog = true;
  o.language = "en";
  o.dataDir = testsupport::ScratchSubdir("data");
  o.contentDir = std::string(HORROR_TEST_FIXTURES) + "/enemies";
  o.seed = 7;
  return o;
}

struct Level {
  Level() : engine(LevelOptions()) {
    engine.prefs().OpenInMemory();
    engine.trace().SetSink([this](const std::string& line) { trace.push_back(line); });
  }
  // Loads the fixture; false (with the log's last line) on any configuration error.
  ::testing::AssertionResult Load(const std::string& name) {
    int before = engine.log().configErrors();
    if (!engine.scenes().LoadFileNow(FixturePath(name)) || !engine.scene())
      return ::testing::AssertionFailure() << "cannot load " << name << ": " << engine.log().lastLine();
    if (engine.log().configErrors() != before)
      return ::testing::AssertionFailure() << name << ": " << engine.log().lastLine();
    return ::testing::AssertionSuccess();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kDt);
  }
  void Seconds(double s) { Frames(static_cast<int>(s / kDt + 0.5)); }
  double Now() { return engine.time().time(); }
  eng::GameObject* Obj(std::string_view id) { return engine.scene()->FindById(id); }
  template <class T>
  T* Get(std::string_view id) {
    auto* o = Obj(id);
    return o ? o->GetComponent<T>() : nullptr;
  }
  int Count(std::string_view fragment) const {
    int n = 0;
    for (const auto& l : trace)
      if (l.find(fragment) != std::string::npos) ++n;
    return n;
  }
  // Counts lines holding every fragment.
  int Count(std::initializer_list<std::string_view> fragments) const {
    int n = 0;
    for (const auto& l : trace) {
      bool all = true;
      for (auto f : fragments) all = all && l.find(f) != std::string::npos;
      n += all;
    }
    return n;
  }
  void ClearTrace() { trace.clear(); }

  eng::Engine engine;
  std::vector<std::string> trace;
};

}  // namespace stalker_test

#include "enemies/enemy.h"
#include "platform/animation.h"
#include "platform/math.h"
#include "platform/navigation.h"
#include "player/player_controller.h"

namespace stalker_test {

// The furnished level after its opening lives screen: the player at its
// spawn, the stalker respawned at its own and about to patrol.
struct StalkerLevel : Level {
  explicit StalkerLevel(int difficulty = 1, int ghostMode = 0, const char* file = "level.json") {
    engine.prefs().SetInt("Dificuldade", difficulty);
    engine.prefs().SetInt("GhostMode", ghostMode);
    loaded = Load(file);
    if (!loaded) return;
    e = Get<Enemy>("stalker");
    pc = Get<PlayerController>("player");
    anim = Get<eng::Animator>("stalker");
    // The game controller respawns both 3 s after its first frame.
    Seconds(3.05);
  }
  // Waits for the end of the first waypoint wait and the choice of the next
  // one: from then on the search is free (after a respawn it counts as
  // standing at a searched point).
  // A waypoint drawn again while the stalker stands on it starts another
  // wait; settling waits for a draw that sends it walking.
  bool Settle() {
    for (int tries = 0; tries < 10; ++tries) {
      if (!RunUntil([&] { return e->searchStateValue() == 0 && e->wayPointIndex() == -1; }, 30)) return false;
      Frames(1);
      int wp = e->wayPointIndex();
      if (wp > 0 && !e->navAgent()->Reached(e->wayPoints[static_cast<size_t>(wp)]->position())) return true;
    }
    return false;
  }
  // Holds the stalker where it stands, facing where it faces.
  void Freeze() {
    e->walkSpeed = 0;
    e->navAgent()->angularSpeed = 0;
    Frames(10);
  }
  eng::Vec3 Mesh(eng::Vec3 p) {
    eng::Vec3 on = p;
    eng::NavigationOf(*engine.scene()).SamplePosition(p, 2.0f, on);
    return on;
  }
  void PlaceStalker(eng::Vec3 p, float yaw) {
    e->navAgent()->Warp(p);
    e->transform().SetRotation(eng::Quat::Euler(0, yaw, 0));
  }
  void PlacePlayer(eng::Vec3 p, float yaw = 0) {
    pc->transform().SetPositionAndRotation(p, eng::Quat::Euler(0, yaw, 0));
  }
  // The stalker in the open at (10, 0, 14) facing -Z and the player standing
  // 12 ahead in its view: it sees the player in the next frame.
  void InView() {
    PlaceStalker({10, 0, 14}, 180);
    PlacePlayer({10, 1, 2});
    pc->lockedMovement = true;
  }
  // Runs frames until `done` holds (checked after each frame); false on timeout.
  template <class F>
  bool RunUntil(F done, double maxSeconds) {
    for (int i = 0; i < static_cast<int>(maxSeconds / kDt); ++i) {
      engine.Frame(kDt);
      if (done()) return true;
    }
    return false;
  }
  int Screams() const { return Count({"\"ev\":\"sound\"", "scream.wav"}); }
  float Param(const char* name) const { return anim->GetFloat(name); }

  ::testing::AssertionResult loaded = ::testing::AssertionFailure();
  Enemy* e = nullptr;
  PlayerController* pc = nullptr;
  eng::Animator* anim = nullptr;
};

}  // namespace stalker_test
