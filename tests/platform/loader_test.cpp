// The scene-file loader: values by field name, references, prefabs, events,
// and one clear error per mistake.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/loader.h"
#include "test_components.h"

using namespace testing_eng;

// Object a refers to b, which comes after it in the list, so a reference has to resolve whatever
// the order of the objects. "@b" gives the object itself and "@b:Probe" its Probe component.
TEST(Loader, SetsFieldsReferencesListsStructsAndEvents) {
  TestEngine t;
  ASSERT_EQ(t.LoadText(R"({"format": 1, "objects": [
    // comments are allowed
    {"id": "a", "name": "Alpha", "tag": "Player", "layer": 5, "position": [1, 2, 3], "components": [
      {"type": "Probe", "label": "a", "count": 3, "speed": 1.5, "flag": true, "point": [4, 5, 6],
       "tint": "#ff000080", "numbers": [1, 2, 3], "other": "@b", "peer": "@b:Probe",
       "onPing": [{"target": "@b:Probe", "call": "Ping"}, {"target": "@b:Probe", "call": "Add", "arg": 4},
                  {"target": "@b", "call": "Say", "arg": "hi"}]}]},
    {"id": "b", "components": [{"type": "Probe", "label": "b"},
      {"type": "Table", "rows": [{"id": 7, "name": "key"}, {"id": 9}]}]}
  ]})"), 0);
  auto* a = t.Get<Probe>("a");
  auto* b = t.Get<Probe>("b");
  EXPECT_EQ(t.Obj("a")->name(), "Alpha");
  EXPECT_EQ(t.Obj("a")->tag(), "Player");
  EXPECT_EQ(t.Obj("a")->layer(), 5);
  EXPECT_EQ(t.Obj("a")->transform().position(), (eng::Vec3{1, 2, 3}));
  EXPECT_EQ(a->count, 3);
  EXPECT_FLOAT_EQ(a->speed, 1.5f);
  EXPECT_TRUE(a->flag);
  EXPECT_EQ(a->point, (eng::Vec3{4, 5, 6}));
  EXPECT_FLOAT_EQ(a->tint.r, 1);
  // The alpha byte 80 is 128 of 255, about 0.50196, hence the loose tolerance.
  EXPECT_NEAR(a->tint.a, 0.502, 1e-3);
  EXPECT_EQ(a->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a->other.get(), t.Obj("b"));
  EXPECT_EQ(a->peer.get(), b);
  auto* table = t.Get<Table>("b");
  // The second row sets no name: a struct in a list may leave fields out without an error.
  ASSERT_EQ(table->rows.size(), 2u);
  EXPECT_EQ(table->rows[0].id, 7);
  EXPECT_EQ(table->rows[0].name, "key");
  // The event log is shared and outlives a single call, so it is emptied here; the comparison
  // below then sees just what Fire causes.
  Events().clear();
  a->Fire();
  // The three entries of onPing run in list order. Add writes no line here; its effect shows in
  // b's count, which the scene text leaves unset. Say targets "@b" without a component, and the
  // call still reaches b's Probe.
  EXPECT_EQ(Events(), (std::vector<std::string>{"b.Ping", "b.Say:hi"}));
  EXPECT_EQ(b->count, 4);
}

