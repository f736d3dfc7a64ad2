// The shipped content: every scene of the build list and every prefab loads without a
// configuration error, and the hospital chapter plays: the lives screen, the respawn,
// walking, the keys, doors, padlock and exit, the stalker on its navigation mesh; the woods
// chapter respawns, its chainsaw stalker patrols, and its key opens the gate out; the boot
// scene reaches the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "enemies/chainsaw_man_script.h"
#include "enemies/enemy.h"
#include "events/turn_jill_script.h"
#include "events/item_respawn_kill_player_script.h"
#include "flow/game_controll.h"
#include "flow/level_manager_script.h"
#include "flow/main_menu_manager_script.h"
#include "flow/objective.h"
#include "flow/save_game_manager.h"
#include "player/inventory.h"
#include "world/notes/note_script.h"
#include "player/item.h"
#include "player/player_controller.h"
#include "platform/engine.h"
#include "platform/lights.h"
#include "platform/navigation.h"
#include "platform/scene.h"
#include "platform/scenes.h"
#include "platform/ui.h"
#include "world/doors/door.h"
#include "world/doors/lock.h"
#include "content/content_game.h"

namespace {

using contenttest::Game;
using contenttest::kDt;

TEST(Content, EveryBuildSceneAndPrefabLoadsAndRunsWithoutErrors) {
  Game probe;
  const auto& list = probe.engine.scenes().buildList();
  ASSERT_GE(list.size(), 3u);
  for (const eng::BuildEntry& entry : list) {
    SCOPED_TRACE(entry.file);
    Game g;
    ASSERT_TRUE(g.LoadIndex(entry.index));
    g.Seconds(1.0f);
    EXPECT_TRUE(g.Clean(entry.file));
  }
  namespace fs = std::filesystem;
  int prefabs = 0;
  for (const auto& f : fs::directory_iterator(fs::path(HORROR_CONTENT_DIR) / "prefabs")) {
    if (f.path().extension() != ".json") continue;
    SCOPED_TRACE(f.path().string());
    Game g;
    ASSERT_TRUE(g.engine.scenes().LoadFileNow(f.path().string()));
    g.Seconds(0.2f);
    EXPECT_TRUE(g.Clean(f.path().string()));
    ++prefabs;
  }
  EXPECT_GE(prefabs, 5);
}

TEST(Content, BootReachesTheMainMenuWhosePlayButtonStartsTheChosenChapter) {
  struct Case {
    int chapter;  // the menu's chapter button
    const char* scene;
  };
  for (const Case& c : {Case{0, "Game"}, Case{1, "Woods"}, Case{2, "CrewFirstDay"}, Case{3, "Prison"}}) {
    SCOPED_TRACE(c.scene);
    Game g;
    ASSERT_TRUE(g.LoadIndex(0));
    g.Seconds(1.2f);
    EXPECT_EQ(g.engine.scene()->name(), "Boot");
    g.Seconds(0.8f);
    ASSERT_EQ(g.engine.scene()->name(), "MainMenu");
    g.Get<MainMenuManagerScript>("menu")->OpenGamePanel();
    g.Seconds(0.5f);
    g.Get<MainMenuManagerScript>("menu")->ChangeChapter(c.chapter);
    g.Get<eng::Button>("startButton")->Click();
    g.Seconds(1.0f);
    ASSERT_EQ(g.engine.scene()->name(), c.scene);
    EXPECT_NE(g.Obj("player"), nullptr);
    EXPECT_TRUE(g.Clean(c.scene));
  }
}

// The scenes between chapters are no dead ends: each card's button leads to the
// menu, and a card left alone goes there by itself; the loading scene loads
// what "SceneName" names behind a bar that fills.
TEST(Content, EveryCardLeadsBackToTheMenu) {
  for (int index : {6, 7, 8, 9, 11}) {
    SCOPED_TRACE(index);
    for (bool press : {true, false}) {
      Game g;
      ASSERT_TRUE(g.LoadIndex(index));
      g.Seconds(1.0f);
      EXPECT_FALSE(g.Get<eng::Label>("title")->text().empty());
      if (press) {
        g.Get<eng::Button>("menuButton")->Click();
        g.Seconds(0.1f);
      } else {
        g.Seconds(10.0f);
        EXPECT_NE(g.engine.scene()->name(), "MainMenu");
        g.Seconds(1.5f);
      }
      EXPECT_EQ(g.engine.scene()->name(), "MainMenu");
    }
  }
}

// Saved in a chapter, the game continues in that chapter (a saved woods run
// used to continue in the hospital, with the woods' objects applied to it).
TEST(Content, ContinuingOpensTheChapterTheGameWasSavedIn) {
  for (int index : {2, 3, 4, 5}) {
    SCOPED_TRACE(index);
    Game g;
    ASSERT_TRUE(g.LoadIndex(index));
    const std::string chapter = g.engine.scene()->name();
    g.Seconds(3.5f);
    g.Get<SaveGameManager>("gc")->Save();
    g.Seconds(0.1f);
    ASSERT_EQ(g.engine.scene()->name(), "MainMenu");
    EXPECT_EQ(g.engine.prefs().GetInt("HasSaveGame"), 1);
    g.Get<LevelManagerScript>("menu")->ContinueGame();
    g.Seconds(0.1f);
    EXPECT_EQ(g.engine.scene()->name(), chapter);
    EXPECT_EQ(g.engine.prefs().GetString("SceneName"), chapter);
    EXPECT_TRUE(g.Clean(chapter));
  }
  // A save that names no chapter (made before the key existed) continues in "Game".
  Game g;
  ASSERT_TRUE(g.LoadIndex(1));
  g.engine.prefs().SetString("SavedScene", "NoSuchScene");
  g.Get<LevelManagerScript>("menu")->ContinueGame();
  g.Seconds(0.1f);
  EXPECT_EQ(g.engine.scene()->name(), "Game");
}

TEST(Content, TheLoadingSceneLoadsTheStoredSceneBehindAFillingBar) {
  Game g;
  g.engine.prefs().SetString("SceneName", "Woods");
  g.engine.scenes().SetAsyncFrames(20);
  ASSERT_TRUE(g.LoadIndex(10));
  g.Seconds(0.2f);
  float fill = g.Get<eng::Image>("bar")->fillAmount;
  EXPECT_GT(fill, 0.0f);
  EXPECT_LT(fill, 1.0f);
  g.Seconds(1.0f);
  EXPECT_EQ(g.engine.scene()->name(), "Woods");
}

TEST(Chapters, LivesScreenThenRespawnAtThreeSecondsThenTheJoystickWalks) {
  struct Case {
    int index;
    const char* name;
    eng::Vec3 spawn;
    eng::Vec3 facing;  // the way the spawn looks: down the corridor, up the woods' path
  };
  for (const Case& c : {Case{2, "Game", {-17, 0.91f, 0}, {1, 0, 0}}, Case{3, "Woods", {0, 0.91f, -26}, {0, 0, 1}},
                        Case{4, "CrewFirstDay", {-10.5f, 0.91f, -0.3f}, {1, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    Game g;
    ASSERT_TRUE(g.LoadIndex(c.index));
    EXPECT_EQ(g.engine.scene()->name(), c.name);
    g.Seconds(0.1f);
    ASSERT_TRUE(g.Obj("lives")->activeInHierarchy());
    EXPECT_EQ(g.Get<eng::Label>("lives_count")->text(), "3");
    EXPECT_FALSE(g.Get<eng::Label>("quote")->text().empty());
    auto* pc = g.Get<PlayerController>("player");
    EXPECT_TRUE(pc->locked);
    g.Seconds(2.8f);
    EXPECT_TRUE(g.Obj("lives")->activeInHierarchy());
    g.Seconds(0.3f);
    EXPECT_FALSE(g.Obj("lives")->activeInHierarchy());
    EXPECT_FALSE(pc->locked);
    eng::Vec3 start = g.Obj("player")->transform().position();
    EXPECT_LT(eng::Vec3::Distance(start, c.spawn), 0.1f);

    // A second and a half of the stick forward walks a few metres straight on.
    g.Walk(1.5f);
    g.Seconds(0.2f);
    eng::Vec3 moved = g.Obj("player")->transform().position() - start;
    EXPECT_GT(eng::Vec3::Dot(moved, c.facing), 2.5f);
    EXPECT_LT((moved - c.facing * eng::Vec3::Dot(moved, c.facing)).Length(), 0.2f);
    EXPECT_NEAR(moved.y, 0.0f, 0.1f);  // stands on the floor, neither sinking nor climbing
    EXPECT_TRUE(g.Clean(c.name));
  }
}

TEST(Hospital, KeysDoorsPadlockAndExitWinTheChapter) {
  Game g;
  ASSERT_TRUE(g.LoadIndex(2));
  g.Seconds(3.2f);
  auto* inv = g.Get<Inventory>("player");

  // The locked ward does not open with empty hands.
  g.Place({0, 0.91f, -0.4f}, 180, 0);
  g.Use();
  g.Seconds(1.0f);
  EXPECT_TRUE(g.Get<Door>("door_s2")->locked);
  EXPECT_EQ(g.Get<Door>("door_s2")->state, 0);

  // The store room's door opens; the ward key lies on its cabinet.
  g.Place({-10, 0.91f, 0.4f}, 0, 0);
  g.Use();
  g.Seconds(1.0f);
  EXPECT_NE(g.Get<Door>("door_n1")->state, 0);
  g.Place({-6, 0.91f, 3.4f}, 0, 27);
  g.Use();
  EXPECT_EQ(inv->CurrentItemID, 1);

  // The ward key unlocks the second ward, where the padlock key lies on the table.
  g.Place({0, 0.91f, -0.4f}, 180, 0);
  g.Use();
  EXPECT_FALSE(g.Get<Door>("door_s2")->locked);
  g.Seconds(0.5f);
  g.Use();
  g.Seconds(1.0f);
  EXPECT_NE(g.Get<Door>("door_s2")->state, 0);
  g.Place({0.2f, 0.91f, -6.7f}, 180, 38);
  g.Use();
  EXPECT_EQ(inv->CurrentItemID, 2);

  // The padlock key drops the chained boards; the exit door opens onto the way out.
  g.Place({13.3f, 0.91f, 0}, 90, 0);
  g.Use();
  EXPECT_TRUE(g.Get<Lock>("barricade")->isOpen);
  EXPECT_EQ(inv->CurrentItemID, -1);
  g.Seconds(1.0f);
  g.Place({14.0f, 0.91f, 0}, 90, 0);
  g.Use();
  g.Seconds(1.0f);
  EXPECT_NE(g.Get<Door>("door_exit")->state, 0);
  // In the vestibule the ending holds the player; with no drawer opened she turns her head.
  g.Walk(2.0f);
  EXPECT_GT(g.Obj("player")->transform().position().x, 15.0f);
  EXPECT_FALSE(g.Obj("win_panel")->activeInHierarchy());
  g.Seconds(4.0f);
  EXPECT_TRUE(g.Obj("win_panel")->activeInHierarchy());
  EXPECT_TRUE(g.Obj("win_bad")->activeInHierarchy());
  EXPECT_FALSE(g.Obj("win_good")->activeInHierarchy());
  EXPECT_TRUE(g.Clean("hospital"));
}

// The west wing: the keypad's code from the records note, the blackout, the scares, the spider
// and the morgue drawers that decide the ending.
TEST(HospitalWest, TheCodeFromTheRecordsNoteOpensTheArchiveAndNoOtherDoes) {

  struct Case {
    const char* typed;
    bool opens;
  };
  for (const Case& c : {Case{"", false}, Case{"1234", false}, Case{"3851", false}, Case{"code", true}}) {
    SCOPED_TRACE(c.typed);
    Game g;
    ASSERT_TRUE(g.LoadIndex(2));
    g.Seconds(3.2f);
    const NoteScript* note = g.Get<NoteScript>("note_code");
    ASSERT_TRUE(note);
    // The code is the four digits the note gives.
    std::string code;
    for (char ch : note->Note_Text)
      if (ch >= '0' && ch <= '9') code += ch;
    ASSERT_EQ(code.size(), 4u);
    std::string typed = std::string(c.typed) == "code" ? code : c.typed;
    EXPECT_TRUE(g.Get<Door>("door_n5")->locked);
    g.Place({-28.9f, 0.91f, 0.3f}, 0, 17);
    g.Use();
    g.Seconds(0.2f);
    ASSERT_TRUE(g.Obj("code_panel")->activeInHierarchy());
    for (char ch : typed) {
      g.Get<eng::Button>("code_key" + std::string(1, ch))->Click();
      g.Seconds(0.1f);
    }
    g.Seconds(1.0f);
    EXPECT_EQ(!g.Get<Door>("door_n5")->locked, c.opens);
    EXPECT_EQ(g.Obj("code_panel")->activeInHierarchy(), !c.opens);
    // The right code says so at once: the message, the keypad's lamp turned green, and the
    // objective on to the archive's key; a wrong one says nothing.
    EXPECT_EQ(g.Obj("code_opened_text")->activeInHierarchy(), c.opens);
    EXPECT_EQ(g.Get<eng::Label>("code_opened_text")->text(), "The lock clicks open.");
    EXPECT_EQ(g.Obj("keypad_n5_green")->activeInHierarchy(), c.opens);
    EXPECT_EQ(g.Get<Objective>("objective")->step, c.opens ? 4 : 0);
    g.Seconds(4.0f);
    EXPECT_FALSE(g.Obj("code_opened_text")->activeInHierarchy()) << "the message goes after a few seconds";
    EXPECT_EQ(g.Obj("keypad_n5_green")->activeInHierarchy(), c.opens) << "the lamp stays green";
    EXPECT_TRUE(g.Clean("hospital"));
  }
}

TEST(HospitalWest, TheGeneratorRoomBlacksOutTheWingAndFreesTheMorgueDoor) {
  Game g;
  ASSERT_TRUE(g.LoadIndex(2));
  g.Seconds(3.2f);
  EXPECT_TRUE(g.Get<Door>("door_morgue")->locked);
  EXPECT_TRUE(g.Obj("lamp_w1")->activeInHierarchy());
  EXPECT_FALSE(g.Obj("lamp_red_w")->activeInHierarchy());
  g.Place({-30, 0.91f, -4.2f}, 180, 0);
  g.Seconds(0.3f);
  for (const char* lamp : {"lamp_w1", "lamp_w2", "lamp_n4", "lamp_s5", "lamp_morgue", "lamp_c1"})
    EXPECT_FALSE(g.Obj(lamp)->activeInHierarchy()) << lamp;
  EXPECT_TRUE(g.Obj("lamp_red_w")->activeInHierarchy());
  EXPECT_TRUE(g.Obj("lamp_red_m")->activeInHierarchy());
  EXPECT_FALSE(g.Get<Door>("door_morgue")->locked);
  EXPECT_TRUE(g.Clean("hospital"));
}

TEST(HospitalWest, TheCorridorScareShowsThePictureOnceAndIsGone) {
  Game g;
  ASSERT_TRUE(g.LoadIndex(2));
  g.Seconds(3.2f);
  int shown = 0;
  auto walkThrough = [&] {
    g.Place({-27.5f, 0.91f, 0}, -90, 0);
    for (int i = 0; i < 100; ++i) {
      g.engine.Frame(kDt);
      if (g.Obj("scare_image")->activeInHierarchy()) ++shown;
    }
    g.Place({-29.5f, 0.91f, 0}, -90, 0);
    for (int i = 0; i < 150; ++i) {
      g.engine.Frame(kDt);
      if (g.Obj("scare_image")->activeInHierarchy()) ++shown;
    }
  };
  walkThrough();
  EXPECT_GT(shown, 0);
  EXPECT_EQ(g.Obj("scare_w"), nullptr);
  EXPECT_FALSE(g.Obj("scare_image")->activeInHierarchy());
  shown = 0;
  walkThrough();
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(g.Clean("hospital"));
}

TEST(HospitalWest, TheSpiderOverTheLinenShelvesKillsAndTheRespawnCostsALife) {
  Game g;
  ASSERT_TRUE(g.LoadIndex(2));
  g.Seconds(3.2f);
  g.Place({-20, 0.91f, -7.6f}, 180, 0);
  g.Seconds(0.5f);
  EXPECT_TRUE(g.Get<PlayerController>("player")->locked);
  g.Seconds(8.0f);
  g.ExpectRespawnedWithALifeLess({-17, 0.91f, 0});
  EXPECT_TRUE(g.Clean("hospital"));
}

// A game saved after the blackout and her drawer loads in the dark, the morgue free, the ending good.
TEST(HospitalWest, ASavedGameKeepsTheBlackoutAndTheDrawerThatDecidesTheEnding) {
  std::string saved;
  {
    Game g;
    ASSERT_TRUE(g.LoadIndex(2));
    g.Seconds(3.2f);
    g.Place({-30, 0.91f, -4.2f}, 180, 0);
    g.Seconds(0.3f);
    g.Place({-29, 0.91f, 7.4f}, 0, 27);
    g.Use();
    g.Place({-41.2f, 0.91f, g.Obj("drawer_left")->transform().position().z}, -90, 20);
    g.Use();
    ASSERT_TRUE(g.Get<Lock>("drawer_left")->isOpen);
    saved = g.Get<SaveGameManager>("gc")->SaveText();
  }
  Game g;
  ASSERT_TRUE(g.LoadIndex(2));
  ASSERT_TRUE(g.Get<SaveGameManager>("gc")->LoadSceneData(saved));
  g.Seconds(1.0f);
  EXPECT_FALSE(g.Obj("lamp_w1")->activeInHierarchy());
  EXPECT_TRUE(g.Obj("lamp_red_w")->activeInHierarchy());
  EXPECT_FALSE(g.Get<Door>("door_morgue")->locked);
  EXPECT_TRUE(g.Get<Lock>("drawer_left")->isOpen);
  EXPECT_TRUE(g.Get<TurnJillScript>("ending_trigger")->isNormalEnding);
  EXPECT_TRUE(g.Clean("hospital"));
}

// The lift off the morgue rides to the upper floor and back; the player is held for the ride.
TEST(HospitalWest, TheMorgueLiftRidesUpAndBackDown) {
  Game g;
  ASSERT_TRUE(g.LoadIndex(2));
  g.Seconds(3.2f);
  struct Ride {
    eng::Vec3 from;
    float yaw, pitch;
    float arrivalY;
  };
  for (const Ride& r : {Ride{{-40, 0.91f, 5.3f}, 90, 22, 4.91f}, Ride{{-42.2f, 4.91f, 5.5f}, -90, 25, 0.91f}}) {
    g.Place(r.from, r.yaw, r.pitch);
    g.Use();
    g.Seconds(0.3f);
    EXPECT_TRUE(g.Get<PlayerController>("player")->locked);
    g.Seconds(3.0f);
    EXPECT_FALSE(g.Get<PlayerController>("player")->locked);
    EXPECT_FALSE(g.Obj("lift_black")->activeInHierarchy());
    EXPECT_NEAR(g.Obj("player")->transform().position().y, r.arrivalY, 0.15f);
  }
  EXPECT_TRUE(g.Clean("hospital"));
}

// The lit call panel on the morgue's side of the lift's door calls it from where a player stands,
// in front of the panel or of the door; stepping out upstairs moves the objective on to a line
// that names her room's number.
TEST(HospitalWest, TheLiftsCallPanelRidesUpAndArrivingUpstairsNamesHerRoom) {
  struct Stance {
    const char* what;
    eng::Vec3 at;
    float yaw, pitch;
  };
  for (const Stance& s : {Stance{"before the panel", {-38.8f, 0.91f, 2.7f}, 0, 12},
                          Stance{"before the door", {-40, 0.91f, 2.6f}, 43, 10}}) {
    SCOPED_TRACE(s.what);
    Game g;
    ASSERT_TRUE(g.LoadIndex(2));
    g.Seconds(3.2f);
    Objective* objective = g.Get<Objective>("objective");
    ASSERT_TRUE(objective);
    objective->Reach(7);  // the lift
    g.Place(s.at, s.yaw, s.pitch);
    g.Use();
    g.Seconds(3.5f);
    EXPECT_NEAR(g.Obj("player")->transform().position().y, 4.91f, 0.15f);
    EXPECT_EQ(objective->step, 8);
    EXPECT_NE(objective->text().find("room 12"), std::string::npos) << objective->text();
    EXPECT_TRUE(g.Obj("objective_panel")->activeInHierarchy()) << "the new line shows";
    EXPECT_TRUE(g.Clean("hospital"));
  }
}

TEST(HospitalWest, TheDrawerOpenedWithTheMorgueKeyDecidesTheEnding) {
  struct Case {
    const char* drawer;
    bool good;
  };
  for (const Case& c : {Case{"drawer_left", true}, Case{"drawer_right", false}}) {
    SCOPED_TRACE(c.drawer);
    Game g;
    ASSERT_TRUE(g.LoadIndex(2));
    g.Seconds(3.2f);
    auto* inv = g.Get<Inventory>("player");
    g.Place({-29, 0.91f, 7.4f}, 0, 27);
    g.Use();
    ASSERT_EQ(inv->CurrentItemID, 3);
    g.Place({-41.2f, 0.91f, g.Obj(c.drawer)->transform().position().z}, -90, 20);
    g.Use();
    EXPECT_TRUE(g.Get<Lock>(c.drawer)->isOpen);
    EXPECT_EQ(inv->CurrentItemID, -1);
    g.Seconds(0.5f);
    g.Place({15.9f, 0.91f, 0}, 90, 0);
    g.Seconds(0.3f);
    EXPECT_TRUE(g.Get<PlayerController>("player")->locked);
    EXPECT_FALSE(g.Obj("win_panel")->activeInHierarchy());
    g.Seconds(4.5f);
    EXPECT_TRUE(g.Obj("win_panel")->activeInHierarchy());
    EXPECT_EQ(g.Obj("win_good")->activeInHierarchy(), c.good);
    EXPECT_EQ(g.Obj("win_bad")->activeInHierarchy(), !c.good);
    EXPECT_TRUE(g.Clean("hospital"));
  }
}

TEST(Hospital, StalkerPatrolsOnItsNavigationMeshOnNormal) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(2));
  eng::Navigation& nav = eng::NavigationOf(*g.engine.scene());
  auto* enemy = g.Get<Enemy>("stalker");
  ASSERT_NE(enemy, nullptr);
  ASSERT_GE(enemy->wayPoints.size(), 2u);
  for (const auto& wp : enemy->wayPoints) {
    ASSERT_TRUE(wp);
    eng::Vec3 on;
    EXPECT_TRUE(nav.SamplePosition(wp->position(), 0.5f, on)) << wp->gameObject().id();
  }
  // The stalker searches a hiding place from its point in front of it.
  for (const char* point : {"bed_s1a/enemy", "bed_s1b/enemy", "bed_s2/enemy", "chest_n3/enemy"}) {
    ASSERT_NE(g.Obj(point), nullptr) << point;
    eng::Vec3 on;
    EXPECT_TRUE(nav.SamplePosition(g.Obj(point)->transform().position(), 0.5f, on)) << point;
  }
  eng::Vec3 spawn = g.Obj("stalker")->transform().position();
  g.Seconds(15.0f);
  EXPECT_TRUE(g.Obj("stalker")->activeInHierarchy());
  eng::Vec3 now = g.Obj("stalker")->transform().position();
  EXPECT_GT((now - spawn).Length(), 2.0f);
  EXPECT_TRUE(g.Clean("hospital"));
}

// Its waypoints stand a little above the floor: each is reached where the
// agent stops below it, so the patrol goes on from one to the next.
TEST(Hospital, TheStalkerKeepsPatrollingFromWaypointToWaypoint) {
  for (uint64_t seed : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Game g(1, seed);
    ASSERT_TRUE(g.LoadIndex(2));
    auto* enemy = g.Get<Enemy>("stalker");
    auto* anim = g.Get<eng::Animator>("stalker");
    ASSERT_NE(enemy, nullptr);
    // The player hides under a ward bed, out of its sight, after the respawn.
    g.Seconds(3.2f);
    g.Place({-11.8f, 0.91f, -6}, 270, 0);
    g.Use();
    int arrivals = 0;
    bool standing = false;
    bool seen = false;
    for (int i = 0, n = static_cast<int>((120 - 3.2f) / kDt); i < n; ++i) {
      g.engine.Frame(kDt);
      bool still = enemy->wayPointIndex() > 0 && enemy->mode() == "patrol" && anim->GetFloat("Magnitude") == 0.0f;
      if (still && !standing) ++arrivals;
      standing = still;
      seen = seen || enemy->seePlayer;
    }
    EXPECT_TRUE(g.Get<PlayerController>("player")->hidePlace);
    EXPECT_FALSE(seen);
    EXPECT_GE(arrivals, 5);
    EXPECT_TRUE(g.Clean("hospital"));
  }
}

// A fair first minute, by the level alone: on normal and hard, whatever the stalker's random round,
// a player who stands where he wakes is not caught in the first 60 s after getting control; caught
// on its ground later, he is not caught again in the 30 s after the respawn either.
TEST(Hospital, APlayerStandingAtTheSpawnIsNotCaughtInTheFirstMinuteNorSoonAfterARespawn) {
  for (int difficulty : {1, 2})
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(testing::Message() << "difficulty " << difficulty << ", seed " << seed);
      Game g(difficulty, seed);
      ASSERT_TRUE(g.LoadIndex(2));
      g.Seconds(3.1f);  // the respawn at 3 s gives the player control
      auto* player = g.Get<PlayerController>("player");
      ASSERT_FALSE(player->locked);
      auto idleFor = [&](float s) {
        for (int i = 0, n = static_cast<int>(s / kDt); i < n; ++i) {
          g.engine.Frame(kDt);
          if (player->locked) return i * kDt;
        }
        return -1.0f;
      };
      EXPECT_LT(idleFor(60), 0) << "caught at the spawn";
      EXPECT_EQ(g.Get<GameControll>("gc")->lifeCount, 3);
      // Into its ground, in its room on its way to the door, until it catches him.
      g.Place({7, 0.91f, -3.5f}, 180, 0);
      bool caught = false;
      for (int i = 0; i < 60 * 50 && !caught; ++i) {
        g.engine.Frame(kDt);
        caught = player->locked;
      }
      ASSERT_TRUE(caught);
      for (int i = 0; i < 20 * 50 && player->locked; ++i) g.engine.Frame(kDt);
      ASSERT_FALSE(player->locked) << "respawned";
      ASSERT_EQ(g.Get<GameControll>("gc")->lifeCount, 2);
      ASSERT_LT(eng::Vec3::Distance(g.Obj("player")->transform().position(), {-17, 0.91f, 0}), 0.1f);
      EXPECT_LT(idleFor(30), 0) << "caught again after the respawn";
    }
}

TEST(Hospital, TheStalkerCatchesAPlayerAtItsDoorAndTheRespawnCostsALife) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(2));
  g.Seconds(3.2f);
  ASSERT_TRUE(g.Obj("stalker")->activeInHierarchy());
  g.EndGrace();  // what follows the grace after the spawn
  // Its room stands open: the player walks in and stands before it, where it waits at its spawn.
  g.Place({8.5f, 0.91f, -6.0f}, 90, 0);
  g.Seconds(6.0f);
  EXPECT_TRUE(g.Get<PlayerController>("player")->locked);
  g.Seconds(6.0f);
  g.ExpectRespawnedWithALifeLess({-17, 0.91f, 0});
  EXPECT_TRUE(g.Clean("hospital"));
}

