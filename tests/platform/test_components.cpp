/*
 * Supplies the engine tests with an event log, reflected components and an engine wrapper. Probes
 * append to the one list behind Events, which the TestEngine constructor clears. LoadText turns
 * JSON into a loaded scene, Frames steps it, and TraceHas searches the lines the trace sink has
 * collected.
 */
#include "test_components.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include "support/scratch_dir.h"

namespace testing_eng {

std::vector<std::string>& Events() {
  static std::vector<std::string> e;
  return e;
}

void Probe::Reflect(eng::TypeBuilder<Probe>& t) {
  t.field("label", &Probe::label)
      .field("count", &Probe::count)
      .field("speed", &Probe::speed)
      .field("flag", &Probe::flag)
      .field("point", &Probe::point)
      .field("tint", &Probe::tint)
      .field("numbers", &Probe::numbers)
      .field("other", &Probe::other)
      .field("peer", &Probe::peer)
      .field("onPing", &Probe::onPing)
      .field("logUpdates", &Probe::logUpdates);
  t.op("Ping", &Probe::Ping).op("Add", &Probe::Add).op("Say", &Probe::Say).op("Fire", &Probe::Fire);
}

ENG_REGISTER_COMPONENT(Probe);
ENG_REGISTER_COMPONENT(SubProbe);
ENG_REGISTER_COMPONENT(Table);
ENG_REGISTER_COMPONENT(Runner);

eng::EngineOptions TestEngine::Defaults() {
  eng::EngineOptions o;
  o.quietLog = true;
  o.language = "en";
  o.dataDir = testsupport::ScratchSubdir("data");
  return o;
}

// The sink captures this, so a TestEngine must stay where it was built. Building a second one also
// empties the event list of the first.
TestEngine::TestEngine(eng::EngineOptions o) : engine(o) {
  engine.prefs().OpenInMemory();
  engine.trace().SetSink([this](const std::string& line) { trace.push_back(line); });
  Events().clear();
}

int TestEngine::LoadText(const std::string& json, const std::string& file) {
  eng::Value root;
  std::string err;
  // Counting from here makes the result cover this load alone. A result of -1 means that no load
  // was tried.
  int before = engine.log().configErrors();
  if (!eng::ParseJson(json, root, err)) {
    ADD_FAILURE() << "fixture is not JSON: " << err;
    return -1;
  }
  std::string tmpl = testsupport::ScratchDir() + "/scene-XXXXXX.json";
  char* path = tmpl.data();
  // mkstemps fills in the XXXXXX in place, so path must be writable; 5 is the length of ".json".
  int fd = mkstemps(path, 5);
  if (fd < 0) return -1;
  FILE* f = fdopen(fd, "w");
  std::fputs(json.c_str(), f);
  std::fclose(f);
  (void)file;
  engine.scenes().LoadFileNow(path);
  std::remove(path);
  return engine.log().configErrors() - before;
}

void TestEngine::Frames(int n, double dt) {
  for (int i = 0; i < n; ++i) engine.Frame(dt);
}

bool TestEngine::TraceHas(const std::string& fragment) const {
  for (const auto& l : trace)
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace testing_eng
