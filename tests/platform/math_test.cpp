// The coordinate and Euler conventions the game logic relies on.
#include <gtest/gtest.h>

#include "platform/math.h"
#include "platform/time.h"

using namespace eng;

namespace {
// Compares each component by itself, so a failure names the axis that is off. The default
// tolerance suits values written with five decimals, such as 0.70711.
void ExpectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Euler, Conventions) {
  struct Case {
    Vec3 euler;
    Vec3 forward;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}},
      {{0, 90, 0}, {1, 0, 0}},       // positive yaw turns right
      {{90, 0, 0}, {0, -1, 0}},      // positive pitch looks down
      {{-45, 0, 0}, {0, 0.70711f, 0.70711f}},
      {{45, 90, 0}, {0.70711f, -0.70711f, 0}},  // yaw, then pitch about the turned axis
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y);
    // Turning the forward vector shows the convention directly. For {45, 90, 0} the yaw points it
    // along +X and the pitch then tips it down, giving (0.707, -0.707, 0).
    ExpectVec(Quat::Euler(c.euler) * Vec3::Forward(), c.forward);
  }
}

// Angles come back in the range from 0 up to 360: -10 returns as 350 and 370 as 10. The pitches
// stay clear of 90 degrees, where yaw and roll can no longer be told apart.
TEST(Euler, RoundTripInZeroTo360) {
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, 0}, {350, 340, 0}},
      {{0, 370, 0}, {0, 10, 0}},
      {{80, 200, 5}, {80, 200, 5}},
  };
  for (const auto& c : cases) {
    Vec3 e = Quat::Euler(c.in).EulerAngles();
    SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z);
    // The tolerance is wider than the default because going to a quaternion and back adds
    // rounding, and the values are in degrees.
    ExpectVec(e, c.out, 1e-2f);
    EXPECT_GE(e.x, 0);
    EXPECT_LT(e.y, 360);
  }
}

TEST(Rotations, LookRotateTowardAndAngle) {
  // The direction has length 1.414, so LookRotation has to accept a forward vector that is not of
  // unit length.
  Quat look = Quat::LookRotation({1, 0, 1});
  EXPECT_NEAR(look.EulerAngles().y, 45, 1e-3);
  Quat from = Quat::Identity();
  Quat to = Quat::Euler(0, 90, 0);
  EXPECT_NEAR(Quat::Angle(from, to), 90, 1e-3);
  Quat step = Quat::RotateTowards(from, to, 30);
  EXPECT_NEAR(Quat::Angle(from, step), 30, 1e-2);
  // A step of 200 degrees is more than the 90 that are left, so the turn stops at the target and
  // does not overshoot.
  EXPECT_NEAR(Quat::Angle(Quat::RotateTowards(from, to, 200), to), 0, 1e-3);
  EXPECT_NEAR(Vec3::Angle({1, 0, 0}, {0, 0, 1}), 90, 1e-4);
  // Straight up as forward still gives a valid rotation.
  ExpectVec(Quat::LookRotation({0, 1, 0}) * Vec3::Forward(), {0, 1, 0});
}

TEST(RandomRanges, IntegerExcludesUpperRealIncludesBoth) {
  Random r(42);
  bool sawLow = false;
  for (int i = 0; i < 2000; ++i) {
    // Range(1, 4) on integers may give 1, 2 or 3. The float version below may also return its
    // upper end, hence ASSERT_LE there.
    int v = r.Range(1, 4);
    ASSERT_GE(v, 1);
    ASSERT_LT(v, 4);
    sawLow |= v == 1;
    float f = r.Range(0.5f, 0.75f);
    ASSERT_GE(f, 0.5f);
    ASSERT_LE(f, 0.75f);
  }
  // The bounds checks alone would pass if 1 never came up; this shows that the lower end can be
  // drawn.
  EXPECT_TRUE(sawLow);
  EXPECT_EQ(r.Range(5, 5), 5);
  // An empty or reversed integer range gives its first argument, so picking from an empty list
  // yields the start value.
  EXPECT_EQ(r.Range(5, 2), 5);
  // Two generators with the same seed must give the same sequence, which repeatable runs depend
  // on.
  Random a(7), b(7);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.NextU32(), b.NextU32());
}
