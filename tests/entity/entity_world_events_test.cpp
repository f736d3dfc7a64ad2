// The entity's world events: roll rates, cooldowns, the door event, and the
// flashlight flicker.
#include <gtest/gtest.h>

#include <cmath>

#include "haunted_world.h"

using entity_test::Haunted;

namespace {

// A controller whose own routines are stopped, for direct calls.
struct Quiet : Haunted {
  // No preferences are passed, so the world stores difficulty 1.
  explicit Quiet(uint64_t seed = 1) : Haunted(1, {}, seed) {
    Frame();
    ctrl->StopAllRoutines();
  }
};

}  // namespace

TEST(EntityWorldEvents, EachEventFiresAtTenTimesActivityLessOnePercent) {
  // The fixed seed makes the statistical checks below repeatable: they pass or fail the same way
  // on each run.
  Quiet q(7);
  const int n = 3000;
  for (int a = 2; a <= 10; ++a) {
    int doors = 0, whispers = 0;
    for (int i = 0; i < n; ++i) {
      q.ctrl->activity = a;
      // Both events are re-armed before every roll, so the 3000 passes count as independent
      // trials.
      q.ctrl->can_close_door_again = q.ctrl->can_whisper_player_again = true;
      q.ctrl->only_one_door = true;  // keeps the doors still; the roll is what is measured
      q.ctrl->ChanceToInteractWorld();
      // A flag found cleared after the call means its event fired.
      doors += q.ctrl->can_close_door_again ? 0 : 1;
      whispers += q.ctrl->can_whisper_player_again ? 0 : 1;
      // Drops the cooldowns just started, which would otherwise pile up by the thousand. No frame
      // runs in this loop, so none could re-arm a flag anyway.
      q.ctrl->StopAllRoutines();
    }
    const double p = (10.0 * a - 1) / 100.0;
    // Four standard deviations of a binomial share, plus a small margin. At activity 5, p is 0.49
    // and the tolerance about 0.037, so the measured share must lie between roughly 0.453 and
    // 0.527.
    const double tol = 4 * std::sqrt(p * (1 - p) / n) + 1e-3;
    EXPECT_NEAR(doors / double(n), p, tol) << "activity " << a;
    EXPECT_NEAR(whispers / double(n), p, tol) << "activity " << a;
    // The threshold falls as activity rises: 80 at activity 2, 0 at activity 10.
    EXPECT_EQ(q.ctrl->door_and_light_threshold, 100.0f - 10.0f * a);
  }
}

TEST(EntityWorldEvents, AFiredEventWaitsForItsCooldown) {
  Quiet q;
  q.ctrl->activity = 10;
  int fired = 0;
  // Scene time stands still here, so no cooldown can run out and one firing has to block all the
  // later passes.
  for (int i = 0; i < 50; ++i) {
    q.ctrl->ChanceToInteractWorld();
    if (!q.ctrl->can_whisper_player_again) ++fired;
  }
  EXPECT_EQ(q.w.Count(R"("event":"whisper")"), 1) << "a whisper blocks the next until re-armed";
  EXPECT_EQ(q.w.Count(R"("ev":"sound","object":"player")"), 1);
  EXPECT_EQ(q.w.Count(R"("event":"door")"), 1);
}

TEST(EntityWorldEvents, CooldownLengthsStayWithinTheirBounds) {
  struct Case {
    const char* name;
    int activity;
    double lo, hi;
  };
  const Case cases[] = {
      {"door", 2, 18, 36}, {"door", 10, 18, 20},     {"whisper", 2, 22, 37},
      {"whisper", 10, 22, 25}, {"light", 2, 8, 26}, {"light", 10, 8, 10},
  };
  for (const Case& c : cases) {
    double shortest = 1e9, longest = 0;
    for (uint64_t seed = 1; seed <= 16; ++seed) {
      Quiet q(seed);
      EntityControllerScript* e = q.ctrl;
      e->activity = c.activity;
      const std::string which = c.name;
      // Picks the flag that the chosen reset routine changes, so one loop can time all three
      // cooldowns.
      bool* flag = which == "door" ? &e->can_close_door_again
                   : which == "whisper" ? &e->can_whisper_player_again
                                        : &e->only_one_light;
      const bool armed = which != "light";  // the lamp's flag is cleared, the others set
      *flag = !armed;
      // Set beforehand so that the check after the door's cooldown shows the routine cleared it.
      e->only_one_door = true;
      e->StartRoutine(which == "door" ? e->ResetDoorState()
                      : which == "whisper" ? e->ResetWhisperState()
                                           : e->ResetLightState());
      // The 60 s cap exceeds every upper bound, so a flag that is never re-armed fails the length
      // check below.
      const double t0 = q.w.now();
      while (*flag != armed && q.w.now() - t0 < 60) q.Frame();
      const double len = q.w.now() - t0;
      EXPECT_GE(len, c.lo) << c.name << " at " << c.activity;
      EXPECT_LE(len, c.hi + 0.021) << c.name << " at " << c.activity;
      if (which == "door") {
        EXPECT_FALSE(e->only_one_door);
      }
      shortest = std::min(shortest, len);
      longest = std::max(longest, len);
    }
    // Sixteen seeds must spread over more than a quarter of the range, 4.5 s for the door at
    // activity 2, which rules out a constant that merely lies within the bounds.
    EXPECT_GT(longest - shortest, (c.hi - c.lo) / 4) << c.name << " at " << c.activity;
  }
}

