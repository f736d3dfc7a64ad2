// Getting into and out of beds and chests, their view windows and clips, and
// what the stalker is told.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/player/level_fixture.h"
#include "enemies/enemy.h"
#include "platform/animation.h"
#include "player/player_controller.h"
#include "world/doors/hide_place.h"
#include "world/doors/lock_doors_script.h"
#include "world/doors/door.h"

namespace {

// A level that has already started up: the constructor waits for the controller's `locked` flag to
// clear, then runs on for a while, so each test begins with a player who can be moved and can
// interact. Tests build one per case, so nothing from the bed carries over to the chest.
struct Hiding : Level {
  PlayerController* pc = nullptr;
  Hiding() {
    pc = Get<PlayerController>("player");
    Frames(1);
    RunUntil([&] { return !pc->locked; }, 5);
    Run(1.0);
  }
  // The lane is an x coordinate, and it alone picks the target: 18 puts the player in front of the
  // bed, 21 in front of the chest. Body and camera are both turned to identity, because an old
  // look direction would change what Interact hits. The frame in between runs the engine once with
  // the new pose before the key goes down.
  void Use(float lane) {
    pc->transform().SetPositionAndRotation({lane, 1, 0}, eng::Quat::Identity());
    pc->cameraTransform->SetLocalRotation(eng::Quat::Identity());
    Frames(1);
    Press("Interact");
  }
  float Yaw() { return eng::WrapAngle360(pc->transform().eulerAngles().y); }
};

TEST(HidePlaces, EnteringSetsTheInsidePoseAndTheViewWindows) {
  struct Case {
    float lane;
    const char *place, *inside;
    eng::Vec2 yawWindow, pitchWindow;
    const char* lidClip;
  } cases[] = {{18, "bed", "bedIn", {120, 240}, {-20, 30}, nullptr},
               {21, "chest", "chestIn", {60, 120}, {-10, 10}, "LidClose"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.place);
    Hiding h;
    h.Use(k.lane);
    EXPECT_EQ(h.pc->hidePlace.get(), h.Get<HidePlace>(k.place));
    EXPECT_TRUE(h.pc->lockedMovement);
    EXPECT_TRUE(h.pc->crouch);
    EXPECT_TRUE(h.pc->clampByY);
    // The yaw window depends on the place: the bed's 120 to 240 is centred on 180, the chest's 60
    // to 120 on 90.
    EXPECT_NEAR(h.pc->clampYaxis.x, k.yawWindow.x, 1e-3f);
    EXPECT_NEAR(h.pc->clampYaxis.y, k.yawWindow.y, 1e-3f);
    EXPECT_EQ(h.pc->clampXaxis, k.pitchWindow);
    EXPECT_TRUE(h.Obj("iconUnhide")->activeSelf());
    // Nothing runs between Use and this check, so the player has to be at the inside marker by the
    // time the key press is done.
    EXPECT_LT(eng::Vec3::Distance(h.pc->transform().position(), h.Obj(k.inside)->transform().position()), 1e-4f);
    EXPECT_FLOAT_EQ(h.pc->mover()->height, 1.0f);
    // The bed has no lid, so its case carries null and no clip player is looked up on it.
    if (k.lidClip) {
      EXPECT_TRUE(h.Get<eng::ClipPlayer>(k.place)->IsPlaying(k.lidClip));
    }

    // Walking is off inside.
    eng::Vec3 inside = h.pc->transform().position();
    h.engine().input().SetAxis("Vertical", 1);
    h.Run(0.5);
    h.engine().input().SetAxis("Vertical", 0);
    // Only x and z count as walking; a small change in height would not fail the test.
    eng::Vec3 moved = h.pc->transform().position() - inside;
    EXPECT_LT(std::hypot(moved.x, moved.z), 0.01f);
  }
}

TEST(HidePlaces, LeavingRestoresThePostureAndTheFullPitchWindow) {
  struct Case {
    float lane;
    const char *place, *outside;
    const char* lidClip;
  } cases[] = {{18, "bed", "bedOut", nullptr}, {21, "chest", "chestOut", "LidOpen"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.place);
    Hiding h;
    h.Use(k.lane);
    h.Run(1.0);
    h.Press("Unhide");
    EXPECT_FALSE(h.pc->hidePlace);
    EXPECT_FALSE(h.pc->lockedMovement);
    EXPECT_FALSE(h.pc->crouch);
    EXPECT_FALSE(h.pc->clampByY);
    EXPECT_EQ(h.pc->clampXaxis, eng::Vec2(-90, 90));
    EXPECT_FALSE(h.Obj("iconUnhide")->activeSelf());
    EXPECT_TRUE(h.Obj("iconStand")->activeSelf());
    eng::Vec3 out = h.Obj(k.outside)->transform().position();
    // Height is left out of the comparison; only the spot on the floor has to match the outside
    // marker.
    EXPECT_LT(std::abs(h.pc->transform().position().x - out.x), 1e-3f);
    EXPECT_LT(std::abs(h.pc->transform().position().z - out.z), 1e-3f);
    if (k.lidClip) {
      EXPECT_TRUE(h.Get<eng::ClipPlayer>(k.place)->IsPlaying(k.lidClip));
    }
  }
}

TEST(HidePlaces, TheStalkerRemembersTheHidingPlaceOnlyWhenItSawThePlayerGetIn) {
  for (bool seen : {false, true}) {
    Hiding h;
    auto* enemy = h.Get<Enemy>("enemy");
    // The flag is set before the player gets in, since what counts is whether the stalker was
    // seeing the player at that moment.
    enemy->seePlayer = seen;
    h.Use(18);
    EXPECT_EQ(enemy->rememberedHidePlace() != nullptr, seen);
    if (seen) {
      EXPECT_EQ(enemy->rememberedHidePlace(), h.Get<HidePlace>("bed"));
    }
  }
}

TEST(HidePlaces, HidingCancelsALegRecoverySoOnlyLeavingFreesTheLegs) {
  Hiding h;
  h.pc->KillPlayerLevel2();
  // Calls the bed directly, so the player's place and view don't matter here.
  h.Get<HidePlace>("bed")->Interact();
  // Waits one second past the recovery time. A recovery still running would have cleared
  // lockedMovement by now and let the player walk while in the bed.
  h.Run(h.pc->legsFixTime + 1);
  EXPECT_TRUE(h.pc->lockedMovement);
  h.Press("Unhide");
  EXPECT_FALSE(h.pc->lockedMovement);
}

TEST(LockDoors, LocksEveryListedDoor) {
  Hiding h;
  auto* script = h.Obj("gc")->AddComponent<LockDoorsScript>();
  // The null entry stands for an empty slot in the list, which LockDoors has to get past.
  script->Doors_To_Lock = {h.Get<Door>("door1"), h.Get<Door>("door2"), nullptr};
  // Unlocked first, so that the check below shows a real change.
  h.Get<Door>("door1")->locked = false;
  script->LockDoors();
  EXPECT_TRUE(h.Get<Door>("door1")->locked);
  EXPECT_TRUE(h.Get<Door>("door2")->locked);
}

}  // namespace
