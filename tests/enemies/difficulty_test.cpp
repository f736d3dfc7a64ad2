// The difficulty component: speeds, the five-second check, squeaky floors,
// extra locked doors on hard and the flashlight arms.
#include <gtest/gtest.h>

#include "enemies/difficulty_script.h"
#include "level_fixture.h"
#include "world/doors/door.h"

using stalker_test::Level;

namespace {

// The preference is written before the scene loads, and no frame is run here. Tests can therefore
// still change the component's fields before it starts. The load result is kept for each test to
// assert, since a constructor cannot do so, and it begins as a failure.
struct DifficultyLevel : Level {
  explicit DifficultyLevel(int difficulty, bool setKey = true) {
    if (setKey) engine.prefs().SetInt("Dificuldade", difficulty);
    loaded = Load("difficulty.json");
    d = Get<DifficultyScript>("difficulty");
    enemy = Get<Enemy>("stalker");
  }
  ::testing::AssertionResult loaded = ::testing::AssertionFailure();
  DifficultyScript* d = nullptr;
  Enemy* enemy = nullptr;
};

}  // namespace

// The checks at 4.9 and 5.1 s lie on either side of the fifth second, and the first one shows that
// nothing changes early. No_Enemy switches the stalker off on normal and hard, yet the speed and
// the floors still follow the difficulty. A value of 3 leaves everything as the scene has it.
TEST(Difficulty, TheFiveSecondCheckByDifficulty) {
  struct Case {
    int difficulty;
    bool noEnemy;
    bool stalkerAfter;
    float speedAfter;
    bool squeak1After, squeak2After;
  };
  const Case cases[] = {{0, false, false, 0.5f, true, false}, {1, false, true, 1.5f, false, false},
                        {2, false, true, 2.0f, true, true},   {1, true, false, 1.5f, false, false},
                        {2, true, false, 2.0f, true, true},   {3, false, true, 0.5f, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("difficulty " + std::to_string(c.difficulty) + (c.noEnemy ? " with No_Enemy" : ""));
    DifficultyLevel l(c.difficulty);
    ASSERT_TRUE(l.loaded);
    l.d->No_Enemy = c.noEnemy;
    l.Seconds(4.9);
    EXPECT_TRUE(l.Obj("stalker")->activeSelf());
    EXPECT_FLOAT_EQ(l.enemy->walkSpeed, 0.5f);
    EXPECT_TRUE(l.Obj("squeak1")->activeSelf());
    EXPECT_FALSE(l.Obj("squeak2")->activeSelf());
    l.Seconds(0.2);
    EXPECT_EQ(l.Obj("stalker")->activeSelf(), c.stalkerAfter);
    EXPECT_FLOAT_EQ(l.enemy->walkSpeed, c.speedAfter);
    EXPECT_EQ(l.Obj("squeak1")->activeSelf(), c.squeak1After);
    EXPECT_EQ(l.Obj("squeak2")->activeSelf(), c.squeak2After);
  }
}

// Without the flag, normal would switch squeak1 off. The speed is checked too, to show that the
// rest of the check still ran.
TEST(Difficulty, SqueaksOffLeavesTheFloorsAsTheSceneHasThemOnNormal) {
  DifficultyLevel l(1);
  ASSERT_TRUE(l.loaded);
  l.d->Squeaks_off = true;
  l.Seconds(5.1);
  EXPECT_TRUE(l.Obj("squeak1")->activeSelf());
  EXPECT_FALSE(l.Obj("squeak2")->activeSelf());
  EXPECT_FLOAT_EQ(l.enemy->walkSpeed, 1.5f);
}

// The five seconds are counted in game time. The ten seconds at scale 0 add nothing, so the checks
// fall at 2 + 2.9 = 4.9 and at 5.1 s.
TEST(Difficulty, APauseDelaysTheCheck) {
  DifficultyLevel l(1);
  ASSERT_TRUE(l.loaded);
  l.Seconds(2);
  l.engine.time().SetTimeScale(0);
  l.Seconds(10);
  l.engine.time().SetTimeScale(1);
  l.Seconds(2.9);
  EXPECT_FLOAT_EQ(l.enemy->walkSpeed, 0.5f);
  l.Seconds(0.2);
  EXPECT_FLOAT_EQ(l.enemy->walkSpeed, 1.5f);
}

// A single frame is enough, so the doors do not wait for the five-second check. Both hard and the
// flag are needed, and the door that is not listed stays open in every case.
TEST(Difficulty, HardLocksTheListedDoorsFromTheFirstFrame) {
  struct Case {
    int difficulty;
    bool anyDoors;
    bool locked;
  };
  const Case cases[] = {{2, true, true}, {2, false, false}, {1, true, false}, {0, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("difficulty " + std::to_string(c.difficulty) + (c.anyDoors ? " with doors to lock" : ""));
    DifficultyLevel l(c.difficulty);
    ASSERT_TRUE(l.loaded);
    l.d->Any_Doors_To_Lock = c.anyDoors;
    l.Frames(1);
    EXPECT_EQ(l.Get<Door>("door")->locked, c.locked);
    EXPECT_FALSE(l.Get<Door>("otherDoor")->locked);
  }
}

TEST(Difficulty, TheFlashlightArmsFollowTheOptionUnlessForcedOff) {
  struct Case {
    bool forceOff;
    int option;  // -1: the key is absent
    bool armsOn;
  };
  // An absent key reads as the menu's default (lit), as the menu itself reads it.
  const Case cases[] = {{false, 1, true}, {false, 0, false}, {false, -1, true}, {true, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("option " + std::to_string(c.option) + (c.forceOff ? " forced off" : ""));
    DifficultyLevel l(1);
    ASSERT_TRUE(l.loaded);
    // Written after loading but before the first frame, which is when the arms are switched. A
    // negative option skips the write and leaves the key absent.
    if (c.option >= 0) l.engine.prefs().SetInt("Flashlight_WakeUp", c.option);
    l.d->TURN_FLASHLIGHT_OFF = c.forceOff;
    l.Frames(1);
    EXPECT_EQ(l.Obj("arms")->activeSelf(), c.armsOn);
  }
}

// Both speeds go into walkSpeed: true writes the chasing one and false the walking one, so on hard
// it reads 4.0 and then 2.0. Easy, an unknown difficulty and Level_2 leave it untouched.
TEST(Difficulty, ChangeVelWritesTheSpeedsOfNormalAndHardOnly) {
  struct Case {
    int difficulty;
    bool level2;
    float walking, chasing;
  };
  const Case cases[] = {{0, false, 0.5f, 0.5f}, {1, false, 1.5f, 3.0f}, {2, false, 2.0f, 4.0f},
                        {5, false, 0.5f, 0.5f}, {2, true, 0.5f, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE("difficulty " + std::to_string(c.difficulty) + (c.level2 ? " with Level_2" : ""));
    DifficultyLevel l(c.difficulty);
    ASSERT_TRUE(l.loaded);
    l.d->Level_2 = c.level2;
    l.d->ChangeVel(true);  // before its start the difficulty reads 0: nothing happens
    EXPECT_FLOAT_EQ(l.enemy->walkSpeed, 0.5f);
    l.Frames(1);
    l.d->ChangeVel(true);
    EXPECT_FLOAT_EQ(l.enemy->walkSpeed, c.chasing);
    // Put back to the scene's value so that the next check shows what the second call wrote, not
    // what the first one left.
    l.enemy->walkSpeed = 0.5f;
    l.d->ChangeVel(false);
    EXPECT_FLOAT_EQ(l.enemy->walkSpeed, c.walking);
  }
}

// Difficulty 0 is the telling choice, because there the check would have switched the stalker off
// after five seconds. DeActivateEnemy works at once, without a frame, and Level_2 does not hold it
// back.
TEST(Difficulty, Level2RunsNoCheckAndDeActivateEnemySwitchesTheStalkerOff) {
  DifficultyLevel l(0);
  ASSERT_TRUE(l.loaded);
  l.d->Level_2 = true;
  l.Seconds(6);
  EXPECT_TRUE(l.Obj("stalker")->activeSelf());
  EXPECT_FLOAT_EQ(l.enemy->walkSpeed, 0.5f);
  l.d->DeActivateEnemy();
  EXPECT_FALSE(l.Obj("stalker")->activeSelf());
}
