// A designer who reorders a chapter's objects must not change the game: every
// value a threat takes from another component at its start (the difficulty
// above all) has to be there whatever order the scene lists its objects in.
// Each shipped chapter is loaded as shipped and with its top-level objects
// reversed (each with its children after it), on every difficulty; the
// threats' difficulty-dependent fields and the modes they go through in 60 s
// must match.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "content/shipped_game.h"
#include "enemies/chainsaw_man_script.h"
#include "enemies/difficulty_script.h"
#include "enemies/enemy.h"
#include "entity/entity_controller_script.h"
#include "entity/entity_enemy_script.h"
#include "platform/files.h"
#include "platform/navigation.h"
#include "platform/value.h"

namespace {

struct Chapter {
  int index;
  const char* name;
};
const Chapter kChapters[] = {{2, "hospital"}, {3, "woods"}, {4, "crew"}, {5, "prison"}};

struct Case {
  Chapter chapter;
  int difficulty;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.chapter.name << " on difficulty " << c.difficulty; }

std::vector<Case> AllCases() {
  std::vector<Case> out;
  for (const Chapter& c : kChapters)
    for (int d = 0; d <= 2; ++d) out.push_back({c, d});
  return out;
}

// The scene file with its top-level objects in reverse order; each keeps its
// descendants right after it, in their own order.
std::string Reversed(const eng::Value& scene) {
  const eng::Value* objects = scene.Find("objects");
  EXPECT_TRUE(objects && objects->IsArray());
  if (!objects || !objects->IsArray()) return scene.ToJson();
  const auto& all = objects->AsArray();
  std::map<std::string, std::string> parentOf;
  auto idOf = [](const eng::Value& o) {
    const eng::Value* id = o.Find("id");
    return id && id->IsString() ? id->AsString() : std::string();
  };
  for (const eng::Value& o : all) {
    const eng::Value* p = o.Find("parent");
    if (p && p->IsString()) parentOf[idOf(o)] = p->AsString();
  }
  auto rootOf = [&](std::string id) {
    for (int guard = 0; guard < 1000 && parentOf.count(id); ++guard) id = parentOf[id];
    return id;
  };
  std::vector<std::string> roots;
  std::map<std::string, std::vector<const eng::Value*>> groups;
  for (const eng::Value& o : all) {
    const std::string id = idOf(o);
    const std::string root = parentOf.count(id) ? rootOf(id) : id;
    if (!groups.count(root)) roots.push_back(root);
    groups[root].push_back(&o);
  }
  eng::Value::Array out;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    for (const eng::Value* o : groups[*it]) out.push_back(*o);
  eng::Value copy = scene;
  copy.Set("objects", eng::Value(std::move(out)));
  return copy.ToJson();
}

// What a chapter's threats are and do, as text a failing test prints.
struct Played {
  std::vector<std::string> fields;  // their difficulty-dependent values, after 6 s and after 60 s
  std::vector<std::string> modes;   // the stalker's modes and the entity's events, in order, with their times
};

std::string Num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

void Fields(eng::Scene& scene, const char* when, std::vector<std::string>& out) {
  for (eng::Component* c : scene.components()) {
    const std::string who = std::string(when) + " " + c->gameObject().traceName() + ".";
    if (auto* e = dynamic_cast<Enemy*>(c)) {
      out.push_back(who + "walkSpeed " + Num(e->walkSpeed));
      out.push_back(who + "seeDistance " + Num(e->seeDistance));
      out.push_back(who + "wayPoints " + Num(static_cast<double>(e->wayPoints.size())));
      out.push_back(who + "active " + Num(e->gameObject().activeInHierarchy()));
      if (e->navAgent()) out.push_back(who + "agent speed " + Num(e->navAgent()->speed));
    }
    if (auto* d = dynamic_cast<DifficultyScript*>(c)) out.push_back(who + "difficulty " + Num(d->difficulty));
    if (auto* s = dynamic_cast<ChainsawManScript*>(c)) {
      out.push_back(who + "Walk_Speed " + Num(s->Walk_Speed));
      out.push_back(who + "Sprint_Speed " + Num(s->Sprint_Speed));
      out.push_back(who + "View_Radius " + Num(s->View_Radius));
      out.push_back(who + "waypoints " + Num(s->waypointsLength()));
      out.push_back(who + "sprint extra " + Num(s->sprintExtraSeconds()));
      out.push_back(who + "active " + Num(s->gameObject().activeInHierarchy()));
    }
    if (auto* x = dynamic_cast<EntityControllerScript*>(c)) {
      out.push_back(who + "dif " + Num(x->dif));
      out.push_back(who + "appear_tresh " + Num(x->appear_tresh));
      out.push_back(who + "Time_until_Awake " + Num(x->Time_until_Awake));
      out.push_back(who + "subtract_timer_rest " + Num(x->subtract_timer_rest));
      out.push_back(who + "warning " + Num(x->warningLength()));
    }
    if (auto* h = dynamic_cast<EntityEnemyScript*>(c)) {
      out.push_back(who + "difficulty " + Num(h->difficulty));
      if (h->Agent) out.push_back(who + "agent speed " + Num(h->Agent->speed));
    }
  }
}

void Samples(eng::Scene& scene, int second, std::vector<std::string>& out) {
  std::vector<std::string> now;
  for (eng::Component* c : scene.components()) {
    const std::string who = Num(second) + " s " + c->gameObject().traceName() + " ";
    if (auto* e = dynamic_cast<Enemy*>(c); e && e->gameObject().activeInHierarchy())
      now.push_back(who + std::string(e->mode()));
    if (auto* s = dynamic_cast<ChainsawManScript*>(c); s && s->gameObject().activeInHierarchy())
      now.push_back(who + (s->Chasing ? "chase" : s->Resting_after_Chase ? "rest" : "patrol"));
    if (auto* h = dynamic_cast<EntityEnemyScript*>(c); h && h->gameObject().activeInHierarchy())
      now.push_back(who + (h->Rage_Mode ? "hunt" : "away"));
  }
  std::sort(now.begin(), now.end());
  out.insert(out.end(), now.begin(), now.end());
}

Played Play(const Case& c, const std::string& file) {
  Played r;
  shipped::Game g;
  g.engine.prefs().SetInt("Dificuldade", c.difficulty);
  std::vector<std::string>* modes = &r.modes;
  g.engine.trace().SetSink([modes](const std::string& line) {
    eng::Value v;
    std::string err;
    if (!eng::ParseJson(line, v, err)) return;
    const eng::Value* ev = v.Find("ev");
    if (!ev || !ev->IsString()) return;
    const eng::Value* t = v.Find("t");
    const std::string at = t ? Num(t->AsFloat()) : "?";
    if (ev->AsString() == "enemy") modes->push_back(at + " " + v.Find("object")->AsString() + " " + v.Find("mode")->AsString());
    if (ev->AsString() == "entity") modes->push_back(at + " " + v.Find("object")->AsString() + " " + v.Find("event")->AsString());
  });
  const eng::BuildEntry* shippedEntry = g.engine.scenes().FindByIndex(c.chapter.index);
  EXPECT_TRUE(shippedEntry);
  if (!shippedEntry) return r;
  eng::BuildEntry entry = *shippedEntry;
  entry.file = file;
  EXPECT_TRUE(g.engine.scenes().LoadNow(entry)) << file;
  g.Seconds(6);
  Fields(*g.engine.scene(), "at 6 s", r.fields);
  // Once a second, what each threat is doing. (Where it walks is left out: the
  // scene's one random generator is drawn in the order components run, so
  // a reordered scene picks other waypoints.)
  for (int second = 7; second <= 60; ++second) {
    g.Seconds(1);
    Samples(*g.engine.scene(), second, r.modes);
  }
  Fields(*g.engine.scene(), "at 60 s", r.fields);
  g.engine.trace().SetSink(nullptr);
  // The components' own order follows the file's; their values must not.
  std::sort(r.fields.begin(), r.fields.end());
  return r;
}

class SceneOrder : public ::testing::TestWithParam<Case> {};

TEST_P(SceneOrder, ReversedTopLevelObjectsPlayAsShipped) {
  const Case& c = GetParam();
  std::string shippedFile;
  {
    shipped::Game g;
    const eng::BuildEntry* entry = g.engine.scenes().FindByIndex(c.chapter.index);
    ASSERT_TRUE(entry);
    shippedFile = g.engine.files().ContentPath(entry->file);
  }
  std::string text, err;
  ASSERT_TRUE(eng::Files::ReadText(shippedFile, text, err)) << err;
  eng::Value scene;
  ASSERT_TRUE(eng::ParseJson(text, scene, err)) << err;
  const std::string reversedFile =
      ::testing::TempDir() + "reversed_" + c.chapter.name + "_" + std::to_string(c.difficulty) + ".json";
  ASSERT_TRUE(eng::Files::WriteTextAtomic(reversedFile, Reversed(scene), err)) << err;

  const Played asShipped = Play(c, shippedFile);
  const Played reversed = Play(c, reversedFile);
  ASSERT_FALSE(asShipped.fields.empty()) << "the chapter has threats to compare";
  EXPECT_EQ(asShipped.fields, reversed.fields);
  EXPECT_EQ(asShipped.modes, reversed.modes);
}

INSTANTIATE_TEST_SUITE_P(Chapters, SceneOrder, ::testing::ValuesIn(AllCases()));

}  // namespace
