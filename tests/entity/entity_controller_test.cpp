// The entity's activity model: the start table, waking, holds, rests, the
// five-second check and the restarts.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "haunted_world.h"

using entity_test::Haunted;

// Each test builds its own Haunted world, so no state passes from one to the next. Fields set
// before the first Frame stand for the scene's values, which start-up may overwrite by difficulty
// or preference; fields set after it override what start-up chose. The tests then advance time
// with Frame or Run, or call the controller's methods directly, and read the outcome from its
// fields, the trace and the number of running routines.
TEST(EntityController, StartTableByDifficulty) {
  struct Case {
    int dif;
    int tresh, awake, subtract;
    size_t routines;  // awakening timer, heartbeat and check, or none
  };
  // Scene values 3 and 7 show what a difficulty leaves unchanged.
  const Case cases[] = {{0, 11, 7, 0, 0}, {1, 8, 90, 0, 3}, {2, 7, 60, 15, 3}, {5, 3, 7, 0, 0}};
  for (const Case& c : cases) {
    Haunted h(c.dif);
    h.ctrl->appear_tresh = 3;
    h.ctrl->Time_until_Awake = 7;
    // No row expects 4, so this shows that start-up writes the field at every difficulty tried.
    // Difficulty 5 has no settings of its own: it keeps 3 and 7 but still gets 0 here.
    h.ctrl->subtract_timer_rest = 4;
    h.Frame();
    EXPECT_EQ(h.ctrl->dif, c.dif);
    EXPECT_EQ(h.ctrl->appear_tresh, c.tresh) << "difficulty " << c.dif;
    EXPECT_EQ(h.ctrl->Time_until_Awake, c.awake) << "difficulty " << c.dif;
    EXPECT_EQ(h.ctrl->subtract_timer_rest, c.subtract) << "difficulty " << c.dif;
    EXPECT_EQ(h.Routines(), c.routines) << "difficulty " << c.dif;
    EXPECT_EQ(h.ctrl->flashlight_intensity, 1.5f);
    EXPECT_EQ(h.ctrl->Point_Player.get(), h.w.Get<eng::BoxCollider>("entity"));
  }
}

TEST(EntityController, FlashlightOptionFromThePreferences) {
  struct Case {
    int pref;
    bool scene, expected;
  };
  // Preference 1 forces the option on and 0 forces it off, each against the opposite scene value.
  // Preference 2 keeps the scene's value, which takes both a true and a false case to prove.
  for (Case c : {Case{1, false, true}, Case{0, true, false}, Case{2, true, true}, Case{2, false, false}}) {
    Haunted h(1, {{"Flashlight_WakeUp", c.pref}});
    h.ctrl->flashlightON = c.scene;
    h.Frame();
    EXPECT_EQ(h.ctrl->flashlightON, c.expected) << "pref " << c.pref << " scene " << c.scene;
  }
  // Never written (a chapter started without the menu): the menu's default, lit.
  Haunted h(1);
  h.ctrl->flashlightON = false;
  h.Frame();
  EXPECT_TRUE(h.ctrl->flashlightON);
}

TEST(EntityController, InertAtDifficultyZeroEvenAfterARestart) {
  Haunted h(0);
  // At difficulty 1 this would exceed the threshold of 8 and summon at once. Here the threshold
  // becomes 11 and no check runs, so 200 s pass without an entity event.
  h.ctrl->activity = 10;
  h.Frame();
  h.w.Run(200);
  EXPECT_EQ(h.w.Count(R"("ev":"entity")"), 0);
  EXPECT_FALSE(h.ctrl->Appearing);
  h.flashlight->intensity = 0.2f;
  h.emf->volume = 1;
  h.ctrl->Appearing = true;
  h.ctrl->OnlyChangeAppear();  // the restart after giving up leaves the warning alone
  EXPECT_FALSE(h.ctrl->Appearing);
  EXPECT_EQ(h.ctrl->activity, 2);
  EXPECT_EQ(h.flashlight->intensity, 1.5f);
  EXPECT_EQ(h.emf->volume, 1.0f);
  EXPECT_EQ(h.Routines(), 0u);
  h.ctrl->activity = 5;
  h.ctrl->RestartMyLevel();  // the one after a kill silences it
  EXPECT_EQ(h.ctrl->activity, 2);
  EXPECT_EQ(h.emf->volume, 0.0f);
  EXPECT_EQ(h.Routines(), 0u);
}