TEST(Hospital, ThePlayerHidesUnderAWardBedAndInTheChestAndComesOut) {
  Game g;
  ASSERT_TRUE(g.LoadIndex(2));
  g.Seconds(3.2f);
  auto* pc = g.Get<PlayerController>("player");
  struct Case {
    const char* place;
    eng::Vec3 at;
    float yaw;
    float eyeBelow;  // the camera must be lower than this, inside the hiding place
  };
  for (const Case& c : {Case{"bed_s1a", {-11.8f, 0.91f, -6}, 270, 0.45f},
                        Case{"chest_n3", {12, 0.91f, 7.3f}, 0, 0.8f}}) {
    SCOPED_TRACE(c.place);
    g.Place(c.at, c.yaw, 0);
    g.Use();
    g.Seconds(1.0f);
    EXPECT_TRUE(pc->lockedMovement);
    EXPECT_TRUE(g.Obj("btn_unhide")->activeInHierarchy());
    EXPECT_LT(g.Obj("camera")->transform().position().y, c.eyeBelow);
    g.engine.input().PressButton("Unhide");
    g.Seconds(1.0f);
    EXPECT_FALSE(pc->lockedMovement);
    EXPECT_LT(eng::Vec3::Distance(g.Obj("player")->transform().position(), c.at), 0.3f);
  }
  EXPECT_TRUE(g.Clean("hospital"));
}

