// A test engine on the shipped content: the build list, an in-memory
// preference store, a chosen language, a fixed frame time.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scenes.h"

namespace shipped {

constexpr float kDt = 0.02f;

struct Game {
  explicit Game(const char* language = "en") : engine(Options(language)) {
    engine.prefs().OpenInMemory();
    engine.scenes().LoadBuildList();
  }
  static eng::EngineOptions Options(const char* language) {
    eng::EngineOptions o;
    o.quietLog = true;
    o.language = language;
    o.dataDir = "/nonexistent-test-data";
    o.seed = 5;
    return o;
  }
  void Load(int index) {
    const eng::BuildEntry* entry = engine.scenes().FindByIndex(index);
    ASSERT_TRUE(entry && engine.scenes().LoadNow(*entry)) << index;
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s / kDt + 0.5f); ++i) engine.Frame(kDt);
  }
  eng::GameObject* Obj(std::string_view id) { return engine.scene()->FindById(id); }
  template <class T>
  T* Get(std::string_view id) {
    eng::GameObject* o = Obj(id);
    return o ? o->GetComponent<T>() : nullptr;
  }
  eng::Engine engine;
};

}  // namespace shipped