// The object that uses a prefab takes the place of the prefab's root: it keeps its own id, and the
// other prefab objects get ids below it, such as "d1/hinge". Its own keys are then laid over the
// prefab's values.
TEST(Loader, PrefabsAreInstantiatedThenOverridden) {
  std::string dir = ::testing::TempDir() + "/loader_prefab";
  std::filesystem::create_directories(dir + "/prefabs");
  std::string err;
  // The file has to be on disk before the scene loads, and contentDir has to be set before the
  // engine is built, because the scene names the prefab by a path relative to that folder.
  eng::Files::WriteTextAtomic(dir + "/prefabs/door.json", R"({"objects": [
    {"id": "root", "name": "Door", "tag": "Door", "components": [{"type": "Probe", "label": "door", "count": 1, "peer": "@hinge:Probe"}]},
    {"id": "hinge", "parent": "root", "position": [0.5, 0, 0], "components": [{"type": "Probe", "label": "hinge", "other": "@root"}]}
  ]})", err);
  auto opts = TestEngine::Defaults();
  opts.contentDir = dir;
  TestEngine t(opts);
  ASSERT_EQ(t.LoadText(R"({"objects": [
    {"id": "d1", "prefab": "prefabs/door.json", "position": [3, 0, 0], "components": [{"type": "Probe", "count": 5}]},
    {"id": "d2", "prefab": "prefabs/door.json", "name": "Back door"}
  ]})"), 0);
  auto* d1 = t.Get<Probe>("d1");
  ASSERT_NE(d1, nullptr);
  // The scene's Probe entry merges with the prefab's Probe field by field: it gives just a count,
  // so the label stays.
  EXPECT_EQ(d1->label, "door");  // from the prefab
  EXPECT_EQ(d1->count, 5);       // overridden
  EXPECT_EQ(t.Obj("d1")->tag(), "Door");
  EXPECT_EQ(t.Obj("d2")->name(), "Back door");
  // d2 still has the prefab's count of 1, so the override on d1 does not leak into another
  // instance.
  EXPECT_EQ(t.Get<Probe>("d2")->count, 1);
  // The prefab's own references point inside each instance.
  EXPECT_EQ(d1->peer.get(), t.Get<Probe>("d1/hinge"));
  // "@root" inside the prefab means the using object, here d2, although no object called "root"
  // exists in the scene.
  EXPECT_EQ(t.Get<Probe>("d2/hinge")->other.get(), t.Obj("d2"));
  // d1's position replaces that of the prefab's root and the hinge keeps its local offset: 3 + 0.5
  // = 3.5.
  EXPECT_NEAR(t.Obj("d1/hinge")->transform().position().x, 3.5, 1e-5);
}

