// The level components that reach the stalker or the player: squeaky floors,
// warning regions, impact noises, the blackout, the elevator and footsteps.
#include <gtest/gtest.h>

#include "common/script_calls.h"

#include "tests/enemies/level_fixture.h"
#include "enemies/call_enemy_script.h"
#include "enemies/enemy_call.h"
#include "enemies/warn_player_script.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "world/staging/change_foot_steps_script.h"
#include "world/staging/collide_event.h"
#include "world/doors/door.h"
#include "world/staging/elevator_script.h"
#include "world/staging/turn_off_lights_script.h"

using stalker_test::kDt;
using stalker_test::StalkerLevel;
using eng::Vec3;

namespace {

// Covers the trace so far, so the numbers expected within one test are running totals.
int Creaks(const StalkerLevel& l) { return l.Count({"\"ev\":\"sound\"", "creak.wav"}); }

}  // namespace

TEST(SqueakyFloor, LuresOnceEverySixSecondsAndOnlyForThePlayer) {
  StalkerLevel l(2);
  ASSERT_TRUE(l.loaded);
  ASSERT_TRUE(l.Settle());
  auto* squeak = l.Get<CallEnemyScript>("squeak");
  Vec3 at = l.Obj("squeak")->transform().position();
  // The handler is called directly, so no physics is involved. The stalker stepping on its own
  // floor must neither creak nor lure.
  squeak->OnTriggerEnter(*l.Obj("stalker"));
  EXPECT_EQ(Creaks(l), 0);
  squeak->OnTriggerEnter(*l.Obj("player"));
  EXPECT_EQ(Creaks(l), 1);
  // The lure point is compared with the floor's position after l.Mesh, since that is the point the
  // stalker is sent to.
  EXPECT_LT(Vec3::Distance(l.e->lastSeenPoint(), l.Mesh(at)), 0.05f);
  l.e->CallEnemy({20, 0, 20});  // elsewhere, to see whether the next step lures again
  // Together with the 0.2 below this brackets the six seconds: the step at 5.9 is ignored, the one
  // at 6.1 creaks and lures again.
  l.Seconds(5.9);
  squeak->OnTriggerEnter(*l.Obj("player"));
  EXPECT_EQ(Creaks(l), 1);
  EXPECT_GT(Vec3::Distance(l.e->lastSeenPoint(), at), 5.0f) << "no lure during the cool-down";
  l.Seconds(0.2);
  squeak->OnTriggerEnter(*l.Obj("player"));
  EXPECT_EQ(Creaks(l), 2);
  EXPECT_LT(Vec3::Distance(l.e->lastSeenPoint(), l.Mesh(at)), 0.05f);
}

TEST(SqueakyFloor, ThePlayerWalkingOntoItCreaksOnceWhileStandingThere) {
  StalkerLevel l(2);
  ASSERT_TRUE(l.loaded);
  l.Seconds(2.1);  // past the difficulty check: the squeaky floors are on
  l.PlacePlayer({-20, 1, -23}, 0);
  // Here the player really walks onto the floor, so the trigger comes from physics and not from a
  // direct call.
  l.engine.input().SetAxis("Vertical", 1);
  l.Seconds(0.75);
  l.engine.input().SetAxis("Vertical", 0);
  // Longer than the six-second cool-down, so a floor that fired again for someone standing on it
  // would show a second creak.
  l.Seconds(8);
  EXPECT_EQ(Creaks(l), 1);
}

TEST(SqueakyFloor, SilentFloorsLureWithoutASound) {
  StalkerLevel l(2);
  ASSERT_TRUE(l.loaded);
  ASSERT_TRUE(l.Settle());
  auto* squeak = l.Get<CallEnemyScript>("squeak");
  squeak->Make_Sound = false;
  squeak->OnTriggerEnter(*l.Obj("player"));
  EXPECT_EQ(Creaks(l), 0);
  // The last seen point is zero until something lures the stalker, so any other value means the
  // lure worked without the sound.
  EXPECT_NE(l.e->lastSeenPoint(), Vec3::Zero());
}

TEST(WarningRegion, SoundsOnlyWhileTheStalkerIsInside) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  auto* sound = l.Get<eng::AudioSource>("warn");
  EXPECT_FLOAT_EQ(sound->volume, 0.0f);
  // The same spot the stalker is put on further down, so the silence here comes from who is inside
  // and not from where.
  l.PlacePlayer({6, 1, 14});  // the player is ignored
  l.PlaceStalker({-10, 0, 20}, 0);
  l.Freeze();
  EXPECT_FLOAT_EQ(sound->volume, 0.0f);
  l.PlaceStalker({6, 0, 14}, 0);
  // The volume is read after two frames, which give the region time to notice the move.
  l.Frames(2);
  EXPECT_FLOAT_EQ(sound->volume, 1.0f);
  l.PlaceStalker({-10, 0, 20}, 0);
  l.Frames(2);
  EXPECT_FLOAT_EQ(sound->volume, 0.0f);
}

TEST(ImpactNoise, AboveTwoUnitsASecondItSoundsAndLures) {
  struct Case {
    float speed;
    bool noise;
  };
  // Exactly 2.0 stays silent: the speed has to be above the limit. A new level for each case makes
  // the last seen point start at zero again.
  for (const Case& c : {Case{2.0f, false}, Case{2.1f, true}}) {
    SCOPED_TRACE(c.speed);
    StalkerLevel l;
    ASSERT_TRUE(l.loaded);
    ASSERT_TRUE(l.Settle());
    // Built by hand with only the other object and the speed, in place of a real impact.
    eng::Collision hit;
    hit.other = l.Obj("wall");
    hit.relativeSpeed = c.speed;
    l.Get<CollideEvent>("bottle")->OnCollisionEnter(hit);
    EXPECT_EQ(l.Count({"\"ev\":\"sound\"", "impact.wav"}), c.noise ? 1 : 0);
    EXPECT_EQ(l.e->lastSeenPoint() != Vec3::Zero(), c.noise);
  }
}

