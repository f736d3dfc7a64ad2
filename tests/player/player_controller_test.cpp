// The player's body: look within the pitch and yaw windows, crouching under a
// ceiling, hard falls, the hidden posture and every catch step.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/game_controll.h"
#include "level_fixture.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "player/inventory.h"
#include "player/player_controller.h"
#include "world/doors/hide_place.h"

namespace {

// Puts the player in the level with one look finger to steer. The finger's position is kept here,
// so LookPress() must come before LookDrag(), which moves on from where the finger last was.
// LookRelease() lifts the same pointer, id 1.
struct Body : Level {
  PlayerController* pc = nullptr;
  GameControll* gc = nullptr;
  eng::ClipPlayer* camClips = nullptr;
  Body() {
    pc = Get<PlayerController>("player");
    gc = Get<GameControll>("gc");
    camClips = Get<eng::ClipPlayer>("cam");
    Frames(1);
    RunUntil([&] { return !pc->locked; }, 5);
  }
  // A finger on the look field (right half of the screen), held down.
  void LookPress(eng::Vec2 at = {1000, 360}) {
    engine().input().QueuePointer(eng::Input::PointerEventIn::Down, 1, at);
    Frames(1);
    finger_ = at;
  }
  // Moves the look finger by `d` pixels and lets one frame turn the view.
  void LookDrag(eng::Vec2 d) {
    finger_ += d;
    engine().input().QueuePointer(eng::Input::PointerEventIn::Drag, 1, finger_);
    // The look field hands a drag on one frame after the event arrives, so a single frame would
    // end before the view has turned.
    Frames(2);
  }
  void LookRelease() {
    engine().input().QueuePointer(eng::Input::PointerEventIn::Up, 1, finger_);
    Frames(1);
  }
  // Degrees per pixel of finger movement at the fixture's sensitivity on a 1280 px screen.
  float DegPerPixel() const { return pc->mouseSensetivity / 60; }
  float CameraWorldPitch() { return eng::WrapAngle180(pc->cameraTransform->eulerAngles().x); }
  float BodyYaw() { return eng::WrapAngle360(pc->transform().eulerAngles().y); }