TEST(EntityController, DormantActivityActsFromTheFirstCheck) {
  // Before waking the scene's activity is never redrawn: 0 or 1 does nothing,
  // 2 rolls world events at every check, and one above the threshold summons
  // at the very first check.
  {
    Haunted h(1);
    h.ctrl->activity = 1;
    // -1 is a marker: any other value later means that a check has rolled.
    h.ctrl->Change_Door_State = -1;
    h.Frame();
    // 80 s stays short of the 90 s waking delay, so the entity is dormant throughout.
    h.w.Run(80);
    EXPECT_EQ(h.ctrl->activity, 1);
    EXPECT_EQ(h.ctrl->Change_Door_State, -1) << "no roll below activity 2";
    EXPECT_EQ(h.ctrl->maximum_activity, 9);
    EXPECT_FALSE(h.ctrl->Entity_Awake);
  }
  {
    Haunted h(1);
    h.ctrl->activity = 2;
    h.ctrl->Change_Door_State = -1;
    h.Frame();
    EXPECT_NE(h.ctrl->Change_Door_State, -1) << "the first check runs at start";
    EXPECT_EQ(h.ctrl->door_and_light_threshold, 80.0f);
    std::set<int> rolls;
    // Fifteen steps of 5 s end at 75 s, still before waking, so the activity stays at the scene's
    // 2. Rolls may repeat, which is why only more than five distinct values are required.
    for (int i = 0; i < 15; ++i) {
      rolls.insert(h.ctrl->Change_Door_State);
      h.w.Run(5);
    }
    EXPECT_GT(rolls.size(), 5u) << "a roll every 5 s";
    EXPECT_EQ(h.ctrl->activity, 2);
  }
  {
    Haunted h(1);
    h.ctrl->activity = 9;
    h.Frame();
    EXPECT_TRUE(h.ctrl->Appearing);
    EXPECT_EQ(h.emf->volume, 1.0f);
  }
}

TEST(EntityController, WakesAfterItsDelayAndOnlyThenDrawsActivity) {
  for (int dif : {1, 2}) {
    Haunted h(dif);
    h.ctrl->activity = 1;
    h.Frame();
    // This must follow the first frame, since start-up writes its own threshold. Draws reach 10 at
    // most, so 100 is never exceeded.
    h.ctrl->appear_tresh = 100;  // keep summons out of this test
    const double delay = dif == 1 ? 90 : 60;
    h.w.Run(delay - 0.1);
    EXPECT_FALSE(h.ctrl->Entity_Awake);
    EXPECT_EQ(h.ctrl->activity, 1);
    EXPECT_EQ(h.w.Count(R"("event":"activity")"), 0);
    h.w.Run(0.2);
    EXPECT_TRUE(h.ctrl->Entity_Awake);
    EXPECT_EQ(h.ctrl->maximum_activity, 11);
    h.w.Run(0.1);
    EXPECT_EQ(h.w.Count(R"("event":"activity")"), 1) << "the heartbeat draws at once";
    EXPECT_TRUE(h.ctrl->stay_in_this_activity);
  }
}