TEST(Hospital, TheOfficeNoteOpensInTheReaderAndFreezesTimeUntilClosed) {
  Game g;
  ASSERT_TRUE(g.LoadIndex(2));
  g.Seconds(3.2f);
  g.Place({1.3f, 0.91f, 5.3f}, 0, 36);
  g.Use();
  ASSERT_TRUE(g.Obj("note_system")->activeInHierarchy());
  EXPECT_EQ(g.Get<eng::Label>("note_title")->text(), "Office, night shift");
  EXPECT_EQ(g.engine.time().timeScale(), 0.0f);
  g.Get<eng::Button>("note_close")->Click();
  g.Seconds(0.1f);
  EXPECT_FALSE(g.Obj("note_system")->activeInHierarchy());
  EXPECT_EQ(g.engine.time().timeScale(), 1.0f);
  EXPECT_TRUE(g.Clean("hospital"));
}

TEST(Hospital, TheStoreRoomSwitchTurnsItsLampOffAndOn) {
  Game g;
  ASSERT_TRUE(g.LoadIndex(2));
  g.Seconds(3.2f);
  auto* lamp = g.Get<eng::Light>("lamp_n1");
  const float lit = lamp->intensity;
  ASSERT_GT(lit, 0.0f);
  g.Place({-13.9f, 0.91f, 2.5f}, 180, 18);
  g.Use();
  EXPECT_EQ(lamp->intensity, 0.0f);
  g.Seconds(0.2f);
  g.Use();
  EXPECT_EQ(lamp->intensity, lit);
  EXPECT_TRUE(g.Clean("hospital"));
}