 private:
  eng::Vec2 finger_;
};

// The running sum counts upward as positive and the camera's pitch downward, so their signs are
// opposite: with the window (-20, 30), dragging up 400 px pins the sum at 30 and the camera at
// -30. A second drag the same way must change nothing.
TEST(PlayerLook, PitchIsPinnedAtTheBoundItRanPast) {
  struct Case {
    eng::Vec2 window;
    float drag;          // pixels, upward positive
    float accumulated;   // expected running pitch sum
    float worldPitch;    // expected camera pitch, downward positive
  } cases[] = {
      {{-90, 90}, 400, 90, -90},  {{-90, 90}, -400, -90, 90},
      {{-20, 30}, 400, 30, -30},  {{-20, 30}, -400, -20, 20},
  };
  for (const Case& k : cases) {
    Body b;
    b.pc->clampXaxis = k.window;
    b.LookPress();
    b.LookDrag({0, k.drag});
    EXPECT_FLOAT_EQ(b.pc->accumulatedPitch(), k.accumulated) << k.window.x << ".." << k.window.y << " drag " << k.drag;
    EXPECT_NEAR(b.CameraWorldPitch(), k.worldPitch, 0.01f) << k.window.x << ".." << k.window.y << " drag " << k.drag;
    b.LookDrag({0, k.drag});
    EXPECT_NEAR(b.CameraWorldPitch(), k.worldPitch, 0.01f) << "dragging on turns no further";
  }
}

// A drag turns by its length scaled to the screen's width, whatever the frame time: the same
// 90 px drag on a 1280 px window and 169 px on a 2400 px phone turn alike at 100, 50 and 30
// frames a second, in one frame or spread over several.
TEST(PlayerLook, ADragTurnsByItsLengthWhateverTheFrameTime) {
  // Drags are scaled by 1280 / screen width: 168.75 * 1280 / 2400 = 90. Each row therefore amounts
  // to 90 px and must give the same yaw, 90 * sensitivity / 60 degrees.
  struct Case {
    float dt, screenWidth, drag;
    int frames;
  } cases[] = {
      {0.01f, 1280, 90, 1}, {0.02f, 1280, 90, 1}, {1 / 30.0f, 1280, 90, 1},
      {0.01f, 1280, 90, 9}, {1 / 30.0f, 1280, 90, 3}, {0.02f, 2400, 168.75f, 1},
      {1 / 30.0f, 2400, 168.75f, 5},
  };
  for (const Case& k : cases) {
    Body b;
    b.engine().SetScreenSize(k.screenWidth, 720);
    const float sensitivity = b.pc->mouseSensetivity;
    // Starts 200 px from the right edge: on the look half, with room for the longest drag of
    // 168.75 px.
    eng::Vec2 finger{k.screenWidth - 200, 360};
    b.engine().input().QueuePointer(eng::Input::PointerEventIn::Down, 1, finger);
    b.engine().Frame(k.dt);
    for (int i = 0; i < k.frames; ++i) {
      finger.x += k.drag / k.frames;
      b.engine().input().QueuePointer(eng::Input::PointerEventIn::Drag, 1, finger);
      b.engine().Frame(k.dt);
      b.engine().Frame(k.dt);
    }
    // The stored sensitivity keeps its meaning at 60 frames a second on a 1280 px window.
    EXPECT_NEAR(b.BodyYaw(), 90 * sensitivity / 60, 1e-2f)
        << "dt " << k.dt << " width " << k.screenWidth << " frames " << k.frames;
  }
}

// A locked mouse or a gamepad stick turns the view as a drag of the same pixels does.
TEST(PlayerLook, TheMouseAndStickTurnLikeADrag) {
  for (float dt : {0.01f, 1 / 30.0f}) {
    Body b;
    b.engine().input().AddLookDelta({90, 0});
    b.engine().Frame(dt);
    b.engine().Frame(dt);
    EXPECT_NEAR(b.BodyYaw(), 90 * b.DegPerPixel(), 1e-2f) << dt;
  }
}

// One motion turns the view once: a mouse drag on the look field (pointer -1) or a held
// mouse's motion spread over a tenth of a second turns the same angle at 30, 60 and 144
// frames a second, and not a hair more once the motion stops (button held still, then up).
TEST(PlayerLook, OneMotionTurnsOnceAtAnyFrameRateAndStopsWithIt) {
  enum Source { kMouseDrag, kHeldMouse };
  for (Source source : {kMouseDrag, kHeldMouse}) {
    for (float fps : {30.0f, 60.0f, 144.0f}) {
      SCOPED_TRACE(testing::Message() << (source == kMouseDrag ? "drag" : "held mouse") << " at " << fps);
      Body b;
      const float dt = 1 / fps;
      eng::Input& in = b.engine().input();
      eng::Vec2 mouse{1000, 360};
      if (source == kMouseDrag) in.QueuePointer(eng::Input::PointerEventIn::Down, -1, mouse);
      b.engine().Frame(dt);
      const float yaw0 = b.BodyYaw();
      // 120 px to the right over 0.1 s, in whole frames' worth of motion.
      const int frames = static_cast<int>(std::lround(0.1f * fps));
      for (int i = 0; i < frames; ++i) {
        const eng::Vec2 step{120.0f / frames, 0};
        if (source == kMouseDrag) {
          mouse += step;
          in.QueuePointer(eng::Input::PointerEventIn::Drag, -1, mouse);
        } else {
          in.AddLookDelta(step);
        }
        b.engine().Frame(dt);
      }
      b.engine().Frame(dt);
      const float turned = b.BodyYaw() - yaw0;
      EXPECT_NEAR(turned, 120 * b.DegPerPixel(), 1e-2f);
      for (int i = 0; i < static_cast<int>(fps / 2); ++i) b.engine().Frame(dt);  // held still half a second
      if (source == kMouseDrag) in.QueuePointer(eng::Input::PointerEventIn::Up, -1, mouse);
      for (int i = 0; i < static_cast<int>(fps); ++i) b.engine().Frame(dt);
      EXPECT_NEAR(b.BodyYaw() - yaw0, turned, 1e-4f) << "no turning after the motion ended";
    }
  }
}

// "InvertLook" 1 turns the vertical look around (a mouse, a stick, a drag alike), the turn
// left and right as it was; the pause menu's toggle takes effect at once.
TEST(PlayerLook, InvertedLookTurnsUpAndDownTheOtherWay) {
  struct Case {
    const char* name;
    int stored;  // -1: nothing stored
    float pitchSign;
  };
  const Case cases[] = {{"nothing stored", -1, -1}, {"off", 0, -1}, {"on", 1, 1}, {"an unknown value", 7, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body b;
    if (c.stored >= 0) b.engine().prefs().SetInt("InvertLook", c.stored);
    b.engine().input().AddLookDelta({10, 6});
    b.engine().Frame(0.02f);
    b.engine().Frame(0.02f);
    EXPECT_NEAR(b.BodyYaw(), 10 * b.DegPerPixel(), 1e-3f);
    EXPECT_NEAR(b.CameraWorldPitch(), c.pitchSign * 6 * b.DegPerPixel(), 1e-3f);
  }
  // Switched while playing.
  Body b;
  b.engine().input().AddLookDelta({0, 6});
  b.engine().Frame(0.02f);
  b.engine().prefs().SetInt("InvertLook", 1);
  b.engine().input().AddLookDelta({0, 6});
  b.engine().Frame(0.02f);
  b.engine().Frame(0.02f);
  EXPECT_NEAR(b.CameraWorldPitch(), 0, 1e-3f) << "down, then as far up";
}

TEST(PlayerLook, SmallDragsTurnBodyAndCameraBySensitivity) {
  Body b;
  b.LookPress();
  b.LookDrag({10, 6});
  EXPECT_NEAR(b.BodyYaw(), 10 * b.DegPerPixel(), 1e-3f);
  EXPECT_NEAR(b.CameraWorldPitch(), -6 * b.DegPerPixel(), 1e-3f);
  b.LookRelease();
  b.Frames(3);
  EXPECT_EQ(b.pc->LookAxis, eng::Vec2(0, 0));
}

// The yaw sum runs on past a full turn instead of wrapping: 8 drags of 45 degrees make 360. Hiding
// sets the window to 180 - 60 = 120 and 180 + 60 = 240, and 360 lies above it, so the body is
// pinned at 240 although it faced 0.
TEST(PlayerLook, AFullTurnBeforeHidingPinsTheBodyToTheWindowOnTheFirstFrame) {
  Body b;
  b.LookPress();
  float perFrame = 45 / b.DegPerPixel();
  for (int i = 0; i < 8; ++i) b.LookDrag({perFrame, 0});
  ASSERT_NEAR(b.pc->accumulatedYaw(), 360, 0.01f);
  b.LookRelease();
  b.Get<HidePlace>("bed")->Interact();  // enterPlace faces yaw 180, window (-60, 60)
  EXPECT_NEAR(b.pc->clampYaxis.x, 120, 1e-3f);
  EXPECT_NEAR(b.pc->clampYaxis.y, 240, 1e-3f);
  b.Frames(1);
  EXPECT_NEAR(b.BodyYaw(), 240, 0.01f) << "the running yaw sum (360) lies beyond the upper bound";
  b.LookPress();
  // This shows that the sum itself was cut to 240: 240 - 30 = 210, while a sum still at 360 would
  // give 330 and leave the body pinned at 240.
  b.LookDrag({-30 / b.DegPerPixel(), 0});
  EXPECT_NEAR(b.BodyYaw(), 210, 0.01f) << "inside the window the body follows the finger";
  b.LookDrag({-200 / b.DegPerPixel(), 0});
  EXPECT_NEAR(b.BodyYaw(), 120, 0.01f);
}

// The stance flag, speed and icons change with the press, whereas capsule height and camera are
// checked a second later, once they have had time to reach their targets: 1.0 and 0.1 crouched,
// 2.0 for the standing height.
TEST(PlayerPosture, CrouchStaysUnderALowCeilingAndStandsInTheOpen) {
  Body b;
  b.Press("Crouch");
  EXPECT_TRUE(b.pc->crouch);
  EXPECT_FLOAT_EQ(b.pc->currentMoveSpeed(), b.pc->crouchSpeed);
  EXPECT_FALSE(b.Obj("iconStand")->activeSelf());
  EXPECT_TRUE(b.Obj("iconCrouch")->activeSelf());
  b.Run(1.0);
  EXPECT_NEAR(b.pc->mover()->height, 1.0f, 0.01f);
  EXPECT_NEAR(b.pc->cameraTransform->localPosition().y, 0.1f, 0.01f);

  b.pc->transform().SetPosition({-6, 0.5f, 0});  // under the ceiling, crouched
  // Crouch is ignored in the air, so the player must be on the ground again before the press;
  // otherwise a refusal would say nothing about the ceiling.
  b.Frames(2);
  b.Press("Crouch");
  EXPECT_TRUE(b.pc->crouch) << "no room to stand";

  b.pc->transform().SetPosition({0, 0.5f, 0});
  b.Frames(2);
  b.Press("Crouch");
  EXPECT_FALSE(b.pc->crouch);
  EXPECT_FLOAT_EQ(b.pc->currentMoveSpeed(), b.pc->walkSpeed);
  EXPECT_TRUE(b.Obj("iconStand")->activeSelf());
  b.Run(1.0);
  EXPECT_NEAR(b.pc->mover()->height, 2.0f, 0.01f);
}

TEST(PlayerPosture, CrouchInTheAirIsIgnoredAndDropWorksInTheAir) {
  Body b;
  auto* inv = b.Get<Inventory>("player");
  inv->AddItem(3, b.Obj("key"));
  b.pc->transform().SetPosition({0, 30, 0});
  b.Frames(2);
  ASSERT_FALSE(b.pc->canBeCatchen) << "airborne";
  b.engine().input().PressButton("Crouch");
  b.engine().input().PressButton("Drop");
  b.Frames(1);
  EXPECT_FALSE(b.pc->crouch);
  EXPECT_EQ(inv->CurrentItemID, -1);
}

// Falling faster than 10 units per second marks a hard fall as pending, and landing, seen as
// canBeCatchen turning true, settles it. With Level_2 set that means a KillPlayer call, a crouch,
// and movement locked until legsFixTime is over; the crouch outlasts the lock. Without Level_2 the
// mark is cleared and none of this follows.
TEST(PlayerFall, AHardLandingBreaksTheLegsAndKillsOnlyOnTheSecondChapter) {
  for (bool level2 : {false, true}) {
    Body b;
    b.pc->Level_2 = level2;
    b.pc->transform().SetPosition({0, 12, 0});
    b.Frames(1);
    ASSERT_TRUE(b.RunUntil([&] { return b.pc->hardFallPending(); }, 5)) << "falls past 10 units per second";
    ASSERT_TRUE(b.RunUntil([&] { return b.pc->canBeCatchen; }, 5));
    b.Frames(1);
    auto* killer = b.Get<KillCounter>("killer");
    EXPECT_FALSE(b.pc->hardFallPending());
    EXPECT_EQ(killer->kills, level2 ? 1 : 0);
    EXPECT_EQ(b.pc->lockedMovement, level2);
    EXPECT_EQ(b.pc->crouch, level2);
    EXPECT_EQ(b.Get<eng::ClipPlayer>("blood")->IsPlaying("BloodPulse"), level2);
    if (level2) {
      b.Run(b.pc->legsFixTime);
      EXPECT_FALSE(b.pc->lockedMovement) << "the legs heal after legsFixTime";
      EXPECT_TRUE(b.pc->crouch);
      EXPECT_TRUE(b.Get<eng::ClipPlayer>("blood")->IsPlaying("BloodFade"));
    }
  }
}

TEST(PlayerFall, ALowDropIsNoHardFall) {
  Body b;
  // Set so that a hard landing would leave traces; without it the checks below would pass for a
  // fall from 12 units too.
  b.pc->Level_2 = true;
  b.pc->transform().SetPosition({0, 2.5f, 0});
  ASSERT_TRUE(b.RunUntil([&] { return b.pc->canBeCatchen; }, 5));
  b.Frames(2);
  EXPECT_EQ(b.Get<KillCounter>("killer")->kills, 0);
  EXPECT_FALSE(b.pc->lockedMovement);
}

// Locking and dropping go together, in steps 1, 3 and 5. The clip name passed in shows on the
// camera for steps 3 and 5; step 2 plays its own, Hit or JillKill by Level_2, although it is
// handed another.
TEST(PlayerCatch, EachStepLocksDropsPlaysAndAsksTheController) {
  struct Case {
    int state;
    bool level2;
    bool locks, drops;
    const char* clip;     // camera clip, or null
    double fadeAfter;     // seconds until the fade-to-black clip, or < 0 for none
    const char* blood;    // blood clip, or null
  } cases[] = {
      {1, false, true, true, nullptr, -1, nullptr},
      {2, false, false, false, "Hit", 3.0, nullptr},
      {2, true, false, false, "JillKill", 3.0, nullptr},
      {3, false, true, true, "BedGrab", 4.0, nullptr},
      {4, false, false, false, nullptr, -1, "BloodFade"},
      {5, false, true, true, "Spider", 0.0, nullptr},
      {6, false, false, false, nullptr, -1, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("state " + std::to_string(k.state) + (k.level2 ? " Level_2" : ""));
    Body b;
    b.pc->Level_2 = k.level2;
    auto* inv = b.Get<Inventory>("player");
    inv->AddItem(3, b.Obj("key"));
    b.Press("Crouch");
    const char* camHit = k.state == 3 ? "BedGrab" : "Spider";
    b.pc->CatchPlayer(k.state, camHit);
    EXPECT_EQ(b.pc->locked, k.locks);
    EXPECT_EQ(inv->CurrentItemID == -1, k.drops);
    if (k.locks) {
      EXPECT_FALSE(b.pc->crouch) << "every locking step stands the player up";
    }
    if (k.state == 1) {
      EXPECT_FLOAT_EQ(b.pc->mover()->height, b.pc->normalHeight);
      EXPECT_EQ(b.pc->cameraTransform->localPosition(), eng::Vec3(0, 0.6f, 0));
    }
    if (k.clip) {
      EXPECT_TRUE(b.camClips->IsPlaying(k.clip));
    }
    if (k.blood) {
      EXPECT_TRUE(b.Get<eng::ClipPlayer>("blood")->IsPlaying(k.blood));
    }
    auto* fade = b.Get<eng::ClipPlayer>("fade");
    double t0 = b.now();
    // The clip is asked for before a frame runs: step 5 fades at once, and RunUntil() alone would
    // report it 1/64 s late. Rows with -1 must not fade within 6 s.
    bool faded = fade->IsPlaying("FadeIn") || b.RunUntil([&] { return fade->IsPlaying("FadeIn"); }, 6);
    EXPECT_EQ(faded, k.fadeAfter >= 0);
    if (faded) {
      EXPECT_NEAR(b.now() - t0, k.fadeAfter, 1e-9);
    }
  }
}

// KillPlayerLevel2() starts the recovery that would free the movement after legsFixTime. Step 1
// stops it, so movement is still locked a second past that time.
TEST(PlayerCatch, StepOneCancelsALegRecovery) {
  Body b;
  b.pc->Level_2 = true;
  b.pc->KillPlayerLevel2();
  EXPECT_TRUE(b.pc->lockedMovement);
  b.pc->CatchPlayer(1, "");
  b.Run(b.pc->legsFixTime + 1);
  EXPECT_TRUE(b.pc->lockedMovement) << "the recovery routine was stopped";
}

// Being locked blocks Unhide but does not end the hiding: once the lock is taken off, the same
// button works and also frees the movement.
TEST(PlayerButtons, UnhideNeedsAnUnlockedPlayer) {
  Body b;
  b.Get<HidePlace>("bed")->Interact();
  b.pc->locked = true;
  b.Press("Unhide");
  EXPECT_TRUE(b.pc->hidePlace);
  b.pc->locked = false;
  b.Press("Crouch");
  b.Press("Drop");
  EXPECT_TRUE(b.pc->crouch) << "crouch is ignored while hidden";
  b.Press("Unhide");
  EXPECT_FALSE(b.pc->hidePlace);
  EXPECT_FALSE(b.pc->lockedMovement);
}

// Index 2 sets the silence, and index 1 picks grass without lifting it. Index 7 leaves the grass
// choice as it was.
TEST(PlayerFootsteps, SilenceLastsWhateverSurfaceComesNext) {
  Body b;
  b.pc->ChangeFootSteps(2);
  EXPECT_TRUE(b.pc->_stop_footsteps);
  b.pc->ChangeFootSteps(1);
  EXPECT_TRUE(b.pc->_grass);
  EXPECT_FALSE(b.pc->_concrete);
  EXPECT_TRUE(b.pc->_stop_footsteps);
  b.pc->ChangeFootSteps(7);
  EXPECT_TRUE(b.pc->_grass);
}

// The clip's speed is a quarter of the walking speed, so a change to one carries over to the
// other. Half a second must carry the body more than 1.5 units along +Z.
TEST(PlayerWalk, TheJoystickAxesMoveTheBodyAndPlayTheWalkClip) {
  Body b;
  b.pc->transform().SetPosition({-20, 1, 0});  // a free lane
  b.Frames(1);
  eng::Vec3 start = b.pc->transform().position();
  b.engine().input().SetAxis("Vertical", 1);
  b.Run(0.5);
  EXPECT_TRUE(b.pc->playerMoving);
  EXPECT_TRUE(b.camClips->IsPlaying("Walk"));
  EXPECT_FLOAT_EQ(b.camClips->Speed("Walk"), b.pc->walkSpeed * 0.25f);
  EXPECT_GT(b.pc->transform().position().z - start.z, 1.5f);
  b.engine().input().SetAxis("Vertical", 0);
  b.Run(0.2);
  EXPECT_FALSE(b.pc->playerMoving);
  EXPECT_TRUE(b.camClips->IsPlaying("Idle"));
}

}  // namespace
