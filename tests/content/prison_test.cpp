// The prison chapter: the prisoner wakes in his cell; the code in the cell next door, the
// keypad, the breaker's blackout, the lift, the cell block key and the yard key lead out through
// the yard gate; the warden patrols on normal and stays off on easy, and a catch costs a life;
// its game over has a card of its own, and a lost hospital run wakes here with a line that
// says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/content_game.h"
#include "enemies/enemy.h"
#include "flow/chapter_goal.h"
#include "flow/objective.h"
#include "flow/save_game_manager.h"
#include "player/inventory.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "world/doors/door.h"
#include "world/doors/lock.h"
#include "world/notes/note_script.h"
#include "world/puzzles/code_lock_script.h"

namespace {

using contenttest::Game;
using contenttest::kDt;

constexpr int kPrison = 5;
const eng::Vec3 kCell{-11.5f, 0.91f, 4.2f};  // the spawn, on cell 1's floor
constexpr float kUp = 3.5f;                  // the upper floor's level

// Presses the keys of a keypad's panel ("key3", "safe_key3", ...).
void TypeOnKeypad(Game& g, const char* keys, const std::string& digits) {
  for (char c : digits) g.Get<eng::Button>(keys + std::string(1, c))->Click();
}

TEST(Prison, ThePrisonerWakesInHisCellAndItsDoorOpensOntoTheHall) {
  Game g;
  ASSERT_TRUE(g.LoadIndex(kPrison));
  EXPECT_EQ(g.engine.scene()->name(), "Prison");
  g.Seconds(0.1f);
  ASSERT_TRUE(g.Obj("lives")->activeInHierarchy());
  const auto& quotes = g.Get<GameControll>("gc")->quotes;
  EXPECT_NE(std::find(quotes.begin(), quotes.end(), g.Get<eng::Label>("quote")->text()), quotes.end());
  g.Seconds(3.2f);
  EXPECT_LT(eng::Vec3::Distance(g.Obj("player")->transform().position(), kCell), 0.1f);
  g.UseDoorFrom({-11.5f, 0.91f, 2.9f}, 180);
  EXPECT_NE(g.Get<Door>("door_c1")->state, 0);
  g.Walk(1.5f);
  EXPECT_LT(g.Obj("player")->transform().position().z, 1.0f) << "out in the hall";
  EXPECT_TRUE(g.Clean("prison"));
}

// The first spawn: the chapter's goal, beside the view and only for a few seconds, and the
// objective's first line above it, which the cell's door moves on.
TEST(Prison, TheFirstSpawnShowsTheGoalBrieflyAndTheFirstObjectiveBesideTheView) {
  Game g;
  ASSERT_TRUE(g.LoadIndex(kPrison));
  g.Seconds(2.5f);
  EXPECT_FALSE(g.Obj("goal_panel")->activeInHierarchy()) << "not over the lives screen";
  EXPECT_FALSE(g.Obj("objective_panel")->activeInHierarchy());
  g.Seconds(1.0f);  // the respawn at 3 s frees the player
  for (const char* panel : {"goal_panel", "objective_panel"}) {
    SCOPED_TRACE(panel);
    ASSERT_TRUE(g.Obj(panel)->activeInHierarchy());
    eng::Rect at;
    ASSERT_TRUE(g.Obj(panel)->GetComponent<eng::UIRect>()->ScreenRect(at));
    EXPECT_FALSE(at.Contains({g.engine.screenWidth() / 2, g.engine.screenHeight() / 2})) << "beside the view";
  }
  EXPECT_EQ(g.Get<eng::Label>("objective_text")->text(), "Get out of your cell.");
  EXPECT_EQ(g.engine.prefs().GetInt(g.Get<ChapterGoal>("goal")->key), 1);
  // Gone before half of the first ten seconds of play are over; the objective's line stays longer.
  g.Seconds(4.8f);
  EXPECT_FALSE(g.Obj("goal_panel")->activeInHierarchy());
  EXPECT_TRUE(g.Obj("objective_panel")->activeInHierarchy());
  g.UseDoorFrom({-11.5f, 0.91f, 2.9f}, 180);
  EXPECT_EQ(g.Get<Objective>("objective")->step, 1);
  EXPECT_TRUE(g.Obj("objective_panel")->activeInHierarchy()) << "the next line is shown";
}

// Keeping to his cell keeps the prisoner out of the warden's sight, its door open or shut: from
// none of the patrol's stops does the warden's line of sight reach the spawn, and a cot to hide
// under stands within reach of it.
TEST(Prison, NoStopOfTheWardensPatrolSeesIntoCellOneAndACotIsInReach) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(kPrison));
  g.Seconds(3.2f);
  g.UseDoorFrom({-11.5f, 0.91f, 2.9f}, 180);
  ASSERT_NE(g.Get<Door>("door_c1")->state, 0) << "the door stands open";
  // The warden itself out of the way of the rays.
  g.Obj("stalker")->SetActive(false);
  g.Place(kCell, 180, 0);
  const Enemy* warden = g.Get<Enemy>("stalker");
  ASSERT_NE(warden, nullptr);
  const auto& stops = warden->wayPoints;
  ASSERT_GE(stops.size(), 2u);
  eng::GameObject* player = g.Obj("player");
  for (size_t i = 1; i < stops.size(); ++i) {
    SCOPED_TRACE(stops[i]->gameObject().id());
    // As the warden looks: from where it stands towards the player's centre, as far as it sees.
    const eng::Vec3 from = stops[i]->position();
    eng::RaycastHit hit;
    const bool reached = eng::PhysicsOf(*g.engine.scene())
                             .Raycast(from, player->transform().position() - from, warden->seeDistance, hit);
    EXPECT_FALSE(reached && hit.object == player) << "the warden sees into the cell";
  }
  EXPECT_LT(eng::Vec3::Distance(g.Obj("bed_c1")->transform().position(), kCell), 2.5f) << "a cot in reach";
}

