/*
 * Plays the game's endings in a small scene and reads the results from object states and the
 * trace. Unlocking the right grave or the book sets isNormalEnding on the ending component, and
 * walking into its trigger then stages the good or bad version, in place or by loading a scene, as
 * the level flags decide. Order matters: the flag has to be set before the trigger is entered,
 * because the choice is made on entry. Each test builds its own rig, so no state passes between
 * them.
 */
#include <gtest/gtest.h>

#include <string>

#include "events/level2_heaven_script.h"
#include "events/turn_jill_script.h"
#include "flow/game_controll.h"
#include "platform/audio.h"
#include "player/player_controller.h"
#include "tests/world/puzzles/puzzle_rig.h"
#include "world/doors/lock.h"

namespace {

// The trigger lies on +Z and the reveal volume on -Z, so walking to one leaves the other
// untouched.
const eng::Vec3 kOutside{0, 0, 0};
const eng::Vec3 kInTrigger{0, 0, 10};
const eng::Vec3 kInReveal{0, 0, -10};

struct EndingRig : PuzzleRig {
  EndingRig() {
    Load("ending.json");
    Frames(1);
  }
  TurnJillScript& ending() { return Get<TurnJillScript>("ending"); }
  // This is a jump, not a path: volumes between the two spots are not crossed. The frame lets the
  // physics step report the entry.
  void Walk(eng::Vec3 to) {
    Obj("player").transform().SetPosition(to);
    Frames(1);
  }
  bool on(const char* id) { return Obj(id).activeSelf(); }
  // The comma after the number ends it, so asking for index 1 does not also count 10 or 12.
  int SceneLoads(int index) { return Count("\"ev\":\"scene\",\"index\":" + std::to_string(index) + ","); }
  int AnyScene() { return Count("\"ev\":\"scene\","); }
};

TEST(Endings, TheRightGraveMakesTheInPlaceEndingGood) {
  EndingRig r;
  EXPECT_EQ(r.engine.log().configErrors(), 0) << r.engine.log().lastLine();
  r.Get<Lock>("rightGrave").UnlockLock();
  EXPECT_TRUE(r.ending().isNormalEnding);
  EXPECT_TRUE(r.on("rightFx"));

  r.Walk(kInTrigger);
  EXPECT_TRUE(r.ending().done);
  EXPECT_TRUE(r.Get<PlayerController>("player").locked);
  EXPECT_EQ(r.Get<eng::AudioSource>("alarm").volume, 0.0f);
  EXPECT_EQ(r.Count("\"object\":\"ending\",\"clip\":\"sounds/pickup.wav\",\"volume\":1,\"mode\":\"oneshot\""), 1);
  EXPECT_EQ(r.Count("\"clip\":\"TurnHeadJill\""), 0);

  // The black screen is up by 1.5 s and the win screen comes between 1.5 s and 3 s. The checks
  // bracket the times and do not pin them to a frame.
  r.Seconds(1.5);
  EXPECT_TRUE(r.on("black"));
  EXPECT_EQ(r.Count("\"object\":\"ending\",\"clip\":\"sounds/wake.wav\",\"volume\":1,\"mode\":\"play\""), 1);
  EXPECT_FALSE(r.on("win"));
  r.Seconds(1.5);
  EXPECT_TRUE(r.on("win"));
  EXPECT_TRUE(r.on("winGood"));
  EXPECT_FALSE(r.on("winBad"));
  // The good ending leaves this model on; the bad one has switched it off within a second.
  EXPECT_TRUE(r.on("jill"));
  EXPECT_EQ(r.AnyScene(), 0);
}

TEST(Endings, WithoutTheRightGraveTheInPlaceEndingIsBad) {
  EndingRig r;
  r.Walk(kInTrigger);
  EXPECT_EQ(r.Count("\"ev\":\"clip\",\"object\":\"ending\",\"clip\":\"TurnHeadJill\""), 1);
  EXPECT_EQ(r.Count("\"clip\":\"sounds/endchase.wav\",\"volume\":1,\"mode\":\"oneshot\""), 1);
  EXPECT_EQ(r.Get<eng::AudioSource>("alarm").volume, 1.0f);
  r.Seconds(1.0);
  EXPECT_FALSE(r.on("jill"));
  EXPECT_TRUE(r.on("black"));
  EXPECT_FALSE(r.on("win"));
  r.Seconds(3.0);
  EXPECT_TRUE(r.on("win"));
  EXPECT_TRUE(r.on("winBad"));
  EXPECT_FALSE(r.on("winGood"));
}

TEST(Endings, AWrongGraveLeavesTheEndingAsItWasAndTheRightOneStillCounts) {
  EndingRig r;
  r.Get<Lock>("wrongGrave").UnlockLock();
  EXPECT_TRUE(r.on("wrongFx"));
  // A wrong grave opens like any lock but does not touch the ending's flag, so the right one can
  // still be opened afterwards.
  EXPECT_TRUE(r.Get<Lock>("wrongGrave").isOpen);
  EXPECT_FALSE(r.ending().isNormalEnding);
  r.Get<Lock>("rightGrave").UnlockLock();
  EXPECT_TRUE(r.ending().isNormalEnding);
}

TEST(Endings, TheInPlaceEndingRunsOnceWhenItsTriggerIsEnteredTwice) {
  EndingRig r;
  r.Walk(kInTrigger);
  r.Walk(kOutside);
  r.Get<Lock>("rightGrave").UnlockLock();  // too late: the bad ending is under way
  r.Walk(kInTrigger);
  r.Seconds(5.0);
  EXPECT_EQ(r.Count("\"clip\":\"TurnHeadJill\""), 1);
  EXPECT_EQ(r.Count("\"clip\":\"sounds/pickup.wav\""), 0);
  // Counted over the whole trace, so a second staging would show even if the final object states
  // looked the same.
  EXPECT_EQ(r.Count("\"ev\":\"active\",\"object\":\"win\",\"value\":true"), 1);
  EXPECT_FALSE(r.on("winGood"));
}

TEST(Endings, EachKindOfControllerStagesItsEnding) {
  struct Case {
    const char* name;
    bool level1, level2, level3, normal;
    int scene;  // -1: no scene change
    bool inPlace;
  } cases[] = {
      {"level2 good", false, true, false, true, 7, false},
      {"level2 bad", false, true, false, false, 6, false},
      {"level3 good", false, false, true, true, 9, false},
      {"level3 bad", false, false, true, false, 8, false},
      {"level1 left set wins over level2", true, true, false, true, -1, true},
      {"no level flag", false, false, false, true, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndingRig r;
    TurnJillScript& e = r.ending();
    // The scene's own flags are overwritten before the walk, since they are read on entry. level1
    // comes first: the row with level1 and level2 both set ends in place and loads nothing.
    e.level1 = c.level1;
    e.level2 = c.level2;
    e.level3 = c.level3;
    e.isNormalEnding = c.normal;
    r.Walk(kInTrigger);
    // One more frame, so that a load asked for on entry has gone through before the scene's index
    // is read.
    r.Frames(1);
    if (c.scene >= 0) {
      EXPECT_EQ(r.SceneLoads(c.scene), 1);
      EXPECT_EQ(r.engine.scene()->buildIndex(), c.scene);
    } else {
      EXPECT_EQ(r.AnyScene(), 0);
      EXPECT_EQ(r.ending().done, c.inPlace);
      EXPECT_EQ(r.Count("\"clip\":\"sounds/pickup.wav\""), c.inPlace ? 1 : 0);
    }
  }
}

TEST(Endings, TheBookBurnsAndLoadsSceneNineFourSecondsLater) {
  EndingRig r;
  r.Get<Lock>("book").UnlockLock();
  EXPECT_TRUE(r.ending().isNormalEnding);
  EXPECT_TRUE(r.on("bookFire"));
  EXPECT_FALSE(r.on("entity"));
  EXPECT_FALSE(r.on("ghost"));
  // Unlike the wrong grave, the book does its work without being marked open.
  EXPECT_FALSE(r.Get<Lock>("book").isOpen);
  r.Frames(99);  // 1.98 s
  EXPECT_FALSE(r.on("black"));
  r.Frames(1);
  EXPECT_TRUE(r.on("black"));
  // The second half of the wait: after 199 frames, 3.98 s, nothing has loaded, and frame 200 at
  // 4.00 s loads the scene.
  r.Frames(99);
  EXPECT_EQ(r.AnyScene(), 0);
  r.Frames(1);
  EXPECT_EQ(r.SceneLoads(9), 1);
  EXPECT_EQ(r.engine.scene()->buildIndex(), 9);
}

TEST(Endings, SetAmbientWithTheGoodEndingBringsWhiteFogAndTheHeavenMusic) {
  for (bool good : {true, false}) {
    SCOPED_TRACE(good ? "good" : "bad");
    EndingRig r;
    // A value other than 0, so that the reset checked below is visible in both rounds.
    r.Get<GameControll>("gc").difficulty = 2;
    r.ending().isNormalEnding = good;
    r.Get<Level2HeavenScript>("heaven").SetAmbient();
    // The fade, the two hidden objects and the difficulty reset happen either way; only the fog,
    // the clip and this flag depend on the ending.
    EXPECT_EQ(r.Get<Level2HeavenScript>("heaven").go_to_heaven, good);
    EXPECT_EQ(r.Count("\"ev\":\"clip\",\"object\":\"fade\",\"clip\":\"FadeInOut\""), 1);
    EXPECT_FALSE(r.on("flower"));
    EXPECT_FALSE(r.on("chainsaw"));
    EXPECT_EQ(r.Get<GameControll>("gc").difficulty, 0);
    auto& music = r.Get<eng::AudioSource>("heaven");
    EXPECT_EQ(r.Count("\"ev\":\"fog\",\"color\":[1,1,1]"), good ? 1 : 0);
    EXPECT_EQ(music.clip.name(), good ? "sounds/heaven.wav" : "sounds/ambient.wav");
    EXPECT_EQ(r.Count("\"object\":\"heaven\",\"clip\":\"sounds/heaven.wav\",\"volume\":1,\"mode\":\"play\""),
              good ? 1 : 0);
  }
}

TEST(Endings, ThePlayerNearTheEndRevealsTheModelsOnce) {
  EndingRig r;
  EXPECT_FALSE(r.on("jillCrawl"));
  r.Walk(kInReveal);
  r.Frames(1);
  EXPECT_TRUE(r.on("jillCrawl"));
  EXPECT_TRUE(r.on("jillEnd"));
  // The volume destroys itself after firing, which is what keeps the reveal to one time.
  EXPECT_EQ(r.engine.scene()->FindById("reveal"), nullptr);
  EXPECT_EQ(r.Count("\"ev\":\"destroy\",\"object\":\"reveal\""), 1);
}

}  // namespace
