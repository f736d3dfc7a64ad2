// A small engine rig for the animation tests: content from
// tests/fixtures/animation, a captured trace and a fixed frame time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/scene.h"

// Records the arguments of the "Hit" calls clip events make.
class AnimTestProbe : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<AnimTestProbe>& t) { t.op("Hit", &AnimTestProbe::Hit); }
  void Hit(int v) { hits.push_back(v); }
  std::vector<int> hits;
};

// Turns the animator's head to the object "target" while `active`.
class AnimTestLookAt : public eng::Component, public eng::LookAtHandler {
 public:
  static void Reflect(eng::TypeBuilder<AnimTestLookAt>&) {}
  void OnAnimatorLookAt(eng::Animator& a) override {
    eng::GameObject* t = scene().FindById("target");
    if (!active || !t) return;
    a.SetLookAtWeight(1, body, 1, 1, clamp);
    a.SetLookAtPosition(t->transform().position());
  }
  bool active = false;
  float body = 0;
  float clamp = 0;
};

struct AnimRig {
  eng::Engine engine;
  std::vector<std::string> trace;

  static eng::EngineOptions Options() {
    eng::EngineOptions o;
    o.contentDir = std::string(HORROR_TEST_FIXTURES) + "/animation";
    o.dataDir = ::testing::TempDir();
    o.quietLog = true;
    return o;
  }
  AnimRig() : engine(Options()) {
    engine.trace().SetSink([this](const std::string& l) { trace.push_back(l); });
  }
  eng::Scene& Load(const std::string& file) {
    EXPECT_TRUE(engine.scenes().LoadFileNow(std::string(HORROR_TEST_FIXTURES) + "/animation/" + file));
    return *engine.scene();
  }
  eng::GameObject& Obj(const char* id) {
    eng::GameObject* o = engine.scene()->FindById(id);
    EXPECT_NE(o, nullptr) << id;
    return *o;
  }
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  int Count(const std::string& needle) const {
    int n = 0;
    for (const auto& l : trace) n += l.find(needle) != std::string::npos;
    return n;
  }
};