TEST(EntityController, HoldsLast15SecondsBelowSevenAnd20FromSeven) {
  Haunted h(1);
  h.Frame();
  h.ctrl->appear_tresh = 100;
  // Drops the routines begun at start-up, then forces the awake state and starts one heartbeat
  // alone, so every gap measured below comes from that heartbeat.
  h.ctrl->StopAllRoutines();
  h.ctrl->Entity_Awake = true;
  h.ctrl->maximum_activity = 11;
  h.ctrl->StartRoutine(h.ctrl->MyUpdate());
  h.w.Run(400);
  std::vector<std::pair<double, int>> draws;
  for (const auto& l : h.w.t.trace) {
    if (l.find(R"("event":"activity")") == std::string::npos) continue;
    // The colon in the search key skips the event name "activity" and finds the numeric field. The
    // offsets 4 and 11 are the lengths of the two keys, so parsing starts right at the number.
    draws.push_back({std::stod(l.substr(l.find("\"t\":") + 4)), std::stoi(l.substr(l.find("\"activity\":") + 11))});
  }
  // Even if every hold lasted the full 20 s, 400 s would give about 19 draws.
  ASSERT_GT(draws.size(), 15u);
  std::set<int> values;
  bool sawShort = false, sawLong = false;
  // The last draw has no successor to measure its hold against, so it is left out.
  for (size_t i = 0; i + 1 < draws.size(); ++i) {
    const double gap = draws[i + 1].first - draws[i].first;
    const int a = draws[i].second;
    values.insert(a);
    const double hold = a < 7 ? 15.0 : 20.0;
    EXPECT_GE(gap, hold - 1e-6) << "activity " << a;
    EXPECT_LE(gap, hold + 0.061) << "activity " << a;
    (a < 7 ? sawShort : sawLong) = true;
  }
  EXPECT_TRUE(sawShort && sawLong);
  EXPECT_GE(*values.begin(), 1);
  EXPECT_LE(*values.rbegin(), 10);
}

TEST(EntityController, ActivityDrawsCoverOneToTheCeilingLessOne) {
  struct Case {
    int ceiling;
    int top;
  };
  for (Case c : {Case{11, 10}, Case{9, 8}}) {
    Haunted h(1);
    h.Frame();
    h.ctrl->StopAllRoutines();
    h.ctrl->Entity_Awake = true;
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
      // Both fields are reset before every draw, because an activity that is still being held is
      // not redrawn.
      h.ctrl->maximum_activity = c.ceiling;
      h.ctrl->stay_in_this_activity = false;
      h.ctrl->AngerMeter();
      seen.insert(h.ctrl->activity);
      h.ctrl->StopAllRoutines();
    }
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), c.top);
    // With a minimum of 1 and a maximum of top, a set of exactly top values means that no integer
    // between them was missed.
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.top));
  }
}

TEST(EntityController, NoDrawWhileAppearing) {
  Haunted h(1);
  h.Frame();
  h.ctrl->Entity_Awake = true;
  // The entity is awake and has a ceiling to draw under, so Appearing is what holds the draw back.
  // No hold may begin either.
  h.ctrl->Appearing = true;
  h.ctrl->activity = 4;
  h.ctrl->maximum_activity = 11;
  h.ctrl->AngerMeter();
  EXPECT_EQ(h.ctrl->activity, 4);
  EXPECT_FALSE(h.ctrl->stay_in_this_activity);
}

TEST(EntityController, RestsHoldTheCeilingAtNineForTheirLength) {
  struct Case {
    int dif;
    double lo, hi;
  };
  // The upper bound at difficulty 2 matches its subtract_timer_rest: 40 - 15 = 25. The lower bound
  // stays at 20.
  for (Case c : {Case{1, 20, 40}, Case{2, 20, 25}}) {
    double shortest = 1e9, longest = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      Haunted h(c.dif, {}, seed);
      h.Frame();
      h.ctrl->appear_tresh = 100;
      h.ctrl->Entity_Awake = true;
      h.ctrl->RestartMyLevel();
      const double t0 = h.w.now();
      EXPECT_TRUE(h.ctrl->Resting);
      EXPECT_EQ(h.ctrl->maximum_activity, 9);
      EXPECT_EQ(h.ctrl->activity, 2);
      EXPECT_TRUE(h.ctrl->stay_in_this_activity);
      int highest = 0;
      // The 60 s limit lies beyond both upper bounds and keeps a rest that never ends from looping
      // forever.
      while (h.ctrl->Resting && h.w.now() - t0 < 60) {
        h.Frame();
        // Resting is read again after the frame: once the rest ends the ceiling is back at 11, and
        // a draw above 8 is allowed.
        if (h.ctrl->Resting) highest = std::max(highest, h.ctrl->activity);
      }
      const double rest = h.w.now() - t0;
      EXPECT_LE(highest, 8) << "a rest draws from 1..8";
      EXPECT_EQ(h.ctrl->maximum_activity, 11);
      EXPECT_GE(rest, c.lo);
      EXPECT_LE(rest, c.hi + 0.021);
      shortest = std::min(shortest, rest);
      longest = std::max(longest, rest);
    }
    // Over the twelve seeds the spread must exceed a third of the range, about 6.7 s at difficulty
    // 1 and 1.7 s at difficulty 2.
    EXPECT_GT(longest - shortest, (c.hi - c.lo) / 3) << "rests are drawn, not fixed";
  }
}