TEST(Hospital, ASavedGameBringsBackDoorsPadlockAndLives) {
  std::string saved;
  {
    Game g;
    ASSERT_TRUE(g.LoadIndex(2));
    g.Seconds(3.2f);
    g.Place({-10, 0.91f, 0.4f}, 0, 0);
    g.Use();
    g.Seconds(1.0f);
    g.Get<Lock>("barricade")->UnlockLock();
    g.Get<GameControll>("gc")->lifeCount = 2;
    saved = g.Get<SaveGameManager>("gc")->SaveText();
    EXPECT_NE(saved.find("<lifes>2</lifes>"), std::string::npos);
  }
  Game g;
  ASSERT_TRUE(g.LoadIndex(2));
  ASSERT_TRUE(g.Get<SaveGameManager>("gc")->LoadSceneData(saved));
  g.Seconds(1.0f);
  EXPECT_EQ(g.Get<Door>("door_n1")->state, 1);
  EXPECT_EQ(g.Get<Door>("door_n2")->state, 0);
  EXPECT_TRUE(g.Get<Door>("door_s2")->locked);
  EXPECT_TRUE(g.Get<Lock>("barricade")->isOpen);
  EXPECT_EQ(g.Get<GameControll>("gc")->lifeCount, 2);
  EXPECT_TRUE(g.Clean("hospital"));
}

