// Presses in the hospital as a newcomer makes them: at a door 1.5 m off, wherever the aim meets
// its leaf, the door answers (never "Too far"); a key that unlocks a door says so and the next
// press opens it; a padlock aimed at over a bed is the padlock, while the bed alone still hides.
// And the objective's line that comes during the lift's black is seen after it.
#include <gtest/gtest.h>

#include <string>

#include "common/script_calls.h"
#include "flow/objective.h"
#include "platform/input.h"
#include "player/interact.h"
#include "player/inventory.h"
#include "player/player_controller.h"
#include "shipped_game.h"
#include "platform/ui.h"
#include "world/doors/door.h"
#include "world/doors/hide_place.h"

namespace {

using shipped::kDt;

struct Hospital : shipped::Game {
  explicit Hospital(const char* language = "en") : shipped::Game(language) {
    engine.prefs().SetInt("Dificuldade", 0);
    Load(2);
    Seconds(4.0f);  // past the lives screen and the first spawn
  }
  // Stands the player at `at` (feet), turned to `yaw`, the camera pitched `pitch` (down > 0).
  void Stand(eng::Vec3 at, float yaw, float pitch = 0) {
    Obj("player")->transform().SetPositionAndRotation(at, eng::Quat::Euler({0, yaw, 0}));
    Obj("camera")->transform().SetLocalRotation(eng::Quat::Euler({pitch, 0, 0}));
    engine.Frame(kDt);
  }
  void Press() {
    engine.input().PressButton("Interact");
    engine.Frame(kDt);
  }
  std::string Message() { return Get<eng::Label>("message")->text(); }
  void Hold(int id, const char* item) { Get<Inventory>("player")->AddItem(id, Obj(item)); }
};

TEST(HospitalPress, ADoorLeafOneAndAHalfMetresOffAnswersWhereverTheAimMeetsIt) {
  // Ward 2's door (locked) is at x 0 on the corridor's south wall (z -1.5); the player stands in
  // the corridor's middle, 1.5 m off, looking straight at the leaf from beside its centre to its edges.
  const float offsets[] = {0.0f, 0.3f, -0.3f, 0.5f, -0.5f, 0.57f, -0.57f};
  for (float x : offsets) {
    SCOPED_TRACE(x);
    Hospital h;
    h.Stand({x, 0.91f, 0}, 180);
    h.Press();
    EXPECT_EQ(h.Message(), "It is locked.");
    EXPECT_TRUE(h.Get<Door>("door_s2")->locked);
  }
  // From 1.5 m the open room 7's door leaf is used, not told too far.
  for (float x : {-20.0f, -20.55f}) {
    Hospital h;
    h.Stand({x, 0.91f, 0}, 0);
    h.Press();
    EXPECT_NE(h.Message(), "Too far") << x;
    EXPECT_NE(h.Get<Door>("door_n4")->state, 0) << x;
  }
}

TEST(HospitalPress, TooFarIsMeasuredToWhereTheAimMeetsTheDoor) {
  // The morgue's door (locked) closes the west corridor's end at x -35; the player looks west at
  // its leaf from along the corridor. The ray reaches 2.6 m.
  struct Case {
    float x;  // the player's feet; the leaf's face is 0.03 m off x -35
    const char* message;
  } cases[] = {{-33.5f, "It is locked."}, {-33.0f, "It is locked."}, {-32.7f, "It is locked."},
               {-32.0f, "Too far"}, {-31.0f, "Too far"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    Hospital h;
    h.Stand({k.x, 0.91f, 0}, -90);
    h.Press();
    EXPECT_EQ(h.Message(), k.message);
  }
}

TEST(HospitalPress, AKeyThatUnlocksADoorSaysSoAndTheNextPressOpensIt) {
  struct Case {
    const char* language;
    const char* unlocked;
  } cases[] = {{"en", "Unlocked"}, {"pt", "Destrancada"}, {"es", "Desbloqueada"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.language);
    Hospital h(k.language);
    h.Hold(1, "key_ward");
    h.Stand({0, 0.91f, 0}, 180);
    h.Press();
    Door* door = h.Get<Door>("door_s2");
    EXPECT_FALSE(door->locked);
    EXPECT_EQ(door->state, 0) << "unlocked, still shut";
    EXPECT_EQ(h.Message(), k.unlocked);
    EXPECT_EQ(h.Get<Inventory>("player")->CurrentItemID, -1) << "the key is used up";
    h.Seconds(0.2f);
    h.Press();
    EXPECT_NE(door->state, 0) << "the second press opens it";
  }
}

TEST(HospitalPress, APadlockAimedAtOverABedIsThePadlockTheBedAloneStillHides) {
  // The exit's bed stands a few metres short of the padlock.
  const eng::Vec3 bed = Hospital().Obj("bed_c4")->transform().position();
  EXPECT_LT(bed.x, 14.3f - 3.0f) << "the bed stands away from the chained exit";
  struct Case {
    float pitch;        // down, from x 11.5 toward the exit
    bool hides;
    const char* message;
  } cases[] = {
      {11.6f, false, "Padlocked. I need its key."},  // the padlock, seen over the bed's top
      // Low on the chained boards, through the bed's hiding volume, nearer the aim than its middle:
      // still the padlock's.
      {17.5f, false, "Padlocked. I need its key."},
      {40.0f, true, ""},                              // the bed itself, well below the padlock
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pitch);
    Hospital h;
    // A bed right before the padlock, as the exit once had: the ray meets its hiding volume
    // (x 12.5 to 13.5, up to 1.7 m) first.
    h.Obj("bed_c4")->transform().SetPositionAndRotation({13.0f, 0, 0}, eng::Quat::Euler({0, 0, 0}));
    h.Get<eng::Label>("message")->SetText("");
    h.Stand({11.5f, 0.91f, 0}, 90, k.pitch);
    ASSERT_EQ(h.Get<Interact>("camera")->AimedObject() == h.Obj("barricade"), !k.hides);
    h.Press();
    h.Seconds(0.1f);
    EXPECT_EQ(h.Get<PlayerController>("player")->hidePlace.get() != nullptr, k.hides);
    if (!k.hides) EXPECT_EQ(h.Message(), k.message);
  }
}

}  // namespace

