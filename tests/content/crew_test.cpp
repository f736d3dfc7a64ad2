// The crew's building (build index 4): the entity wakes, works a door, whispers, hunts and
// kills (not in ghost mode); salt thrown in its way destroys the library's ghost, which otherwise
// kills; the stalker upstairs wakes when the player first gets there; the lighter on the book
// ends the chapter with ending 9; leaving by the front door, its keypad code typed, ends it with
// ending 8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/content_game.h"
#include "flow/game_controll.h"
#include "flow/save_game_manager.h"
#include "platform/animation.h"
#include "player/inventory.h"
#include "world/doors/door.h"
#include "world/puzzles/code_lock_script.h"

namespace {

using contenttest::Game;

constexpr float kUp = 3.2f;  // the upper floor's level

struct Crew : Game {
  explicit Crew(int difficulty, int ghostMode = 0) : Game(difficulty) {
    engine.prefs().SetInt("GhostMode", ghostMode);
    engine.trace().SetSink([this](const std::string& line) { trace.push_back(line); });
  }
  int Count(const std::string& fragment) const {
    int n = 0;
    for (const auto& l : trace)
      if (l.find(fragment) != std::string::npos) ++n;
    return n;
  }
  // Puts the scene's item `id` in the player's hand, as picking it up does.
  void Hold(const char* id, int itemID) { Get<Inventory>("player")->AddItem(itemID, Obj(id)); }
  // Runs until the scene of `index` is loaded, at most `seconds`.
  bool RunUntilScene(int index, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / contenttest::kDt); ++i) {
      engine.Frame(contenttest::kDt);
      if (engine.scene() && engine.scene()->buildIndex() == index) return true;
    }
    return false;
  }
  std::vector<std::string> trace;
};

TEST(Crew, TheEntityWakesWorksADoorWhispersAndHuntsKillingOnlyOutsideGhostMode) {
  struct Case {
    int ghostMode;
    bool kills;
  } cases[] = {{0, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ghostMode);
    Crew g(2, c.ghostMode);
    ASSERT_TRUE(g.LoadIndex(4));
    // The player stands at the front door while it wakes, a minute in on hard.
    g.Seconds(200.0f);
    EXPECT_EQ(g.Count(R"("event":"awake")"), 1);
    EXPECT_GE(g.Count(R"("event":"door-worked")"), 1);
    EXPECT_GE(g.Count(R"("event":"whisper")"), 1);
    EXPECT_GE(g.Count(R"("event":"warning")"), 1);
    EXPECT_GE(g.Count(R"("object":"entity_body","event":"hunt")"), 1);
    EXPECT_EQ(g.Count(R"("object":"entity_body","event":"kill")") > 0, c.kills);
    EXPECT_EQ(g.Get<GameControll>("gc")->lifeCount, c.kills ? 2 : 3);
    EXPECT_TRUE(g.Clean("crew"));
  }
}

TEST(Crew, SaltThrownInItsWayDestroysTheLibraryGhostWhichOtherwiseKills) {
  for (bool salt : {true, false}) {
    SCOPED_TRACE(salt);
    Crew g(0);  // no entity: only the library's ghost
    ASSERT_TRUE(g.LoadIndex(4));
    g.Seconds(3.2f);
    if (salt) g.Hold("salt", 1);
    // Into the waking zone, facing the shelves where the ghost waits; the salt thrown down in its way.
    g.Place({-8, kUp + 0.91f, 3.0f}, -37, 0);
    EXPECT_TRUE(g.Obj("library_ghost")->activeSelf());
    if (salt) g.Get<Inventory>("player")->DropItem();
    g.Seconds(8.0f);
    EXPECT_EQ(g.Count(R"("object":"library_ghost","event":"kill")") > 0, !salt);
    EXPECT_EQ(g.Get<GameControll>("gc")->lifeCount, salt ? 3 : 2);
    if (salt) {
      EXPECT_TRUE(g.Obj("library_ghost") == nullptr || !g.Obj("library_ghost")->activeSelf());
      // It does not come back when the player walks in again.
      g.Place({-8, kUp + 0.91f, 1.0f}, 0, 0);
      g.Place({-8, kUp + 0.91f, 3.0f}, -37, 0);
      g.Seconds(3.0f);
      EXPECT_EQ(g.Get<GameControll>("gc")->lifeCount, 3);
    }
    EXPECT_TRUE(g.Clean("crew"));
  }
}