// Save, quit and continue with a key in the hand: the key is back in the hand (not hanging
// where the hand was), held through the respawn, and still opens its door.
TEST(Hospital, TheItemInTheHandIsInTheHandAfterContinuing) {
  std::string saved;
  int keyId = 0;
  {
    Game g;
    ASSERT_TRUE(g.LoadIndex(2));
    g.Seconds(3.2f);
    auto* key = g.Get<Item>("key_ward");
    ASSERT_NE(key, nullptr);
    keyId = key->itemID;
    g.Get<Inventory>("player")->AddItem(keyId, g.Obj("key_ward"));
    g.Seconds(0.5f);
    saved = g.Get<SaveGameManager>("gc")->SaveText();
    EXPECT_NE(saved.find("held=\"true\""), std::string::npos);
  }
  Game g;
  ASSERT_TRUE(g.LoadIndex(2));
  ASSERT_TRUE(g.Get<SaveGameManager>("gc")->LoadSceneData(saved));
  auto* inventory = g.Get<Inventory>("player");
  EXPECT_EQ(inventory->currentItem(), g.Obj("key_ward"));
  EXPECT_EQ(inventory->CurrentItemID, keyId);
  g.Seconds(4.0f);  // the lives screen and the respawn
  EXPECT_EQ(inventory->currentItem(), g.Obj("key_ward"));
  EXPECT_EQ(g.Obj("key_ward")->parent(), g.Obj("hand0"));
  EXPECT_LT(eng::Vec3::Distance(g.Obj("key_ward")->transform().position(), g.Obj("hand0")->transform().position()), 1e-3f);
  EXPECT_TRUE(g.Clean("hospital"));
}