namespace {

// The lift's ride up: stepping out upstairs moves the objective on while the screen is black; the
// line shows once the black has lifted, for its whole time, and not under the black.
TEST(HospitalObjective, TheLineReachedDuringTheLiftsBlackShowsAfterIt) {
  Hospital h;
  auto* objective = h.Get<Objective>("objective");
  objective->Reach(7);  // the lift
  h.Seconds(8.0f);      // that line has come and gone
  ASSERT_FALSE(h.Obj("objective_panel")->activeSelf());
  h.Stand(h.Obj("lift_bottom")->transform().position(), 0);
  ASSERT_TRUE(game::CallOperationOn(*h.Obj("lift_up"), "ElevatorScript", "StartElevator"));
  bool sawBlack = false, shownUnderBlack = false;
  for (int i = 0; i < 200 && !(sawBlack && !h.Obj("lift_black")->activeSelf()); ++i) {
    h.engine.Frame(kDt);
    const bool black = h.Obj("lift_black")->activeSelf();
    sawBlack |= black;
    shownUnderBlack |= black && h.Obj("objective_panel")->activeInHierarchy();
  }
  ASSERT_TRUE(sawBlack);
  EXPECT_EQ(objective->step, 8) << "upstairs";
  EXPECT_FALSE(shownUnderBlack);
  h.engine.Frame(kDt);
  EXPECT_TRUE(h.Obj("objective_panel")->activeInHierarchy()) << "shown once the black has lifted";
  EXPECT_EQ(h.Get<eng::Label>("objective_text")->text().rfind("You are upstairs.", 0), 0u);
  h.Seconds(6.5f);
  EXPECT_TRUE(h.Obj("objective_panel")->activeInHierarchy()) << "for its whole time";
}

}  // namespace

namespace {

// After a death the line is true to what is done: the padlock key lost from the hand goes back to
// ward 2 and the objective back to the line that sends him there; taken again, the exit's line
// offers the west wing only if her drawer is still shut.
TEST(HospitalObjective, AfterADeathTheLineIsTrueToWhatIsDone) {
  struct Case {
    const char* name;
    bool drawerOpen;
    const char* exitLine;  // the line once the padlock key is taken again
  } cases[] = {{"west wing done", true, "The padlock key opens the exit: the padlock on the boards"},
               {"west wing not done", false, "The padlock key opens the exit. Or first the west wing"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Hospital h;
    auto* objective = h.Get<Objective>("objective");
    if (k.drawerOpen) objective->Reach(11);  // her drawer opened
    objective->Reach(13);                    // ward 2 open
    objective->Reach(14);                    // the padlock key taken
    EXPECT_EQ(objective->text().rfind(k.exitLine, 0), 0u) << objective->text();
    objective->ItemLost(2);                  // a death with it in the hand
    EXPECT_EQ(objective->text(), "Find the padlock key in ward 2.");
    objective->Reach(14);                    // taken again
    EXPECT_EQ(objective->text().rfind(k.exitLine, 0), 0u) << objective->text();
  }
}

}  // namespace
