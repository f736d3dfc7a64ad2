// Drives tests/fixtures/player/level.json in-process at a fixed frame time of
// 1/64 s, so every wait of the game lands on an exact frame.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene.h"

// Stands in for the trap killer, the chapter-ending controller and any
// scene-event target: counts its calls.
class KillCounter : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<KillCounter>& t) {
    t.field("isNormalEnding", &KillCounter::isNormalEnding);
    t.op("KillPlayer", &KillCounter::KillPlayer)
        .op("Count", &KillCounter::Count)
        .op("LoadLevelEndingSchoolBook", &KillCounter::LoadLevelEndingSchoolBook);
  }
  int kills = 0;
  int counts = 0;
  int bookEndings = 0;
  bool isNormalEnding = false;  // as the chapter-ending controller carries it
  void KillPlayer() { ++kills; }
  void Count() { ++counts; }
  void LoadLevelEndingSchoolBook() { ++bookEndings; }
};

struct LevelOptions {
  std::string file = "player/level.json";
  std::string language = "en";
};

class Level {
 public:
  static constexpr float kDt = 1.0f / 64.0f;

  explicit Level(const LevelOptions& o = {}) : engine_(Options(o)) {
    engine_.trace().SetSink([this](const std::string& line) { trace.push_back(line); });
    engine_.scenes().LoadBuildList();
    loaded = engine_.scenes().LoadFileNow(std::string(HORROR_TEST_FIXTURES) + "/" + o.file);
  }

  eng::Engine& engine() { return engine_; }
  eng::Scene& scene() { return *engine_.scene(); }
  eng::GameObject* Obj(const char* id) { return engine_.scene() ? engine_.scene()->FindById(id) : nullptr; }
  template <class T>
  T* Get(const char* id) {
    eng::GameObject* o = Obj(id);
    return o ? o->GetComponent<T>() : nullptr;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Frame(kDt);
  }
  void Run(double seconds) { Frames(static_cast<int>(std::lround(seconds / kDt))); }
  // Runs frames until `done` holds (checked after each frame); false on timeout.
  template <class F>
  bool RunUntil(F done, double maxSeconds = 30) {
    for (int i = 0; i < static_cast<int>(maxSeconds / kDt); ++i) {
      engine_.Frame(kDt);
      if (done()) return true;
    }
    return false;
  }
  double now() const { return const_cast<eng::Engine&>(engine_).time().time(); }
  // A virtual button raised now counts as pressed during the next frame.
  void Press(const char* button) {
    engine_.input().PressButton(button);
    Frames(1);
  }
  int Count(const std::string& needle) const {
    int n = 0;
    for (const auto& l : trace)
      if (l.find(needle) != std::string::npos) ++n;
    return n;
  }

  std::vector<std::string> trace;
  bool loaded = false;

 private:
  static eng::EngineOptions Options(const LevelOptions& o) {
    eng::EngineOptions e;
    e.language = o.language;
    e.seed = 7;
    e.quietLog = true;
    e.dataDir = ::testing::TempDir();
    return e;
  }
  eng::Engine engine_;
};