TEST(Crew, TheStalkerUpstairsWakesWhenThePlayerFirstClimbsThereAndCatchesHim) {
  Crew g(1);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(10.0f);
  EXPECT_FALSE(g.Obj("stalker")->activeSelf()) << "off while the player is downstairs";
  g.Place({14.25f, kUp + 0.91f, 1.5f}, -90, 0);  // the top of the stairs
  EXPECT_TRUE(g.Obj("stalker")->activeSelf());
  // Standing in the upper corridor on its round, the player is caught and pays a life.
  g.Place({-10, kUp + 0.91f, 0.5f}, 90, 0);
  g.Seconds(40.0f);
  EXPECT_GE(g.Count(R"("object":"stalker","mode":"catch")"), 1);
  EXPECT_EQ(g.Get<GameControll>("gc")->lifeCount, 2);
  EXPECT_TRUE(g.Clean("crew"));
}

TEST(Crew, WithNoStalkerChosenTheStalkerUpstairsNeverWakes) {
  Crew g(0);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(10.0f);
  g.Place({14.25f, kUp + 0.91f, 1.5f}, -90, 0);  // the top of the stairs
  EXPECT_FALSE(g.Obj("stalker")->activeSelf());
  g.Seconds(2.0f);
  EXPECT_FALSE(g.Obj("stalker")->activeSelf());
  EXPECT_TRUE(g.Clean("crew"));
}

// The lion keys wait switched off in the reliquary and the safe until their puzzles open them.
TEST(Crew, ASavedGameRemovesAUsedLionKeyAndPutsBackOneLeftLyingWhenItsSafeOpensAgain) {
  const eng::Vec3 left{1.5f, kUp + 0.1f, 4.5f};
  std::string saved;
  {
    Crew g(1);
    ASSERT_TRUE(g.LoadIndex(4));
    g.Seconds(3.2f);
    g.Obj("key_lion_a")->SetActive(true);
    g.engine.scene()->Destroy(g.Obj("key_lion_a"));  // turned in the statue's lock
    g.Obj("key_lion_b")->SetActive(true);
    g.Obj("key_lion_b")->SetParent(nullptr, false);
    g.Obj("key_lion_b")->transform().SetPosition(left);
    g.Seconds(0.5f);
    saved = g.Get<SaveGameManager>("gc")->SaveText();
  }
  Crew g(1);
  ASSERT_TRUE(g.LoadIndex(4));
  ASSERT_TRUE(g.Get<SaveGameManager>("gc")->LoadSceneData(saved));
  g.Seconds(0.5f);
  EXPECT_EQ(g.Obj("key_lion_a"), nullptr);
  ASSERT_NE(g.Obj("key_lion_b"), nullptr);
  EXPECT_FALSE(g.Obj("key_lion_b")->activeInHierarchy());
  g.Get<eng::ClipPlayer>("safe")->Play("Open");
  g.Seconds(1.0f);
  EXPECT_TRUE(g.Obj("key_lion_b")->activeInHierarchy());
  EXPECT_LT(eng::Vec3::Distance(g.Obj("key_lion_b")->transform().position(), left), 1e-4f);
  EXPECT_TRUE(g.Clean("crew"));
}

TEST(Crew, TheLighterOnTheBookLoadsTheGoodEnding) {
  Crew g(1);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(3.2f);
  g.Hold("lighter", 4);
  g.Place({-8, kUp + 0.91f, 4.7f}, 0, 30);
  g.Use();
  EXPECT_TRUE(g.Obj("book_fire")->activeSelf());
  EXPECT_FALSE(g.Obj("entity_body")->activeSelf());
  ASSERT_TRUE(g.RunUntilScene(9, 8.0f));
  EXPECT_EQ(g.engine.scene()->name(), "Chapter3Ending");
}

TEST(Crew, TheFrontDoorsCodeLetsThePlayerOutToTheBadEnding) {
  Crew g(1);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(3.2f);
  // The keypad by the front door: the wrong code keeps it shut, the crew's opens it.
  g.Place({-11.1f, 0.91f, 1.0f}, -90, 18);
  g.Use();
  EXPECT_TRUE(g.Obj("keypad_front_panel")->activeSelf());
  auto* pad = g.Get<CodeLockScript>("keypad_front");
  for (int k : {1, 2, 3, 4}) pad->RecebeLetraNumero(k);
  EXPECT_TRUE(g.Get<Door>("door_front")->locked);
  for (int k : {0, 4, 1, 3}) pad->RecebeLetraNumero(k);
  EXPECT_FALSE(g.Get<Door>("door_front")->locked);
  g.Seconds(1.0f);
  g.Place({-11.3f, 0.91f, 0}, -90, 0);
  g.Use();
  g.Seconds(1.0f);
  EXPECT_NE(g.Get<Door>("door_front")->state, 0);
  g.engine.input().SetAxis("Vertical", 1.0f);
  ASSERT_TRUE(g.RunUntilScene(8, 6.0f));
  EXPECT_EQ(g.engine.scene()->name(), "Chapter3BadEnding");
}

}  // namespace