TEST(Woods, TheChainsawStalkerPatrolsOnNormalAndHardAndStaysOffOnEasy) {
  for (int difficulty : {1, 2}) {
    SCOPED_TRACE(difficulty);
    Game g(difficulty);
    ASSERT_TRUE(g.LoadIndex(3));
    eng::Navigation& nav = eng::NavigationOf(*g.engine.scene());
    auto* saw = g.Get<ChainsawManScript>("chainsaw");
    ASSERT_NE(saw, nullptr);
    ASSERT_GE(saw->Waypoints.size(), 9u);  // hard walks the first nine
    for (const auto& wp : saw->Waypoints) {
      ASSERT_TRUE(wp);
      eng::Vec3 on;
      EXPECT_TRUE(nav.SamplePosition(wp->position(), 0.5f, on)) << wp->gameObject().id();
    }
    // It walks from waypoint to waypoint (the first stands at its spawn, so it may come back).
    eng::Vec3 last = g.Obj("chainsaw")->transform().position();
    float walked = 0;
    for (int i = 0; i < 30; ++i) {
      g.Seconds(0.5f);
      eng::Vec3 now = g.Obj("chainsaw")->transform().position();
      walked += (now - last).Length();
      last = now;
    }
    EXPECT_TRUE(g.Obj("chainsaw")->activeInHierarchy());
    EXPECT_GT(walked, 15.0f);
    EXPECT_TRUE(g.Clean("woods"));
  }
  Game g(0);
  ASSERT_TRUE(g.LoadIndex(3));
  g.Seconds(4.0f);  // past the respawn, which must not wake it either
  EXPECT_FALSE(g.Obj("chainsaw")->activeInHierarchy());
  EXPECT_TRUE(g.Clean("woods, easy"));
}

TEST(Woods, TheChainsawStalkerKillsAPlayerInItsPathAndTheRespawnCostsALife) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(3));
  g.Seconds(3.2f);
  g.EndGrace();  // what follows the grace after the spawn
  eng::Transform& saw = g.Obj("chainsaw")->transform();
  eng::Vec3 fwd = saw.forward();
  fwd.y = 0;
  fwd = fwd.Normalized();
  eng::Vec3 at = saw.position() + fwd * 4.0f;
  g.Place({at.x, 0.91f, at.z}, 0, 0);
  g.Seconds(8.0f);
  EXPECT_TRUE(g.Get<ChainsawManScript>("chainsaw")->Chasing);
  EXPECT_TRUE(g.Get<PlayerController>("player")->locked);
  g.Seconds(6.0f);
  g.ExpectRespawnedWithALifeLess({0, 0.91f, -26});
  EXPECT_TRUE(g.Clean("woods"));
}

// The key on the ridge's ledge opens the hunter's padlocked tool chest by his shed; the shovel
// lies in it and is taken.
void TakeTheShovel(Game& g) {
  auto* inv = g.Get<Inventory>("player");
  g.Place({20, 0.91f, -20}, 36.9f, 49.2f);
  g.Use();
  g.Seconds(0.2f);
  ASSERT_FALSE(g.Get<Lock>("tool_chest")->isOpen);
  EXPECT_NE(g.Get<eng::Label>("message")->text(), "");
  g.Place({-16.3f, 7.91f, -18}, -121, 53);
  g.Use();
  ASSERT_EQ(inv->CurrentItemID, 3);
  g.Place({20, 0.91f, -20}, 36.9f, 49.2f);
  g.Use();
  ASSERT_TRUE(g.Get<Lock>("tool_chest")->isOpen);
  g.Seconds(0.6f);
  g.Place({20, 0.91f, -20}, 36.9f, 43.5f);
  g.Use();
  ASSERT_EQ(inv->CurrentItemID, 2);
}