TEST(EntityController, ARestDoesNotWakeTheEntity) {
  Haunted h(1);
  h.Frame();
  h.ctrl->RestartMyLevel();  // before the 90 s delay: the awakening is cancelled
  // 150 s outlasts both the 90 s waking delay and the longest rest of 40 s, so neither can still
  // be pending.
  h.w.Run(150);
  EXPECT_FALSE(h.ctrl->Entity_Awake);
  EXPECT_FALSE(h.ctrl->Resting);
  EXPECT_EQ(h.ctrl->activity, 2);
  EXPECT_EQ(h.ctrl->maximum_activity, 9) << "the dormant heartbeat keeps the ceiling at 9";
}

TEST(EntityController, ARestartKeepsExactlyOneHeartbeatAndOneCheck) {
  Haunted h(2);
  h.ctrl->activity = 2;
  h.Frame();
  for (int i = 0; i < 5; ++i) {
    h.ctrl->Appearing = false;
    (i % 2 ? h.ctrl->RestartMyLevel() : h.ctrl->LeavePlayerAlone());
    h.w.Run(0.5);
  }
  // rest, hold, heartbeat, check (and perhaps cooldowns of the first check)
  h.ctrl->can_close_door_again = h.ctrl->can_whisper_player_again = true;
  const int before = h.w.Count(R"("event":"door")") + h.w.Count(R"("event":"whisper")");
  h.ctrl->activity = 2;
  // This spans one check period. A single check may report one door and one whisper, hence the
  // limit of 2; checks left over from the five restarts could exceed it.
  h.w.Run(5.0);
  const int after = h.w.Count(R"("event":"door")") + h.w.Count(R"("event":"whisper")");
  EXPECT_LE(after - before, 2) << "one check a cycle, not one per restart";
  // The four lasting routines leave room for three cooldowns.
  EXPECT_LE(h.Routines(), 7u);
}

TEST(EntityController, RestartStepsAndTheirOrder) {
  Haunted h(1);
  h.Frame();
  // Every field here starts opposite to what the restart leaves behind, so each expectation below
  // proves a write.
  h.ctrl->can_close_door_again = false;
  h.ctrl->can_whisper_player_again = false;
  h.ctrl->only_one_door = true;
  h.ctrl->only_one_light = true;
  h.ctrl->flash_light_on = false;
  h.flashlight->intensity = 0;
  h.emf->volume = 1;
  h.ctrl->Change_Door_State = -1;
  // The restart runs its first check before it raises the flags again. That check therefore rolls
  // but finds doors and whispers still barred, and reports no event.
  h.ctrl->LeavePlayerAlone();
  EXPECT_EQ(h.emf->volume, 0.0f) << "the first check of the restart stops the warning";
  EXPECT_NE(h.ctrl->Change_Door_State, -1) << "the first pass rolls at activity 2";
  EXPECT_EQ(h.w.Count(R"("event":"door")") + h.w.Count(R"("event":"whisper")"), 0)
      << "with the flags from before the restart, which were down";
  EXPECT_TRUE(h.ctrl->can_close_door_again);
  EXPECT_TRUE(h.ctrl->can_whisper_player_again);
  EXPECT_FALSE(h.ctrl->only_one_door);
  EXPECT_FALSE(h.ctrl->only_one_light);
  EXPECT_TRUE(h.ctrl->flash_light_on);
  EXPECT_EQ(h.flashlight->intensity, 1.5f);
  EXPECT_TRUE(h.ctrl->Resting);
  // Rest, hold, heartbeat and check; the awakening timer is no longer among them.
  EXPECT_EQ(h.Routines(), 4u);
}