TEST(EntityWorldEvents, ADoorEventWorksOneUnlockedDoorInReach) {
  Quiet q;
  auto state = [&](const char* id) { return q.w.Get<Door>(id)->state; };
  q.w.Obj("player")->transform().SetPosition({0.5f, 0, 0.5f});
  q.ctrl->CheckDoorsAndLightsNearby(true, false);
  EXPECT_EQ(q.ctrl->transform().position(), (eng::Vec3{0.5f, 0, 0.5f})) << "the controller's box goes to the player";
  EXPECT_TRUE(q.ctrl->only_one_door);
  EXPECT_EQ(state("doorLocked"), 0);
  EXPECT_EQ(state("doorFar"), 0);
  // The sum leaves open which of the two doors is found first, so the test does not depend on
  // collider order.
  EXPECT_EQ(state("doorA") + state("doorB"), 1) << "exactly one door, opened from side A";
  EXPECT_GE(q.ctrl->colliders.size(), 4u) << "every collider of the mask in the box";

  // Again in the same cycle: nothing moves.
  q.ctrl->CheckDoorsAndLightsNearby(true, false);
  EXPECT_EQ(state("doorA") + state("doorB"), 1);
  // A new cycle shuts the door it finds first again.
  q.ctrl->only_one_door = false;
  // The same door comes first again and is toggled shut; had the other one been taken, the sum
  // would not return to 0.
  q.ctrl->CheckDoorsAndLightsNearby(true, false);
  EXPECT_EQ(state("doorA") + state("doorB"), 0);
}

TEST(EntityWorldEvents, OnlyLockedDoorsInReachStillStartTheCooldown) {
  Quiet q;
  q.w.Obj("doorA")->SetActive(false);
  q.w.Obj("doorB")->SetActive(false);
  q.Frame();
  q.ctrl->activity = 10;
  // Stops at the first success; five misses in a row at 99 percent are practically impossible.
  for (int i = 0; i < 5 && q.ctrl->can_close_door_again; ++i) q.ctrl->ChanceToInteractWorld();
  EXPECT_FALSE(q.ctrl->can_close_door_again);
  // The successful roll starts the cooldown by itself, while this flag waits for a door that
  // really moved.
  EXPECT_FALSE(q.ctrl->only_one_door) << "a locked door is skipped, not counted";
  EXPECT_EQ(q.w.Get<Door>("doorLocked")->state, 0);
  EXPECT_FALSE(q.w.Get<Door>("doorLocked")->locked == false);
  // Just past 36 s, the longest door cooldown at activity 2 and well beyond the 20 s limit at
  // activity 10.
  q.w.Run(36.1);
  EXPECT_TRUE(q.ctrl->can_close_door_again);
}

TEST(EntityWorldEvents, FlashlightFlickerLengthAndRestore) {
  Quiet q;
  q.ctrl->flashlightON = true;
  q.ctrl->StartFlicker();
  int changes = 0;
  float last = q.flashlight->intensity;
  bool sawDark = false;
  const double t0 = q.w.now();
  // The controller's other routines were stopped, so a count of zero means the flicker has
  // finished.
  while (q.Routines() > 0 && q.w.now() - t0 < 120) {
    q.Frame();
    if (q.flashlight->intensity != last) ++changes;
    sawDark |= q.flashlight->intensity == 0.0f;
    last = q.flashlight->intensity;
  }
  // 2.9 s of frame time at 0.02 s a step: 145 steps, each waiting 0.05-0.2 s.
  const double len = q.w.now() - t0;
  // Waits end on whole frames: 0.05 s takes three frames, 0.06 s, and 0.2 s may take one extra,
  // 0.22 s. That bounds the flicker between 8.7 and 31.9 s.
  EXPECT_GT(len, 145 * 0.06);
  EXPECT_LT(len, 145 * 0.22);
  EXPECT_TRUE(sawDark);
  EXPECT_GT(changes, 100);
  EXPECT_EQ(q.flashlight->intensity, 1.5f);
  EXPECT_TRUE(q.ctrl->flash_light_on);
}

TEST(EntityWorldEvents, NoFlickerWhenTheFlashlightStartedDark) {
  Quiet q;
  q.ctrl->flashlightON = false;
  q.ctrl->StartFlicker();
  EXPECT_EQ(q.Routines(), 0u);
}

TEST(EntityWorldEvents, ARestartInTheMiddleOfAFlickerPutsTheLightBack) {
  Quiet q;
  q.ctrl->flashlightON = true;
  q.ctrl->StartFlicker();
  // Waits for a dark moment, since a restart while the light is on would not show that the
  // intensity is restored.
  for (int i = 0; i < 100 && q.flashlight->intensity != 0.0f; ++i) q.Frame();
  ASSERT_EQ(q.flashlight->intensity, 0.0f);
  q.ctrl->LeavePlayerAlone();
  EXPECT_EQ(q.flashlight->intensity, 1.5f);
  // A flicker still running would change the light again within this second.
  q.w.Run(1);
  EXPECT_EQ(q.flashlight->intensity, 1.5f);
}
