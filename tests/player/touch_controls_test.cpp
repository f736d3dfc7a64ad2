// The movement joystick, the look field and the joystick dead zone.
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "platform/ui.h"
#include "player/fixed_touch_field.h"
#include "player/joystick_controll.h"
#include "player/player_movement_script.h"

namespace {

using Kind = eng::Input::PointerEventIn;

// Pointer() queues one event and lets one frame take it in, so events sent one after another reach
// the controls in order, on separate frames.
struct Touch : Level {
  void Pointer(Kind::Kind k, int id, eng::Vec2 at) {
    engine().input().QueuePointer(k, id, at);
    Frames(1);
  }
  eng::Vec2 Axes() { return {engine().input().GetAxis("Horizontal"), engine().input().GetAxis("Vertical")}; }
  eng::Vec2 Handle() { return Get<eng::UIRect>("stickHandle")->anchoredPosition; }
};

// The stick's border is 200 x 200 canvas units centred at (200, 200); the canvas scale is 1.
TEST(Joystick, DeflectionIsMeasuredInBorderSizesAndClampedToOne) {
  // The deflection is the offset from the centre divided by 200, cut to length 1 with its
  // direction kept: (800, 1000) gives (3, 4), of length 5, hence (0.6, 0.8). The handle moves 100
  // units at full deflection.
  struct Case {
    eng::Vec2 at;
    eng::Vec2 axes;
  } cases[] = {
      {{200, 200}, {0, 0}},        {{300, 200}, {0.5f, 0}},      {{200, 100}, {0, -0.5f}},
      {{400, 200}, {1, 0}},        {{1200, 200}, {1, 0}},         {{200 + 600, 200 + 800}, {0.6f, 0.8f}},
  };
  for (const Case& k : cases) {
    Touch t;
    t.Frames(1);
    t.Pointer(Kind::Down, 0, {200, 200});
    t.Pointer(Kind::Drag, 0, k.at);
    eng::Vec2 a = t.Axes();
    EXPECT_NEAR(a.x, k.axes.x, 1e-5f) << k.at.x << "," << k.at.y;
    EXPECT_NEAR(a.y, k.axes.y, 1e-5f) << k.at.x << "," << k.at.y;
    EXPECT_NEAR(t.Handle().x, k.axes.x * 100, 1e-3f);
    EXPECT_NEAR(t.Handle().y, k.axes.y * 100, 1e-3f);
  }
}

// (500, 500) gives 1.5 on each axis, so the stick is at its limit when the finger lifts. After the
// one frame that takes in the release, axes and handle are zero, with no gradual return.
TEST(Joystick, ReleasePublishesZeroAtOnceAndCentresTheHandle) {
  Touch t;
  t.Frames(1);
  t.Pointer(Kind::Down, 0, {250, 250});
  t.Pointer(Kind::Drag, 0, {500, 500});
  ASSERT_GT(t.Axes().Length(), 0.99f);
  t.Pointer(Kind::Up, 0, {500, 500});
  EXPECT_EQ(t.Axes(), eng::Vec2(0, 0));
  EXPECT_EQ(t.Handle(), eng::Vec2(0, 0));
}

// The axes exist only while the stick is enabled, and the change takes effect within SetEnabled(),
// with no frame needed.
TEST(Joystick, DisablingRemovesItsAxes) {
  Touch t;
  t.Frames(1);
  EXPECT_TRUE(t.engine().input().AxisExists("Horizontal"));
  t.Get<JoystickControll>("stick")->SetEnabled(false);
  EXPECT_FALSE(t.engine().input().AxisExists("Horizontal"));
  EXPECT_FALSE(t.engine().input().AxisExists("Vertical"));
  t.Get<JoystickControll>("stick")->SetEnabled(true);
  EXPECT_TRUE(t.engine().input().AxisExists("Vertical"));
}

// TouchDist is the movement of one frame, not a running total: the (10, 5) drag shows once and is
// zero on the next frame. The field keeps to id 1, so lifting id 0 leaves it alone.
TEST(LookField, FollowsItsOwnFingerWhenAnotherFingerLifts) {
  Touch t;
  t.Frames(1);
  auto* look = t.Get<FixedTouchField>("lookField");
  t.Pointer(Kind::Down, 0, {200, 200});   // thumb on the joystick
  t.Pointer(Kind::Down, 1, {1000, 300});  // finger on the look field
  ASSERT_TRUE(look->Pressed);
  ASSERT_EQ(look->PointerId, 1);
  t.Pointer(Kind::Up, 0, {200, 200});
  t.Frames(1);
  EXPECT_EQ(look->TouchDist, eng::Vec2(0, 0)) << "a held finger that does not move looks nowhere";
  t.Pointer(Kind::Drag, 1, {1010, 305});
  t.Frames(1);
  EXPECT_EQ(look->TouchDist, eng::Vec2(10, 5));
  t.Frames(1);
  EXPECT_EQ(look->TouchDist, eng::Vec2(0, 0));
}

// Id -1 is the mouse. 880 - 900 = -20 and 430 - 400 = 30 give the expected distance.
TEST(LookField, FallsBackToTheMouseWithoutATouchOfItsId) {
  Touch t;
  t.Frames(1);
  auto* look = t.Get<FixedTouchField>("lookField");
  t.Pointer(Kind::Down, -1, {900, 400});
  t.Pointer(Kind::Drag, -1, {880, 430});
  t.Frames(1);
  EXPECT_EQ(look->TouchDist, eng::Vec2(-20, 30));
  t.Pointer(Kind::Up, -1, {880, 430});
  t.Frames(1);
  EXPECT_FALSE(look->Pressed);
  EXPECT_EQ(look->TouchDist, eng::Vec2(0, 0));
}

// The edge lies outside the zone: 0.1 passes unchanged, and values beyond it are not rescaled.
TEST(JoystickDeadZone, ValuesInsideATenthAreCentred) {
  struct Case {
    float in, out;
  } cases[] = {{0.09f, 0}, {-0.09f, 0}, {0.1f, 0.1f}, {-0.1f, -0.1f}, {1, 1}, {0, 0}};
  for (const Case& k : cases) EXPECT_FLOAT_EQ(JoystickDeadZone(k.in), k.out) << k.in;
}

}  // namespace
