// Scene changes of the level manager and the boot scene.
#include <gtest/gtest.h>

#include <string>

#include "../player/level_fixture.h"
#include "enemies/difficulty_script.h"
#include "flow/level_manager_script.h"
#include "platform/scenes.h"

namespace {

// Every case builds its own Level, so a key one operation stores can't satisfy the next. The frame
// before the call lets the scene start, and the one after it lets the requested change happen.
TEST(LevelManager, EachOperationLoadsItsScene) {
  struct Case {
    const char* name;
    void (*op)(LevelManagerScript&);
    int index;
    int loadGame;            // -1: not written
    const char* sceneName;   // the "SceneName" written, nullptr: not checked
  } cases[] = {
      {"GoMenu", [](LevelManagerScript& l) { l.GoMenu(); }, 1, -1, nullptr},
      // The lost run's prison starts afresh, whatever run led there (a continued one too).
      {"LoadBadCutscene", [](LevelManagerScript& l) { l.LoadBadCutscene(); }, 5, 0, nullptr},
      {"LoadLevelEndings(7)", [](LevelManagerScript& l) { l.LoadLevelEndings(7); }, 7, -1, nullptr},
      {"ContinueGame", [](LevelManagerScript& l) { l.ContinueGame(); }, 2, 1, "Game"},
      {"StartNewGame", [](LevelManagerScript& l) { l.StartNewGame(); }, 2, 0, "Game"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Level lv;
    lv.Frames(1);
    k.op(*lv.Get<LevelManagerScript>("gc"));
    lv.Frames(1);
    EXPECT_EQ(lv.engine().scene()->buildIndex(), k.index);
    if (k.loadGame >= 0) {
      EXPECT_EQ(lv.engine().prefs().GetInt("LoadGame"), k.loadGame);
      if (k.sceneName) EXPECT_EQ(lv.engine().prefs().GetString("SceneName"), k.sceneName);
    } else {
      // HasKey separates a key that was never written from a stored 0, which a new game writes on
      // purpose.
      EXPECT_FALSE(lv.engine().prefs().HasKey("LoadGame"));
    }
  }
}

TEST(LevelManager, LoadLevelShowsWholePercentagesUpToOneHundredThenChangesScene) {
  Level lv;
  lv.engine().scenes().SetAsyncFrames(9);
  lv.Frames(1);
  auto* lm = lv.Get<LevelManagerScript>("gc");
  // The level starts at 2 and is moved to 5, so arriving at build index 5 proves that the load
  // follows this field.
  EXPECT_EQ(lm->level, 2);
  lm->level = 5;
  // The level has no loading cover of its own wired here, so existing objects are lent to the
  // manager: a panel, a label and a slider.
  lm->CoverPanel.Reset(lv.Obj("tips"));
  lm->loading_value = lv.Get<eng::Label>("message");
  lm->slider = lv.Get<eng::Slider>("volume");
  // A stopped clock stands for a paused game; LoadLevelBefore has to set the scale back to 1.
  lv.engine().time().SetTimeScale(0);
  lm->LoadLevelBefore();
  EXPECT_EQ(lv.engine().time().timeScale(), 1.0f);
  EXPECT_TRUE(lv.Obj("tips")->activeSelf());
  EXPECT_EQ(lv.engine().prefs().GetString("SceneName"), "Game");
  EXPECT_EQ(lv.engine().prefs().GetInt("LoadGame"), 0);
  std::vector<std::string> shown;
  // The test level reports build index -1 until a scene from the build list replaces it. The bound
  // of 30 frames ends the loop if that never happens.
  for (int i = 0; i < 30 && lv.engine().scene()->buildIndex() == -1; ++i) {
    std::string t = lv.Get<eng::Label>("message")->text();
    if (shown.empty() || shown.back() != t) shown.push_back(t);
    lv.Frames(1);
  }
  EXPECT_EQ(lv.engine().scene()->buildIndex(), 5);
  ASSERT_FALSE(shown.empty());
  for (const auto& t : shown) {
    // The label is sampled before each frame, so text from before the first percentage may be
    // empty.
    if (t.empty()) continue;
    ASSERT_EQ(t.back(), '%') << t;
    // stoi stops at the first character that isn't part of an integer: "44%" gives 44, but so
    // would "44.4%". The search for a dot below is what rules out fractions.
    int v = std::stoi(t);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 100);
    EXPECT_EQ(t.find('.'), std::string::npos);
  }
}

TEST(LevelManager, SwitchesTheStalkerObject) {
  Level lv;
  lv.Frames(1);
  auto* lm = lv.Get<LevelManagerScript>("gc");
  lm->ActivateEnemy();
  EXPECT_TRUE(lv.Obj("enemy")->activeSelf());
  lm->DeactivateEnemy();
  EXPECT_FALSE(lv.Obj("enemy")->activeSelf());
}

// Waking the stalker answers to the scene's difficulty component: a stalker
// the difficulty takes out of the chapter is never woken, at once or after
// the difficulty's own check.
TEST(LevelManager, ActivateEnemyLeavesAStalkerTheDifficultyRemovesAsleep) {
  // Difficulty 0 removes the stalker unless Level_2 is set; No_Enemy removes it at 1 and 2 but not
  // at 3.
  struct Case {
    int difficulty;
    bool noEnemy;
    bool level2;
    bool wakes;
  } cases[] = {
      {0, false, false, false}, {1, false, false, true}, {2, false, false, true}, {1, true, false, false},
      {2, true, false, false},  {3, true, false, true},  {0, false, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("difficulty " + std::to_string(k.difficulty) + (k.noEnemy ? " No_Enemy" : "") +
                 (k.level2 ? " Level_2" : ""));
    Level lv;
    lv.engine().prefs().SetInt("Dificuldade", k.difficulty);
    auto* d = lv.Obj("gc")->AddComponent<DifficultyScript>();
    d->No_Enemy = k.noEnemy;
    d->Level_2 = k.level2;
    d->Enemy_object.Reset(lv.Obj("enemy"));
    auto* lm = lv.Get<LevelManagerScript>("gc");
    // Putting the stalker to sleep first means that an active one can only come from the
    // ActivateEnemy call that follows.
    lm->DeactivateEnemy();
    lm->ActivateEnemy();  // before the difficulty component's first frame
    EXPECT_EQ(lv.Obj("enemy")->activeSelf(), k.wakes);
    lv.Run(6);
    lm->ActivateEnemy();
    EXPECT_EQ(lv.Obj("enemy")->activeSelf(), k.wakes);
  }
}

TEST(BootScene, LoadsTheMenuAfterOneAndAHalfSeconds) {
  LevelOptions o;
  o.file = "player/boot.json";
  Level lv(o);
  ASSERT_TRUE(lv.loaded);
  lv.Frames(1);
  // The wait is measured from after the first frame, when the boot scene has started. RunUntil
  // gets a limit of 3, so a boot that never leaves fails instead of hanging.
  double start = lv.now();
  ASSERT_TRUE(lv.RunUntil([&] { return lv.engine().scene()->buildIndex() == 1; }, 3));
  EXPECT_NEAR(lv.now() - start, 1.5, 1e-9);
}

}  // namespace