// An item held at a death is lost: the lives screen tells it by name, in the player's language, and
// it lies back where it was found, to be taken again (the chapter stays winnable). A death with an
// empty hand says nothing; the respawn clears the line.
TEST(Woods, AnItemHeldAtADeathIsToldAndBackWhereItWasFound) {
  struct Case {
    const char* language;
    bool chainsaw;  // killed by the chainsaw stalker, else by a deadly fall
    const char* told;
  } cases[] = {{"en", true, "You dropped the shovel. It is back where you found it."},
               {"pt", false, "Você deixou cair: pá. Voltou para onde estava."},
               {"es", true, "Se te cayó: pala. Ha vuelto a donde estaba."}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.language);
    Game g(1);
    g.engine.device().SetLanguage(k.language);
    std::vector<std::string> lost;
    g.engine.trace().SetSink([&](const std::string& line) {
      if (line.find("\"lostitem\"") != std::string::npos) lost.push_back(line);
    });
    ASSERT_TRUE(g.LoadIndex(3));
    g.Seconds(3.2f);
    TakeTheShovel(g);
    // Where it was found: on top of the open chest, where the lid's opening lifted it.
    const eng::Vec3 home = g.Obj("tool_chest")->transform().position() + eng::Vec3(0, 0.66f, 0);
    auto* inv = g.Get<Inventory>("player");
    ASSERT_EQ(inv->currentItem(), g.Obj("shovel"));
    g.EndGrace();
    if (k.chainsaw) {
      eng::Transform& saw = g.Obj("chainsaw")->transform();
      eng::Vec3 fwd = saw.forward();
      fwd.y = 0;
      const eng::Vec3 at = saw.position() + fwd.Normalized() * 4.0f;
      g.Place({at.x, 0.91f, at.z}, 0, 0);
      g.Seconds(8.0f);
    } else {
      g.Get<ItemRespawnKillPlayerScript>("fall_killer")->KillPlayer();
      g.Seconds(3.0f);
    }
    EXPECT_EQ(inv->currentItem(), nullptr);
    EXPECT_EQ(g.Get<eng::Label>("lives_item")->text(), k.told);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_NE(lost[0].find(k.told), std::string::npos) << lost[0];
    EXPECT_LT(eng::Vec3::Distance(g.Obj("shovel")->transform().position(), home), 0.05f) << "back where it was found";
    g.Seconds(8.0f);  // the lives screen, the respawn
    EXPECT_FALSE(g.Get<PlayerController>("player")->locked);
    EXPECT_EQ(g.Get<eng::Label>("lives_item")->text(), "");
    EXPECT_LT(eng::Vec3::Distance(g.Obj("shovel")->transform().position(), home), 0.05f) << "it lies still";
    // Taken again from the open chest.
    g.Place({20, 0.91f, -20}, 36.9f, 43.5f);
    g.Use();
    EXPECT_EQ(inv->currentItem(), g.Obj("shovel"));
    // The next death with an empty hand tells nothing.
    inv->DropItem();
    g.Get<ItemRespawnKillPlayerScript>("fall_killer")->KillPlayer();
    g.Seconds(3.0f);
    EXPECT_EQ(g.Get<eng::Label>("lives_item")->text(), "");
    EXPECT_EQ(lost.size(), 1u);
  }
}

// The tool chest says it is padlocked while it is, and nothing once opened and emptied, whatever
// the hand holds.
TEST(Woods, TheToolChestSaysItIsPadlockedOnlyWhileItIs) {
  Game g;
  ASSERT_TRUE(g.LoadIndex(3));
  g.Seconds(3.2f);
  auto* message = g.Get<eng::Label>("message");
  auto* inv = g.Get<Inventory>("player");
  TakeTheShovel(g);
  g.Seconds(4.0f);
  ASSERT_EQ(message->text(), "");
  struct Case {
    const char* hand;
    bool empty;
  } cases[] = {{"the shovel in the hand", false}, {"empty hands", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.hand);
    if (k.empty) inv->RemoveItem();
    g.Place({20, 0.91f, -20}, 36.9f, 49.2f);
    g.Use();
    g.Seconds(0.2f);
    EXPECT_EQ(message->text(), "") << "open and empty, it is no longer padlocked";
  }
  // A chest still shut says so.
  Game shut;
  ASSERT_TRUE(shut.LoadIndex(3));
  shut.Seconds(3.2f);
  shut.Place({20, 0.91f, -20}, 36.9f, 49.2f);
  shut.Use();
  shut.Seconds(0.2f);
  EXPECT_EQ(shut.Get<eng::Label>("message")->text(), "The hunter's tool chest is padlocked.");
}

// The shovel from the hunter's shed digs one grave; each holds the gate key, and the grave dug decides
// which ending the track beyond the gate loads.
TEST(Woods, TheGraveDugWithTheShovelDecidesTheEndingBeyondTheGate) {
  struct Case {
    const char* grave;
    const char* other;
    float x;
    bool normal;
    const char* ending;
  };
  for (const Case& c : {Case{"grave_right", "grave_wrong", 14.4f, true, "Chapter2Ending"},
                        Case{"grave_wrong", "grave_right", 17.6f, false, "Chapter2BadEnding"}}) {
    SCOPED_TRACE(c.grave);
    Game g;
    ASSERT_TRUE(g.LoadIndex(3));
    g.Seconds(3.2f);
    auto* inv = g.Get<Inventory>("player");
    auto* grave = g.Get<Lock>(c.grave);

    // Bare hands: the earth stays and says why, and the buried key is out of reach.
    g.Place({c.x, 0.91f, 19.3f}, 0, 38.7f);
    g.Use();
    g.Seconds(0.2f);
    EXPECT_FALSE(grave->isOpen);
    EXPECT_EQ(inv->CurrentItemID, -1);
    EXPECT_NE(g.Get<eng::Label>("message")->text(), "");

    TakeTheShovel(g);

    // The shovel digs the grave and is used up; the key comes up out of it.
    g.Place({c.x, 0.91f, 19.3f}, 0, 38.7f);
    g.Use();
    EXPECT_TRUE(grave->isOpen);
    EXPECT_EQ(inv->CurrentItemID, -1);
    g.Seconds(1.5f);
    g.Place({c.x, 0.91f, 19.3f}, 0, 34.6f);
    g.Use();
    EXPECT_EQ(inv->CurrentItemID, 1);

    // The other grave cannot be dug any more.
    g.Place({c.x == 14.4f ? 17.6f : 14.4f, 0.91f, 19.3f}, 0, 38.7f);
    g.Use();
    EXPECT_FALSE(g.Get<Lock>(c.other)->isOpen);
    EXPECT_EQ(inv->CurrentItemID, 1);

    g.Place({0, 0.91f, 25.8f}, 0, 0);
    g.Use();
    EXPECT_TRUE(g.Get<Lock>("gate")->isOpen);
    g.Seconds(2.0f);
    // The gate open, the stalker is gone; after the right grave the fog turns white.
    EXPECT_FALSE(g.Obj("chainsaw")->activeSelf());
    EXPECT_EQ(eng::LightingOf(*g.engine.scene()).fogColor.r > 0.9f, c.normal);
    g.engine.input().SetAxis("Vertical", 1.0f);
    g.Seconds(3.0f);
    g.engine.input().SetAxis("Vertical", 0.0f);
    g.Seconds(2.0f);
    EXPECT_EQ(g.engine.scene()->name(), c.ending);
    EXPECT_TRUE(g.Clean(c.ending));
  }
}