TEST(ImpactNoise, ABottleFallingOntoTheFloorLuresTheStalker) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  ASSERT_TRUE(l.Settle());
  // The bottle hangs in place while kinematic; switching that off lets gravity take it.
  l.Get<eng::RigidBody>("fallingBottle")->SetKinematic(false);
  ASSERT_TRUE(l.RunUntil([&] { return l.Count("impact.wav") > 0; }, 3));
  Vec3 at = l.Obj("fallingBottle")->transform().position();
  // The bottle's position is read after the impact and may have shifted since, so the tolerance is
  // wider than the 0.05 used for the fixed floor.
  EXPECT_LT(Vec3::Distance(l.e->lastSeenPoint(), l.Mesh(at)), 1.0f);
}

TEST(EnemyCall, MadeWhileTheStalkerIsOffNeverLures) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  l.Obj("stalker")->SetActive(false);
  eng::GameObject* o = l.engine.scene()->CreateObject("lateCall");
  auto* call = o->AddComponent<EnemyCall>();
  // The search for the stalker happens when the component is created, and a switched-off stalker
  // is not found.
  EXPECT_EQ(call->foundEnemy(), nullptr);
  l.Get<EnemyCall>("bottle")->CallEnemy();  // a switched-off stalker hears nothing
  EXPECT_EQ(l.e->lastSeenPoint(), Vec3::Zero());
  EXPECT_TRUE(l.e->can_warn);
  l.Obj("stalker")->SetActive(true);
  ASSERT_TRUE(l.Settle());
  // The stalker is back, but this call never searches again and keeps its null. The bottle's call,
  // made while the stalker was on, still holds its reference.
  call->CallEnemy();
  EXPECT_EQ(l.e->lastSeenPoint(), Vec3::Zero());
  EXPECT_EQ(l.Get<EnemyCall>("bottle")->foundEnemy(), l.e);
}

TEST(Blackout, SwitchesTheLampsAndUnlocksItsDoor) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  auto* door = l.Get<Door>("door2");
  door->locked = true;
  auto* blackout = l.Get<TurnOffLightsScript>("blackout");
  blackout->TurnOff();
  EXPECT_FALSE(l.Obj("lampA")->activeSelf());
  EXPECT_FALSE(l.Obj("lampB")->activeSelf());
  EXPECT_TRUE(l.Obj("presence")->activeSelf());
  EXPECT_EQ(l.Count({"\"object\":\"blackout\"", "blackout.wav", "\"volume\":1"}), 1);
  // Turning off the lamps does not touch the door; UnlockDoor is a separate step that has to be
  // called as well.
  EXPECT_TRUE(door->locked);
  blackout->UnlockDoor();
  EXPECT_FALSE(door->locked);
}

TEST(Elevator, LocksThePlayerForTheRideAndMovesItBehindTheBlackScreen) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  l.PlacePlayer({-20, 1, 5}, 90);
  l.Frames(1);
  // Taken before the ride, to show below that the player is moved without being turned.
  eng::Quat facing = l.pc->transform().rotation();
  // The interaction ray starts the ride by the name it dispatches to.
  ASSERT_TRUE(game::CallOperationOn(*l.Obj("elevator"), "ElevatorScript", "StartElevatorRoutine"));
  double start = l.Now();
  EXPECT_TRUE(l.pc->locked);
  EXPECT_EQ(l.Count("ding.wav"), 1);
  EXPECT_FALSE(l.Obj("blackPanel")->activeSelf());
  ASSERT_TRUE(l.RunUntil([&] { return l.Obj("blackPanel")->activeSelf(); }, 1));
  // The screen goes black 0.6 s into the ride and clears at 2.6 s, so it stays black for two
  // seconds. Both times allow two frames either way.
  EXPECT_NEAR(l.Now() - start, 0.6, 2 * kDt);
  EXPECT_EQ(l.Count("travel.wav"), 1);
  EXPECT_NEAR(l.pc->transform().position().x, -20, 0.01);
  // The player started at z = 5 and is at z = 0 while the panel is still up, so the jump is never
  // seen. x keeps its value of -20.
  EXPECT_NEAR(l.pc->transform().position().z, 0, 0.01);
  EXPECT_LT(eng::Quat::Angle(l.pc->transform().rotation(), facing), 0.01f);
  ASSERT_TRUE(l.RunUntil([&] { return !l.Obj("blackPanel")->activeSelf(); }, 3));
  EXPECT_NEAR(l.Now() - start, 2.6, 2 * kDt);
  // Control comes back together with the picture, not before.
  EXPECT_FALSE(l.pc->locked);
  EXPECT_EQ(l.Count("arrive.wav"), 1);
}

TEST(FootstepSurface, WithConcreteAndGrassSetGrassWins) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  auto* patch = l.Get<ChangeFootStepsScript>("grassPatch");
  // Only the player's footsteps depend on the surface, so the stalker crossing the patch changes
  // nothing.
  patch->OnTriggerEnter(*l.Obj("stalker"));
  EXPECT_FALSE(l.pc->_grass);
  patch->OnTriggerEnter(*l.Obj("player"));
  EXPECT_TRUE(l.pc->_grass);
  EXPECT_FALSE(l.pc->_concrete);
  // The patch reads its settings on each entry, so the same one can be changed here and entered
  // again to try the stop flag alone.
  patch->concrete = false;
  patch->grass = false;
  patch->stop = true;
  patch->OnTriggerEnter(*l.Obj("player"));
  EXPECT_TRUE(l.pc->_stop_footsteps);
}