TEST(Loader, EachMistakeGivesOneErrorNamingFileObjectAndField) {
  struct Case {
    const char* name;
    const char* objects;
    // A fragment of the trace line. Trace lines are JSON, so quotes within a message appear there
    // as \" and the raw strings spell the backslash out.
    const char* expect;
  } cases[] = {
      {"unknown type", R"([{"id": "a", "components": [{"type": "Nope"}]}])", R"(object \"a\", field \"components[0]\": unknown component type \"Nope\")"},
      {"unknown field", R"([{"id": "a", "components": [{"type": "Probe", "colour": 1}]}])", R"(field \"Probe.colour\": Probe has no field \"colour\")"},
      {"wrong type", R"([{"id": "a", "components": [{"type": "Probe", "count": "three"}]}])", R"(field \"Probe.count\": expected an integer, got a string)"},
      {"missing object", R"([{"id": "a", "components": [{"type": "Probe", "other": "@ghost"}]}])", R"(no object \"ghost\" in the scene)"},
      {"missing component", R"([{"id": "a", "components": [{"type": "Probe", "peer": "@b:Probe"}]}, {"id": "b"}])", R"(object \"b\" has no Probe)"},
      {"not a reference", R"([{"id": "a", "components": [{"type": "Probe", "other": "b"}]}, {"id": "b"}])", R"(expected a reference)"},
      {"unknown operation", R"([{"id": "a", "components": [{"type": "Probe", "onPing": [{"target": "@a:Probe", "call": "Fly"}]}]}])", R"(Probe has no operation \"Fly\")"},
      {"argument type", R"([{"id": "a", "components": [{"type": "Probe", "onPing": [{"target": "@a:Probe", "call": "Add", "arg": "x"}]}]}])", R"(onPing\": [0].arg: expected an integer)"},
      {"duplicate id", R"([{"id": "a"}, {"id": "a"}])", R"(the id is used twice)"},
      {"missing parent", R"([{"id": "a", "parent": "zz"}])", R"(field \"parent\": no object \"zz\")"},
      {"parent cycle", R"([{"id": "a", "parent": "b"}, {"id": "b", "parent": "a"}])", R"(parents form a cycle)"},
      {"bad vector", R"([{"id": "a", "position": [1, 2]}])", R"(field \"position\": expected a list of 3 numbers)"},
      {"bad layer", R"([{"id": "a", "layer": 40}])", R"(field \"layer\")"},
      {"no id", R"([{"name": "x"}])", R"(needs a non-empty string \"id\")"},
      {"unknown key", R"([{"id": "a", "posiiton": [0, 0, 0]}])", R"(field \"posiiton\": unknown object key)"},
      {"missing prefab", R"([{"id": "a", "prefab": "prefabs/none.json"}])", R"(field \"prefab\": cannot read)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh engine per case, so that neither the error count nor the trace carries over from the
    // case before.
    TestEngine t;
    std::string json = std::string(R"({"objects": )") + c.objects + "}";
    // Exactly one: a mistake must not set off follow-up errors. The parent cycle, for instance,
    // involves two objects but is reported once.
    EXPECT_EQ(t.LoadText(json), 1);
    ASSERT_FALSE(t.trace.empty());
    // The trace holds other events besides log lines, so the loop keeps the latest line marked as
    // a log event.
    std::string last;
    for (const auto& l : t.trace)
      if (l.find(R"("ev":"log")") != std::string::npos) last = l;
    EXPECT_NE(last.find(c.expect), std::string::npos) << last;
    EXPECT_NE(last.find(".json: "), std::string::npos) << "names the file: " << last;
    // The scene still loads and runs.
    ASSERT_NE(t.engine.scene(), nullptr);
    // Runs the scene with the faulty part left out, which shows that a half-loaded object does not
    // break a frame.
    t.Frames(2);
  }
}

TEST(Loader, FilesThatAreNotScenes) {
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {"{\"objects\": [", "not valid JSON at line 1"},
      {"[1, 2]", "a scene file is a JSON object"},
      {"{\"things\": []}", "expected a list of objects"},
      {"{\"format\": 2, \"objects\": []}", "format 2 is newer than this game reads (1)"},
      {"{\"format\": \"1\", \"objects\": []}", "expected the format number 1"},
  };
  for (const auto& c : cases) {
    TestEngine t;
    eng::Value v;
    std::string err;
    // Text that does not parse is checked through the parser's own error and never reaches the
    // loader. The remaining cases are valid JSON of the wrong shape, so their message comes from
    // LoadText and is looked up in the trace.
    if (eng::ParseJson(c.text, v, err)) {
      t.LoadText(c.text);
    } else {
      EXPECT_NE(err.find("not valid JSON"), std::string::npos);
      continue;
    }
    EXPECT_TRUE(t.TraceHas(c.expect)) << c.text;
  }
}

