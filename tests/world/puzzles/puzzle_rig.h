// An engine rig for the puzzle, ending and chainsaw tests: content from
// tests/fixtures/puzzles (with its own build list for the ending scenes), a
// captured trace, preferences set before the scene loads, a fixed frame time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene.h"

// Counts the calls that scene-wired events make.
class PuzzleTestProbe : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<PuzzleTestProbe>& t) { t.op("Hit", &PuzzleTestProbe::Hit); }
  void Hit() { ++hits; }
  int hits = 0;
};

struct PuzzleRig {
  static constexpr float kDt = 0.02f;
  eng::Engine engine;
  std::vector<std::string> trace;

  static std::string Dir() { return std::string(HORROR_TEST_FIXTURES) + "/puzzles"; }
  static eng::EngineOptions Options(uint64_t seed) {
    eng::EngineOptions o;
    o.contentDir = Dir();
    o.dataDir = ::testing::TempDir();
    o.quietLog = true;
    o.seed = seed;
    return o;
  }
  explicit PuzzleRig(uint64_t seed = 1) : engine(Options(seed)) {
    engine.trace().SetSink([this](const std::string& l) { trace.push_back(l); });
    EXPECT_TRUE(engine.scenes().LoadBuildList());
  }
  eng::Scene& Load(const std::string& file) {
    EXPECT_TRUE(engine.scenes().LoadFileNow(Dir() + "/" + file)) << file;
    trace.clear();  // the load itself is not what the tests look at
    return *engine.scene();
  }
  eng::GameObject& Obj(const char* id) {
    eng::GameObject* o = engine.scene()->FindById(id);
    EXPECT_NE(o, nullptr) << id;
    return *o;
  }
  template <class T>
  T& Get(const char* id) {
    T* c = Obj(id).GetComponent<T>();
    EXPECT_NE(c, nullptr) << id;
    return *c;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kDt);
  }
  // Runs frames until `seconds` of scene time have passed.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds / kDt + 0.5)); }
  double Now() { return engine.time().time(); }
  int Count(const std::string& needle) const {
    int n = 0;
    for (const auto& l : trace) n += l.find(needle) != std::string::npos;
    return n;
  }
  void ClearTrace() { trace.clear(); }
};