// A game saved after a grave was dug continues toward that grave's ending, the shovel spent.
TEST(Woods, ASavedGameKeepsTheEndingTheDugGraveDecided) {
  for (bool right : {true, false}) {
    SCOPED_TRACE(right);
    const char* grave = right ? "grave_right" : "grave_wrong";
    std::string saved;
    {
      Game g;
      ASSERT_TRUE(g.LoadIndex(3));
      g.Seconds(3.2f);
      TakeTheShovel(g);
      g.Place({right ? 14.4f : 17.6f, 0.91f, 19.3f}, 0, 38.7f);
      g.Use();
      ASSERT_TRUE(g.Get<Lock>(grave)->isOpen);
      g.Seconds(1.5f);
      saved = g.Get<SaveGameManager>("gc")->SaveText();
    }
    Game g;
    ASSERT_TRUE(g.LoadIndex(3));
    ASSERT_TRUE(g.Get<SaveGameManager>("gc")->LoadSceneData(saved));
    g.Seconds(1.5f);
    EXPECT_TRUE(g.Get<Lock>(grave)->isOpen);
    EXPECT_GT(g.Obj(right ? "key_gate" : "key_gate_wrong")->transform().position().y, 0.25f);  // dug up
    EXPECT_EQ(g.Get<TurnJillScript>("exit_trigger")->isNormalEnding, right);
    // The shovel was used up: it is neither back on its crate nor in the hand.
    EXPECT_TRUE(g.Obj("shovel") == nullptr || !g.Obj("shovel")->activeInHierarchy());
    EXPECT_NE(g.Get<Inventory>("player")->CurrentItemID, 2);
    EXPECT_TRUE(g.Clean("woods"));
  }
}

// A fall of several metres is a hard landing here: the legs break and it costs a life.
// The ridge's ramp walks up to its ledge; walking on over the ledge's far edge is such a fall.
// The edge of the woods is one upright wall (the thicket): a player walking into it at a slant
// slides along it, inside it, and never wedges among the trunks behind it.
TEST(Woods, TheEdgeIsAWallThePlayerSlidesAlong) {
  struct Case {
    const char* edge;
    eng::Vec3 at;
    float yaw;
    int axis;  // 0: slides along x, 2: along z
  } cases[] = {{"west", {-26.5f, 0.91f, 0}, -60, 2},
               {"east", {26.5f, 0.91f, -5}, 60, 2},
               {"south", {8, 0.91f, -27}, 150, 0},
               {"west, nearly head on", {-26.5f, 0.91f, -12}, -80, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.edge);
    Game g;
    ASSERT_TRUE(g.LoadIndex(3));
    g.Seconds(3.2f);
    g.Place(k.at, k.yaw, 0);
    g.engine.input().SetAxis("Vertical", 1.0f);
    float moved = 0;
    for (int i = 0; i < 8; ++i) {
      const eng::Vec3 before = g.Obj("player")->transform().position();
      g.Seconds(1.0f);
      const eng::Vec3 now = g.Obj("player")->transform().position();
      moved = std::fabs(k.axis == 0 ? now.x - before.x : now.z - before.z);
      EXPECT_LT(std::fabs(now.x), 28.2f);
      EXPECT_GT(now.z, -28.2f);
    }
    g.engine.input().SetAxis("Vertical", 0.0f);
    EXPECT_GT(moved, 0.3f) << "still sliding along in the last second";
  }
}

// The ridge kills nobody: its parapets hold a player walking off the long sides of the ledge and
// the ramp, the hunter's railing holds one walking at the sheer western drop (head on or along
// the parapet into its corner), and the ramp leads down unharmed.
TEST(Woods, TheRidgesParapetsAndRailingHoldAPlayerOnIt) {
  struct Case {
    const char* what;
    eng::Vec3 at;
    float yaw;
    bool dies;
  } cases[] = {{"off the ledge's north side", {-16, 7.95f, -18}, 0, false},
               {"off the ledge's south side", {-16, 7.95f, -18}, 180, false},
               {"off the ramp's south side, high up", {-12, 6.3f, -18}, 180, false},
               {"off the ramp's north side, high up", {-12, 6.3f, -18}, 0, false},
               {"down the ramp", {-13.5f, 7.6f, -18}, 90, false},
               {"at the western drop, head on", {-16, 7.95f, -18}, -90, false},
               {"into the drop's corner, along the parapet", {-16, 7.95f, -17.5f}, -135, false},
               {"into the drop's other corner", {-16, 7.95f, -18.5f}, -45, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Game g;
    ASSERT_TRUE(g.LoadIndex(3));
    g.Seconds(3.2f);
    g.Place(k.at, k.yaw, 0);
    g.engine.input().SetAxis("Vertical", 1.0f);
    g.Seconds(5.0f);
    g.engine.input().SetAxis("Vertical", 0.0f);
    EXPECT_EQ(g.Get<PlayerController>("player")->locked, k.dies);
    if (!k.dies && k.yaw != 90) EXPECT_GT(g.Obj("player")->transform().position().y, 5.0f) << "still up on the ridge";
  }
}

// The woods still break the legs of a player who lands hard (the ridge's ledge no longer lets one
// fall, so he is let go from its height over the scree).
TEST(Woods, AHardLandingKillsAndTheRespawnCostsALife) {
  Game g;
  ASSERT_TRUE(g.LoadIndex(3));
  g.Seconds(3.2f);
  g.Place({-19.5f, 7.95f, -18}, -90, 0);
  float highest = 0;
  for (int i = 0; i < 100 && !g.Get<PlayerController>("player")->locked; ++i) {
    g.Seconds(0.1f);
    highest = std::max(highest, g.Obj("player")->transform().position().y);
  }
  EXPECT_GT(highest, 7.5f);
  EXPECT_TRUE(g.Get<PlayerController>("player")->locked);
  g.Seconds(6.0f);
  g.ExpectRespawnedWithALifeLess({0, 0.91f, -26});
  EXPECT_TRUE(g.Clean("woods"));
}

}  // namespace