// Prefabs that use each other many times over: the expansion stops at the
// scene's limits (every object and prefab use at every level counts, and
// every prefab file's bytes at every use), with one error naming the scene
// and the prefab whose use crossed them; what came before it loads, it and
// what comes after are left out.
TEST(Loader, APrefabBombStopsAtTheScenesLimits) {
  struct Case {
    // The uses multiply per level. Eight files of eight uses would ask for 8 + 64 + ... + 8^7 =
    // 2,396,744 prefab uses below p0. In the 300 KiB case the bytes run out instead: six uses of
    // p1 come to 1800 KiB, and the seventh passes 2048 KiB.
    const char* what;
    int levels;  // prefab files p0 .. p<levels-1>, each using the next `uses` times
    int uses;
    bool self;  // p0 uses itself instead (the nesting limit stops each chain)
    size_t label;  // bytes of text in the last prefab's root
    const char* crossed;
  };
  const Case cases[] = {
      // Whichever limit such files meet first.
      {"eight levels of eight uses", 8, 8, false, 0, "expands the scene past "},
      {"six levels of sixteen uses", 6, 16, false, 0, "expands the scene past "},
      {"a prefab using itself ten times", 1, 10, true, 0, "expands the scene past "},
      {"ten uses of a prefab of 300 KiB", 2, 10, false, 300 << 10, "expands the scene past 2 MiB of prefab files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The index of the case gives each one its own folder, so files of a deeper case cannot be
    // picked up by a later one. This needs c to be a reference into the array; with a copy the
    // subtraction would be meaningless.
    const std::string dir = ::testing::TempDir() + "/loader_bomb_" + std::to_string(&c - cases);
    std::filesystem::create_directories(dir + "/prefabs");
    for (int k = 0; k < c.levels; ++k) {
      // The deepest file uses no further prefab and carries the label text. In the self-using case
      // no file counts as last, so p0 gets its uses, which point back to p0.
      const bool last = k + 1 == c.levels && !c.self;
      std::string objects = R"({"id": "root", "components": [{"type": "Probe", "label": ")" +
                            std::string(last ? c.label : 0, 'x') + "\"}]}";
      const std::string next = "prefabs/p" + std::to_string(c.self ? k : k + 1) + ".json";
      for (int u = 0; u < c.uses && !last; ++u)
        objects += R"(, {"id": "u)" + std::to_string(u) + R"(", "parent": "root", "prefab": ")" + next + "\"}";
      std::string err;
      ASSERT_TRUE(eng::Files::WriteTextAtomic(dir + "/prefabs/p" + std::to_string(k) + ".json",
                                              "{\"objects\": [" + objects + "]}", err))
          << err;
    }
    auto opts = TestEngine::Defaults();
    opts.contentDir = dir;
    TestEngine t(opts);
    // A small object on either side of the bomb shows where loading stops. The error count is kept
    // for later because it is fixed for some of the cases only.
    const int errors = t.LoadText(R"({"objects": [
      {"id": "before", "components": [{"type": "Probe"}]},
      {"id": "bomb", "prefab": "prefabs/p0.json"},
      {"id": "after", "components": [{"type": "Probe"}]}
    ]})");
    std::string crossed;
    for (const auto& l : t.trace)
      if (l.find(c.crossed) != std::string::npos) crossed = l;
    ASSERT_FALSE(crossed.empty());
    EXPECT_NE(crossed.find(".json: object \\\"bomb\\\", field \\\"prefab\\\""), std::string::npos) << crossed;  // the scene
    EXPECT_NE(crossed.find("prefabs/p0.json"), std::string::npos) << crossed;
    // A prefab that uses itself also runs into the nesting limit, which may report errors of its
    // own, so the count is checked for the other cases alone.
    if (!c.self) {
      EXPECT_EQ(errors, 1);
    }
    ASSERT_NE(t.engine.scene(), nullptr);
    EXPECT_NE(t.Obj("before"), nullptr);
    EXPECT_EQ(t.Obj("bomb"), nullptr);
    // Left out although it is tiny and uses no prefab: once a limit is crossed, the rest of the
    // list is not loaded.
    EXPECT_EQ(t.Obj("after"), nullptr);
    t.Frames(2);
  }
}

// The limit counts a scene's own objects too: the one past it is named, and
// it and those after it are left out.
TEST(Loader, ASceneOfMoreObjectsThanTheLimitLoadsTheFirstOnes) {
  std::string objects;
  // The <= writes one object more than the limit, with ids o0 to o100000; the first goes in
  // without a leading comma.
  for (size_t i = 0; i <= eng::kMaxSceneObjects; ++i) objects += (i ? ",{\"id\":\"o" : "{\"id\":\"o") + std::to_string(i) + "\"}";
  TestEngine t;
  EXPECT_EQ(t.LoadText("{\"objects\": [" + objects + "]}"), 1);
  // The ids and the message below spell out 100000, so they must change together with
  // kMaxSceneObjects. Counting from 0, o99999 is the last object within the limit and o100000 the
  // first past it.
  EXPECT_TRUE(t.TraceHas("object \\\"o100000\\\": the scene has more than 100000 objects"));
  EXPECT_NE(t.Obj("o99999"), nullptr);
  EXPECT_EQ(t.Obj("o100000"), nullptr);
}
