// Components used by the engine tests: they record what happens to them.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene.h"

namespace testing_eng {

// Every event of every Probe, in order ("a.Awake", "b.Update", ...).
std::vector<std::string>& Events();

class Probe : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<Probe>& t);
  std::string label = "probe";
  int count = 0;
  float speed = 0;
  bool flag = false;
  eng::Vec3 point;
  eng::Color tint;
  std::vector<int> numbers;
  eng::Ref<eng::GameObject> other;
  eng::Ref<Probe> peer;
  eng::Event onPing;
  bool logUpdates = false;

  void Awake() override { Events().push_back(label + ".Awake"); }
  void OnEnable() override { Events().push_back(label + ".OnEnable"); }
  void OnDisable() override { Events().push_back(label + ".OnDisable"); }
  void Start() override { Events().push_back(label + ".Start"); }
  void Update() override {
    if (logUpdates) Events().push_back(label + ".Update");
  }
  void OnDestroy() override { Events().push_back(label + ".OnDestroy"); }

  void Ping() { Events().push_back(label + ".Ping"); }
  void Add(int n) { count += n; }
  void Say(std::string s) { Events().push_back(label + ".Say:" + s); }
  void Fire() { onPing.Invoke(); }
};

// A Probe by inheritance: its Update is the Probe's.
class SubProbe : public Probe {
 public:
  static void Reflect(eng::TypeBuilder<SubProbe>& t) { t.field("label", &SubProbe::label).field("logUpdates", &SubProbe::logUpdates); }
};

// A row type with fields, for struct lists.
struct Row {
  static void Reflect(eng::TypeBuilder<Row>& t) { t.field("id", &Row::id).field("name", &Row::name); }
  int id = 0;
  std::string name;
};

class Table : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<Table>& t) { t.field("rows", &Table::rows); }
  std::vector<Row> rows;
};

// Runs routines the tests start, recording their steps with the frame.
class Runner : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<Runner>&) {}
  std::vector<std::string> steps;
  void Mark(const std::string& s) {
    steps.push_back(s + "@" + std::to_string(engine().time().frameCount()));
  }
  eng::Routine Seconds(std::string name, float s) {
    Mark(name + ".begin");
    co_await eng::WaitSeconds(s);
    Mark(name + ".end");
  }
  eng::Routine Frames(std::string name, int n) {
    Mark(name + ".begin");
    for (int i = 0; i < n; ++i) co_await eng::NextFrame();
    Mark(name + ".end");
  }
  // Stops every routine of this component from inside one of them.
  eng::Routine StopsAll(std::string name) {
    Mark(name + ".begin");
    co_await eng::NextFrame();
    StopAllRoutines();
    Mark(name + ".after-stop");
    co_await eng::NextFrame();
    Mark(name + ".never");
  }
};

// An engine for tests: headless, quiet, in-memory preferences, its trace kept.
struct TestEngine {
  explicit TestEngine(eng::EngineOptions o = Defaults());
  static eng::EngineOptions Defaults();
  // Loads a scene from JSON text; returns the number of configuration errors.
  int LoadText(const std::string& json, const std::string& file = "test.json");
  void Frames(int n, double dt = 0.02);
  eng::GameObject* Obj(const std::string& id) { return engine.scene()->FindById(id); }
  template <class T>
  T* Get(const std::string& id) {
    auto* o = Obj(id);
    return o ? o->GetComponent<T>() : nullptr;
  }
  bool TraceHas(const std::string& fragment) const;
  eng::Engine engine;
  std::vector<std::string> trace;
};

}  // namespace testing_eng
