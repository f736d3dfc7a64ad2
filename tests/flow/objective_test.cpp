// The objective on demand and kept with the game: the labels of the pause menu and the help
// always hold the current line (from the start, after each step, in the player's language);
// a save writes the line and a continued game shows it; an older file without it, or one that
// does not read, leaves the objective where the scene starts it and restores the rest.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/platform/test_components.h"
#include "flow/game_controll.h"
#include "flow/objective.h"
#include "flow/save_format.h"
#include "flow/save_game_manager.h"
#include "platform/files.h"
#include "platform/ui.h"

using testing_eng::TestEngine;

namespace {

constexpr const char* kObjective = R"({"id": "objective", "components": [{"type": "Objective",
    "label": "@objective_text:Label", "panel": "@objective_panel", "seconds": 7,
    "labels": ["@pause_objective:Label", "@tips_objective:Label"],
    "steps": [{"text": "Find the ward key", "text_pt": "Encontre a chave da enfermaria", "text_es": "Encuentra la llave de la sala"},
              {"text": "Open the ward", "text_pt": "Abra a enfermaria", "text_es": "Abre la sala"},
              {"text": "Find the way out", "text_pt": "Encontre a saída", "text_es": "Encuentra la salida"}]}]},
  {"id": "objective_panel", "components": [{"type": "Panel"}]},
  {"id": "objective_text", "parent": "objective_panel", "components": [{"type": "Label"}]},
  {"id": "pause_objective", "components": [{"type": "Label"}]},
  {"id": "tips_objective", "components": [{"type": "Label"}]})";

// The saved chapter fixture with an objective wired to its game controller.
std::string ChapterText() {
  std::string text, err;
  EXPECT_TRUE(eng::Files::ReadText(std::string(HORROR_TEST_FIXTURES) + "/flow/saved_chapter.json", text, err)) << err;
  text.replace(text.find(R"({"id": "end"})"), 13, std::string(kObjective) + R"(, {"id": "end"})");
  const std::string flag = R"("level3": true})";
  text.replace(text.find(flag), flag.size(), R"("level3": true, "objective": "@objective:Objective"})");
  return text;
}

struct Chapter {
  static int Counter() {
    static int n = 0;
    return ++n;
  }
  explicit Chapter(const char* language = "en") : t([this, language] {
    auto o = TestEngine::Defaults();
    o.dataDir = dir;
    o.language = language;
    return o;
  }()) {
    std::string err;
    eng::Files::MakeDirs(dir, err);
    EXPECT_TRUE(t.engine.scenes().LoadBuildList());
    t.engine.trace().SetSink([this](const std::string& line) {
      if (line.find("\"objective\"") != std::string::npos) shown.push_back(line);
    });
  }
  void Load() { ASSERT_EQ(t.LoadText(ChapterText()), 0); }
  Objective* objective() { return t.Get<Objective>("objective"); }
  std::string Text(const char* id) { return t.Get<eng::Label>(id)->text(); }
  std::string path() const { return dir + "/save.xml"; }
  void Write(const std::string& text) {
    std::string err;
    ASSERT_TRUE(eng::Files::WriteTextAtomic(path(), text, err)) << err;
  }
  std::string dir = ::testing::TempDir() + "/flow_objective_" + std::to_string(::getpid()) + "_" + std::to_string(Counter());
  TestEngine t;
  std::vector<std::string> shown;
};

TEST(ObjectiveOnDemand, ThePauseAndHelpLabelsHoldTheCurrentLine) {
  struct Case {
    const char* language;
    const char* first;
    const char* second;
  } cases[] = {{"en", "Find the ward key", "Open the ward"},
               {"pt", "Encontre a chave da enfermaria", "Abra a enfermaria"},
               {"es", "Encuentra la llave de la sala", "Abre la sala"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.language);
    Chapter c(k.language);
    c.Load();
    for (const char* id : {"pause_objective", "tips_objective"}) EXPECT_EQ(c.Text(id), k.first) << id;
    c.objective()->Reach(1);
    for (const char* id : {"pause_objective", "tips_objective"}) EXPECT_EQ(c.Text(id), k.second) << id;
    c.objective()->Reach(0);  // never back
    EXPECT_EQ(c.Text("pause_objective"), k.second);
    c.objective()->Reach(7);  // past the end: ignored
    EXPECT_EQ(c.Text("tips_objective"), k.second);
  }
}

TEST(ObjectiveSaved, ASaveKeepsTheLineAndAContinuedGameShowsIt) {
  Chapter first;
  first.Load();
  first.t.Frames(1);
  first.objective()->Reach(2);
  const std::string saved = first.t.Get<SaveGameManager>("gc")->SaveText();
  EXPECT_NE(saved.find("  <lifes>3</lifes>\n  <objective>2</objective>\n</gen>"), std::string::npos) << saved;

  Chapter next;
  next.Write(saved);
  next.t.engine.prefs().SetInt("LoadGame", 1);
  next.Load();
  EXPECT_EQ(next.objective()->step, 2);
  EXPECT_EQ(next.Text("pause_objective"), "Find the way out");
  EXPECT_EQ(next.Text("tips_objective"), "Find the way out");
  next.t.Frames(160);  // the lives screen, then the first spawn shows the restored line
  ASSERT_FALSE(next.shown.empty());
  EXPECT_NE(next.shown.front().find(R"("step":2)"), std::string::npos) << next.shown.front();
  EXPECT_EQ(next.Text("objective_text"), "Find the way out");
}

TEST(ObjectiveSaved, AFileWithoutALineOrWithABadOneLeavesItAtTheStart) {
  const char* files[] = {
      "<gen version=\"2\">\n  <lifes>2</lifes>\n</gen>",                                  // written before the objective was kept
      "<gen version=\"2\">\n  <lifes>2</lifes>\n  <objective>two</objective>\n</gen>",   // does not read
      "<gen version=\"2\">\n  <lifes>2</lifes>\n  <objective>-1</objective>\n</gen>",    // no such line
      "<gen version=\"2\">\n  <lifes>2</lifes>\n  <objective>9</objective>\n</gen>",     // past the end
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    Chapter c;
    c.Write(file);
    c.t.engine.prefs().SetInt("LoadGame", 1);
    c.Load();
    EXPECT_EQ(c.objective()->step, 0);
    EXPECT_EQ(c.Text("pause_objective"), "Find the ward key");
    EXPECT_EQ(c.t.Get<GameControll>("gc")->lifeCount, 2) << "the rest restored";
  }
}

// A chapter without an objective writes the file as before.
TEST(ObjectiveSaved, NoObjectiveNoLine) {
  save::Writer w;
  EXPECT_EQ(w.Finish(3), "<gen version=\"2\">\n  <lifes>3</lifes>\n</gen>");
  save::Writer with;
  EXPECT_EQ(with.Finish(1, 0), "<gen version=\"2\">\n  <lifes>1</lifes>\n  <objective>0</objective>\n</gen>");
}

}  // namespace
