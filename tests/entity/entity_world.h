// A fixture scene of the entity tests loaded into a headless engine with a
// seeded generator and given preferences.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../platform/test_components.h"
#include "platform/scene.h"

namespace entity_test {

struct Pref {
  const char* key;
  int value;
};

struct World {
  explicit World(const std::string& fixture, std::initializer_list<Pref> prefs = {}, uint64_t seed = 1)
      : World(fixture, std::vector<Pref>(prefs), seed) {}
  World(const std::string& fixture, const std::vector<Pref>& prefs, uint64_t seed)
      : t([seed] {
          auto o = testing_eng::TestEngine::Defaults();
          o.seed = seed;
          o.contentDir = std::string(HORROR_TEST_FIXTURES) + "/entity";
          return o;
        }()) {
    for (const Pref& p : prefs) t.engine.prefs().Seed(p.key, p.value);
    loaded = t.engine.scenes().LoadFileNow(std::string(HORROR_TEST_FIXTURES) + "/" + fixture);
    configErrors = t.engine.log().configErrors();
  }
  // Runs frames of 0.02 s until `seconds` of scene time have passed.
  void Run(double seconds) {
    int n = static_cast<int>(seconds / 0.02 + 0.5);
    t.Frames(n);
  }
  template <class T>
  T* Get(const std::string& id) {
    return t.Get<T>(id);
  }
  eng::GameObject* Obj(const std::string& id) { return t.Obj(id); }
  double now() { return t.engine.time().time(); }
  int Count(const std::string& fragment) const {
    int n = 0;
    for (const auto& l : t.trace)
      if (l.find(fragment) != std::string::npos) ++n;
    return n;
  }

  testing_eng::TestEngine t;
  bool loaded = false;
  int configErrors = 0;
};

}  // namespace entity_test