// The page in cell 3 gives the guard room keypad's code, the crate in isolation cell 2 the
// safe's (in words), in each language.
TEST(Prison, EachCodeIsWrittenInItsNote) {
  struct Case {
    const char* lock;
    const char* note;
    bool inWords;  // "five, two, ..." rather than "5 2 ..."
  };
  const char* words[][10] = {
      {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"},
      {"zero", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove"},
      {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"}};
  Game g;
  ASSERT_TRUE(g.LoadIndex(kPrison));
  for (const Case& c : {Case{"keypad", "note_code", false}, Case{"safe_keypad", "note_iso", true}}) {
    SCOPED_TRACE(c.lock);
    const std::string code = g.Get<CodeLockScript>(c.lock)->ESCOLHER_CODIGO;
    ASSERT_EQ(code.size(), 4u);
    auto* note = g.Get<NoteScript>(c.note);
    const std::string* texts[] = {&note->Note_Text, &note->Note_Text_pt, &note->Note_Text_es};
    for (int lang = 0; lang < 3; ++lang) {
      std::string spelt;
      for (char d : code) {
        if (!spelt.empty()) spelt += c.inWords ? ", " : " ";
        spelt += c.inWords ? words[lang][d - '0'] : std::string(1, d);
      }
      EXPECT_NE(texts[lang]->find(spelt), std::string::npos) << spelt << " in " << *texts[lang];
    }
  }
}

// On a keyboard the keypad takes the digits typed, on the top row or the number pad, as its
// buttons; other keys type nothing.
TEST(Prison, TheKeypadTakesDigitsTypedOnAKeyboard) {
  Game g;
  ASSERT_TRUE(g.LoadIndex(kPrison));
  g.Seconds(3.2f);
  auto* guard = g.Get<Door>("door_guard");
  g.Place({-7.8f, 0.91f, -0.9f}, 180, 18);
  g.Use();
  ASSERT_TRUE(g.Obj("keypad_panel")->activeInHierarchy());
  for (const char* key : {"W", "3", "Keypad 0", "Tab", "7", "1"}) {
    g.engine.input().NoteKeyPress(key);
    g.engine.Frame(contenttest::kDt);
  }
  EXPECT_FALSE(guard->locked) << "3, 0, 7, 1 typed; W and Tab typed nothing";
}

TEST(Prison, KeypadBreakerLiftAndKeysLeadThroughTheYardGate) {
  Game g;
  ASSERT_TRUE(g.LoadIndex(kPrison));
  g.Seconds(3.2f);
  auto* inv = g.Get<Inventory>("player");
  auto* guard = g.Get<Door>("door_guard");

  // The yard gate does not open with empty hands, nor the lift room's door while the power is on.
  g.Place({13.0f, 0.91f, 0}, 90, 0);
  g.Use();
  EXPECT_FALSE(g.Get<Lock>("gate")->isOpen);
  g.UseDoorFrom({10, 0.91f, 0.9f}, 0);
  EXPECT_EQ(g.Get<Door>("door_lift")->state, 0);

  // The keypad: a wrong code buzzes and keeps the door locked, the right one opens it.
  g.Place({-7.8f, 0.91f, -0.9f}, 180, 18);
  g.Use();
  ASSERT_TRUE(g.Obj("keypad_panel")->activeInHierarchy());
  TypeOnKeypad(g, "key", "1234");
  g.Seconds(0.2f);
  EXPECT_TRUE(guard->locked);
  TypeOnKeypad(g, "key", "3071");
  EXPECT_FALSE(guard->locked);
  g.Seconds(1.0f);
  EXPECT_FALSE(g.Obj("keypad_panel")->activeInHierarchy());
  g.UseDoorFrom({-9, 0.91f, -0.9f}, 180);
  EXPECT_NE(guard->state, 0);

  // The guard room: the cell block key on the desk, the breaker on the wall.
  g.Place({-11.3f, 0.91f, -5.6f}, 180, 35);
  g.Use();
  EXPECT_EQ(inv->CurrentItemID, 1);
  g.Place({-13.0f, 0.91f, -4.5f}, 270, 14);
  g.Use();
  EXPECT_FALSE(g.Obj("lamp_h1")->activeSelf());
  EXPECT_TRUE(g.Obj("red_h1")->activeSelf());
  EXPECT_FALSE(g.Get<Door>("door_lift")->locked);

  // The lift up.
  g.UseDoorFrom({10, 0.91f, 0.9f}, 0);
  EXPECT_NE(g.Get<Door>("door_lift")->state, 0);
  g.Place({12.9f, 0.91f, 4.6f}, 90, 18);
  g.Use();
  g.Seconds(3.0f);
  EXPECT_NEAR(g.Obj("player")->transform().position().y, kUp + 0.91f, 0.1f);
  EXPECT_FALSE(g.Get<PlayerController>("player")->locked);

  // The cell block key opens the warden's office; the code from isolation cell 2 opens his safe,
  // where the yard key lies.
  g.Place({1, kUp + 0.91f, 0.9f}, 0, 0);
  g.Use();
  EXPECT_FALSE(g.Get<Door>("door_office")->locked);
  g.Seconds(0.5f);
  g.Use();
  g.Seconds(1.0f);
  EXPECT_NE(g.Get<Door>("door_office")->state, 0);
  g.Place({-0.9f, kUp + 0.91f, 5.2f}, 0, 15);
  g.Use();
  ASSERT_TRUE(g.Obj("safe_panel")->activeInHierarchy());
  TypeOnKeypad(g, "safe_key", "5286");
  g.Seconds(1.6f);
  EXPECT_FALSE(g.Get<Door>("safe_door")->locked);
  g.Place({-1.5f, kUp + 0.91f, 4.9f}, 0, 23);
  g.Use();
  EXPECT_EQ(inv->CurrentItemID, 2);

  // The lift down, the gate, the yard.
  g.Place({12.9f, kUp + 0.91f, 4.6f}, 90, 18);
  g.Use();
  g.Seconds(3.0f);
  EXPECT_NEAR(g.Obj("player")->transform().position().y, 0.91f, 0.1f);
  g.Place({13.0f, 0.91f, 0}, 90, 0);
  g.Use();
  EXPECT_TRUE(g.Get<Lock>("gate")->isOpen);
  g.Seconds(1.8f);
  g.Walk(2.5f);
  EXPECT_GT(g.Obj("player")->transform().position().x, 16.5f);
  EXPECT_TRUE(g.Obj("win_panel")->activeInHierarchy());
  EXPECT_TRUE(g.Clean("prison"));
}

// Saved halfway (the guard room open, the lift room let go, the cell block key in the hand, a
// life lost) and continued: all of it is back.
TEST(Prison, ASavedGameBringsBackTheOpenedLocksTheKeyInTheHandAndTheLives) {
  std::string saved;
  {
    Game g;
    ASSERT_TRUE(g.LoadIndex(kPrison));
    g.Seconds(3.2f);
    g.Get<Door>("door_guard")->locked = false;
    g.Get<Door>("door_lift")->UnlockDoor();
    g.Get<Inventory>("player")->AddItem(1, g.Obj("key_block"));
    g.Get<GameControll>("gc")->lifeCount = 2;
    g.Seconds(0.5f);
    saved = g.Get<SaveGameManager>("gc")->SaveText();
  }
  Game g;
  ASSERT_TRUE(g.LoadIndex(kPrison));
  ASSERT_TRUE(g.Get<SaveGameManager>("gc")->LoadSceneData(saved));
  g.Seconds(1.0f);
  EXPECT_FALSE(g.Get<Door>("door_guard")->locked);
  EXPECT_FALSE(g.Get<Door>("door_lift")->locked);
  EXPECT_TRUE(g.Get<Door>("door_office")->locked);
  EXPECT_TRUE(g.Get<Door>("safe_door")->locked);
  EXPECT_EQ(g.Get<Inventory>("player")->CurrentItemID, 1);
  EXPECT_EQ(g.Get<GameControll>("gc")->lifeCount, 2);
  EXPECT_TRUE(g.Clean("prison"));
}

TEST(Prison, TheWardenPatrolsTheGroundFloorOnNormalAndStaysOffOnEasy) {
  struct Case {
    int difficulty;
    bool walks;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
    SCOPED_TRACE(c.difficulty);
    Game g(c.difficulty);
    ASSERT_TRUE(g.LoadIndex(kPrison));
    eng::Navigation& nav = eng::NavigationOf(*g.engine.scene());
    auto* enemy = g.Get<Enemy>("stalker");
    ASSERT_GE(enemy->wayPoints.size(), 4u);
    for (const auto& wp : enemy->wayPoints) {
      eng::Vec3 on;
      EXPECT_TRUE(nav.SamplePosition(wp->position(), 0.5f, on)) << wp->gameObject().id();
      EXPECT_LT(wp->position().y, 1.0f) << wp->gameObject().id() << " is on the ground floor";
    }
    for (const char* point : {"bed_c1/enemy", "bed_c2/enemy", "bed_c4/enemy", "locker_mess/enemy",
                              "locker_showers/enemy"}) {
      ASSERT_NE(g.Obj(point), nullptr) << point;
      eng::Vec3 on;
      EXPECT_TRUE(nav.SamplePosition(g.Obj(point)->transform().position(), 0.5f, on)) << point;
    }
    eng::Vec3 spawn = g.Obj("stalker")->transform().position();
    g.Seconds(15.0f);
    EXPECT_EQ(g.Obj("stalker")->activeInHierarchy(), c.walks);
    if (c.walks) EXPECT_GT((g.Obj("stalker")->transform().position() - spawn).Length(), 2.0f);
    EXPECT_TRUE(g.Clean("prison"));
  }
}

TEST(Prison, ThePlayerHidesUnderACotAndInALockerAndComesOut) {
  Game g;
  ASSERT_TRUE(g.LoadIndex(kPrison));
  g.Seconds(3.2f);
  auto* pc = g.Get<PlayerController>("player");
  struct Case {
    const char* place;
    eng::Vec3 at;
    float yaw;
    const char* door;  // opened first, from the hall
    eng::Vec3 doorAt;
    float doorYaw;
  };
  for (const Case& c : {Case{"bed_c1", {-12.2f, 0.91f, 4.8f}, 270, nullptr, {}, 0},
                        Case{"locker_mess", {-2.8f, 0.91f, -6.3f}, 180, "door_mess", {1, 0.91f, -0.9f}, 180}}) {
    SCOPED_TRACE(c.place);
    if (c.door) g.UseDoorFrom(c.doorAt, c.doorYaw);
    g.Place(c.at, c.yaw, 0);
    g.Use();
    g.Seconds(1.0f);
    EXPECT_TRUE(pc->lockedMovement);
    EXPECT_TRUE(g.Obj("btn_unhide")->activeInHierarchy());
    g.engine.input().PressButton("Unhide");
    g.Seconds(1.0f);
    EXPECT_FALSE(pc->lockedMovement);
  }
  EXPECT_TRUE(g.Clean("prison"));
}

// On normal the warden, met in the mess hall's doorway, catches the player: a life less, back in
// the cell; with the last life the game over shows the prison's own card.
TEST(Prison, ACatchCostsALifeAndTheLastOneEndsOnThePrisonsCard) {
  for (int lives : {3, 1}) {
    SCOPED_TRACE(lives);
    Game g(1);
    ASSERT_TRUE(g.LoadIndex(kPrison));
    g.Seconds(3.2f);
    ASSERT_TRUE(g.Obj("stalker")->activeInHierarchy());
    g.Get<GameControll>("gc")->lifeCount = lives;
    g.EndGrace();  // what follows the grace after the spawn
    g.Place({1, 0.91f, -0.9f}, 180, 0);
    g.Use();
    g.Place({1, 0.91f, -2.8f}, 180, 0);
    g.Seconds(6.0f);
    EXPECT_TRUE(g.Get<PlayerController>("player")->locked);
    g.Seconds(6.0f);
    if (lives > 1) {
      g.ExpectRespawnedWithALifeLess(kCell);
      EXPECT_TRUE(g.Clean("prison"));
    } else {
      EXPECT_EQ(g.engine.scene()->name(), "PrisonBadEnding");
      EXPECT_EQ(g.engine.prefs().GetInt("WokeAfterLostRun", 0), 0);
    }
  }
}

// A hospital run lost on its last life goes on in the prison: the lives screen's line says
// the patient woke in a cell, once; the prison chosen later from the menu shows its quotes.
TEST(Prison, ALostHospitalRunWakesInTheCellWithTheStoryLine) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(2));
  g.Seconds(3.2f);
  g.Get<GameControll>("gc")->lifeCount = 1;
  g.EndGrace();  // what follows the grace after the spawn
  // Into the stalker's open room, before it where it waits.
  g.Place({8.5f, 0.91f, -6.0f}, 90, 0);
  for (int i = 0; i < 1000 && g.engine.scene()->name() != "Prison"; ++i) g.engine.Frame(kDt);
  ASSERT_EQ(g.engine.scene()->name(), "Prison");
  g.engine.Frame(kDt);
  EXPECT_EQ(g.Get<eng::Label>("quote")->text(), g.Get<GameControll>("gc")->lostRunQuote);
  EXPECT_EQ(g.engine.prefs().GetInt("WokeAfterLostRun", 0), 0);
  g.Seconds(3.2f);
  EXPECT_LT(eng::Vec3::Distance(g.Obj("player")->transform().position(), kCell), 0.1f);
  EXPECT_TRUE(g.Clean("prison"));

  ASSERT_TRUE(g.LoadIndex(kPrison));
  g.engine.Frame(kDt);
  EXPECT_NE(g.Get<eng::Label>("quote")->text(), g.Get<GameControll>("gc")->lostRunQuote);
}

TEST(Prison, TheStoryLineIsWrittenInEachLanguage) {
  for (const char* lang : {"pt", "es"}) {
    SCOPED_TRACE(lang);
    eng::EngineOptions o = contenttest::ContentOptions(11);
    o.language = lang;
    eng::Engine e(o);
    e.prefs().OpenInMemory();
    e.prefs().SetInt("WokeAfterLostRun", 1);
    e.scenes().LoadBuildList();
    ASSERT_TRUE(e.scenes().LoadNow(*e.scenes().FindByIndex(kPrison)));
    e.Frame(kDt);
    auto* gc = e.scene()->FindById("gc")->GetComponent<GameControll>();
    const std::string& want = std::string(lang) == "pt" ? gc->lostRunQuote_pt : gc->lostRunQuote_es;
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(e.scene()->FindById("quote")->GetComponent<eng::Label>()->text(), want);
  }
}

}  // namespace
