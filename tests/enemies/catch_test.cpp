// Catches in the open and out of hiding places, the death sequence that
// follows, the respawn, and ghost mode.
#include <gtest/gtest.h>

#include "enemies/ik_control.h"
#include "flow/game_controll.h"
#include "level_fixture.h"
#include "player/player_controller.h"
#include "world/doors/hide_place.h"

using stalker_test::kDt;
using stalker_test::StalkerLevel;
using eng::Quat;
using eng::Vec3;

namespace {

// The stalker standing at (10, 0, 10) facing -Z; the player in front of it.
void FaceToFace(StalkerLevel& l, Vec3 player, float playerYaw = 0) {
  // catchDistance is zeroed before Freeze, so no catch can start during the setup. The caller then
  // sets its own reach, and that assignment decides which frame the catch begins in.
  l.PlaceStalker({10, 0, 10}, 180);
  l.PlacePlayer(player, playerYaw);
  l.e->catchDistance = 0;
  l.Freeze();
}

// Compares the camera's whole rotation with the one that looks straight at the stalker's head, in
// degrees. The result is 0 when the view is centred on the head, and about 180 when the player
// faces directly away.
float CameraOffHead(StalkerLevel& l) {
  eng::Transform* cam = l.pc->cameraTransform.get();
  return Quat::Angle(cam->rotation(), Quat::LookRotation(l.e->head->position() - cam->position()));
}

// Counts trace entries holding both fragments. The count runs from the start of the level and is
// not reset, so a second blow reads as 2.
int HitTriggers(const StalkerLevel& l) { return l.Count({"\"object\":\"stalker\"", "\"trigger\":\"HitPlayer\""}); }

}  // namespace

// The reach includes its own boundary, and height can veto a catch. In the airborne case the
// player is about 4 up and 4 ahead, roughly 5.7 away. The reach is set 10 longer than that, so
// only being off the ground can explain the missing catch.
TEST(StalkerCatch, InTheOpenAtExactlyCatchDistanceAndNeverAirborne) {
  struct Case {
    const char* name;
    Vec3 player;
    float extra;  // added to the measured distance
    bool caught;
  };
  const Case cases[] = {{"exactly at catchDistance", {10, 1, 8.8f}, 0, true},
                        {"just beyond", {10, 1, 8.8f}, -0.01f, false},
                        {"airborne within reach", {10, 4, 6}, 10, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StalkerLevel l;
    ASSERT_TRUE(l.loaded);
    FaceToFace(l, c.player);
    ASSERT_TRUE(l.e->seePlayer);
    // Measured from the live transforms, not worked out from the placed coordinates. The first
    // case needs a distance exactly equal to the reach, and a rounding difference would turn it
    // into one of the other cases.
    l.e->catchDistance = Vec3::Distance(l.e->transform().position(), l.pc->transform().position()) + c.extra;
    l.Frames(1);
    EXPECT_EQ(l.e->catchState() != 0, c.caught);
    EXPECT_EQ(l.pc->locked, c.caught);
    EXPECT_EQ(l.Count("catch.wav") > 0, c.caught);
  }
}

// In catchState, 1 is the turn towards the stalker and 2 follows the strike. The player starts
// facing away, so at 90 degrees per second the turn of about 180 degrees takes around two seconds.
// The lower bound of 30 frames catches a turn that snaps round at once, and the limit of 1000
// stops a turn that never ends from hanging the test.
TEST(StalkerCatch, TheTurnEndsWithinFourDegreesAndStrikesOnce) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  FaceToFace(l, {10, 1, 8.8f}, 180);  // the player looks away
  l.e->playerLookSpeed = 90;
  l.e->catchDistance = 2;
  l.Frames(1);
  ASSERT_EQ(l.e->catchState(), 1);
  EXPECT_FALSE(l.e->navAgent()->enabled());
  int frames = 1;
  while (l.e->catchState() == 1 && frames < 1000) {
    // Checked before each frame while the turn is still on. A turn that stays in state 1 with the
    // camera already within 3 degrees of the head has missed its four-degree finish.
    EXPECT_GT(CameraOffHead(l), 3.0f) << "still turning while far from the head";
    l.Frames(1);
    ++frames;
  }
  ASSERT_EQ(l.e->catchState(), 2);
  EXPECT_GT(frames, 30);
  EXPECT_LT(CameraOffHead(l), 0.01f);
  // Height is dropped from the direction because the stalker turns level. The player's origin is
  // about 1 higher, which would otherwise add a tilt to the angle.
  Vec3 toPlayer = l.pc->transform().position() - l.e->transform().position();
  EXPECT_LT(Vec3::Angle(l.e->transform().forward(), {toPlayer.x, 0, toPlayer.z}), 0.01f);
  EXPECT_EQ(HitTriggers(l), 1);
  EXPECT_EQ(l.anim->GetInteger("HitID"), 0);
  EXPECT_EQ(l.Count({"\"ev\":\"clip\"", "\"object\":\"cam\"", "\"clip\":\"Hit\""}), 1);
}

// With this speed one frame's step is larger than any possible angle. The catch, the whole turn
// and the strike must therefore all fit in a single frame, and state 1 is not seen from outside.
TEST(StalkerCatch, AVeryFastTurnStrikesInTheFrameOfTheCatch) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  l.e->playerLookSpeed = 1e6f;
  FaceToFace(l, {10, 1, 8.8f});
  // Turned aside after the setup, so the camera is still well off the head when the catch begins
  // and there is a real turn to complete.
  l.pc->cameraTransform->SetLocalRotation(Quat::Euler(40, 30, 0));  // looking down and aside
  l.e->catchDistance = 2;
  l.Frames(1);
  EXPECT_EQ(l.e->catchState(), 2);
}

// EnemyJill adds a blow when the turn begins and keeps the usual one at its end. The running count
// therefore goes from 1 to 2, where an ordinary stalker has 1 after the whole turn.
TEST(StalkerCatch, EnemyJillStrikesAtTheStartAndTheEndOfTheTurn) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  l.e->EnemyJill = true;
  FaceToFace(l, {10, 1, 8.8f}, 180);
  l.e->playerLookSpeed = 90;
  l.e->catchDistance = 2;
  l.Frames(1);
  EXPECT_EQ(HitTriggers(l), 1);
  ASSERT_TRUE(l.RunUntil([&] { return l.e->catchState() == 2; }, 5));
  EXPECT_EQ(HitTriggers(l), 2);
}

// Follows one catch through its stages in order: strike, hit sound with blood, fade, life lost,
// respawn. Each RunUntil starts where the last one stopped, so a stage has to come after the
// previous wait and within its own limit.
TEST(StalkerCatch, ACatchCostsALifeAndRespawnsBoth) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  auto* gc = l.Get<GameControll>("gc");
  FaceToFace(l, {10, 1, 8.8f});
  l.e->catchDistance = 2;
  l.Frames(1);
  ASSERT_TRUE(l.RunUntil([&] { return l.e->catchState() == 2; }, 5));
  double struck = l.Now();
  // The blow's own event strikes: the hit sound and the blood overlay.
  ASSERT_TRUE(l.RunUntil([&] { return l.Count("hit.wav") > 0; }, 2));
  EXPECT_GT(l.Count({"\"object\":\"blood\"", "BloodFade"}), 0);
  ASSERT_TRUE(l.RunUntil([&] { return l.Count({"\"object\":\"fade\"", "\"clip\":\"FadeIn\""}) > 0; }, 5));
  // The fade comes 3 s after the strike in the open. Both moments are seen only at frame ends,
  // hence the tolerance of two frames.
  EXPECT_NEAR(l.Now() - struck, 3.0, 2 * kDt);
  ASSERT_TRUE(l.RunUntil([&] { return gc->lifeCount == 2; }, 3));
  // The player's lock is released at the end of the respawn, so it marks the moment when both
  // positions can be checked.
  ASSERT_TRUE(l.RunUntil([&] { return !l.pc->locked; }, 4));
  EXPECT_LT(Vec3::Distance(l.pc->transform().position(), l.Obj("spawn")->transform().position()), 0.1f);
  // The stalker stands on the navigation mesh, so its spawn marker is projected onto the mesh
  // before comparing.
  EXPECT_LT(Vec3::Distance(l.e->transform().position(), l.Mesh(l.Obj("enemySpawn")->transform().position())), 0.2f);
  EXPECT_EQ(l.e->catchState(), 0);
  EXPECT_TRUE(l.e->navAgent()->enabled());
  EXPECT_FALSE(l.e->seePlayer);
  EXPECT_TRUE(l.anim->GetBool("Patrol"));
  // Sight had not been lost: it patrols again at once.
  l.Frames(2);
  EXPECT_EQ(l.e->mode(), "patrol");
}

// Another killer (the entity, a trap) ends a life while the stalker is busy
// with its own patrol or search; whatever it was doing, the respawn puts it
// back on its patrol.
TEST(StalkerRespawn, AfterADeathToAnotherKillerItPatrolsAgainWhateverItWasDoing) {
  enum class Doing { kWalkingToAWaypoint, kFollowing, kStandingAtALuredPoint };
  struct Case {
    const char* name;
    Doing doing;
  };
  const Case cases[] = {{"walking to a waypoint", Doing::kWalkingToAWaypoint},
                        {"following the player out of sight", Doing::kFollowing},
                        {"standing at a lured point", Doing::kStandingAtALuredPoint}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StalkerLevel l;
    ASSERT_TRUE(l.loaded);
    auto* gc = l.Get<GameControll>("gc");
    l.PlacePlayer({-30, 1, -30});  // far away and out of sight
    ASSERT_TRUE(l.Settle());
    if (c.doing == Doing::kFollowing) {
      l.e->lostTime = 30;
      l.InView();
      l.Seconds(2.5);
      ASSERT_TRUE(l.e->seePlayer);
      l.PlacePlayer({0, 1, -3});  // behind the wall
      l.Frames(2);
      l.e->walkSpeed = 0;  // it stays out of sight of him until the respawn
      ASSERT_EQ(l.e->mode(), "follow");
    }
    if (c.doing == Doing::kStandingAtALuredPoint) {
      l.e->CallEnemy(l.e->transform().position());
      ASSERT_TRUE(l.RunUntil([&] { return l.e->searchStateValue() == 1; }, 3));
    }
    ASSERT_EQ(l.e->catchState(), 0);
    if (c.doing == Doing::kWalkingToAWaypoint) ASSERT_EQ(l.e->mode(), "patrol");
    // As the entity and the traps end a life.
    l.pc->CatchPlayer(kCatchKilled, std::string());
    gc->StartKillSequence(1.0f);
    ASSERT_TRUE(l.pc->locked);
    ASSERT_TRUE(l.RunUntil([&] { return !l.pc->locked; }, 8)) << "respawned";
    EXPECT_FALSE(l.e->chasing());
    EXPECT_FALSE(l.e->searching());
    Vec3 spawn = l.e->transform().position();
    l.Frames(2);
    EXPECT_EQ(l.e->mode(), "patrol");
    EXPECT_NE(l.e->wayPointIndex(), -1);
    l.Seconds(3);
    EXPECT_GT(Vec3::Distance(l.e->transform().position(), spawn), 1.0f) << "it walks off its spawn point";
  }
}

namespace {

// The stalker sees the player at (x, 1, -11) from 6 ahead, then the player
// gets into the hiding place in front of it.
HidePlace* HideWhileSeen(StalkerLevel& l, const char* place, float x) {
  // The two frames must run before Interact, because a place is remembered only if the stalker
  // sees the player at that moment. The memory is set inside the Interact call itself, with no
  // further frame. The checks are non-fatal because a function returning a value cannot use the
  // ASSERT forms.
  l.PlaceStalker({x, 0, -5}, 180);
  l.PlacePlayer({x, 1, -11});
  l.pc->lockedMovement = true;
  l.Frames(2);
  EXPECT_TRUE(l.e->seePlayer);
  auto* hp = l.Get<HidePlace>(place);
  hp->Interact();
  EXPECT_EQ(l.e->rememberedHidePlace(), hp);
  return hp;
}

}  // namespace

TEST(StalkerHidePlace, APlayerSeenGettingIntoABedIsPulledOut) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  HideWhileSeen(l, "bed", -8);
  ASSERT_TRUE(l.RunUntil([&] { return l.e->searchStateValue() == 2; }, 10));
  double waiting = l.Now();
  EXPECT_FALSE(l.e->navAgent()->enabled());
  EXPECT_TRUE(l.anim->GetBool("Patrol")) << "it stands and looks the place over";
  ASSERT_TRUE(l.RunUntil([&] { return l.e->catchState() == 4; }, 5));
  EXPECT_NEAR(l.Now() - waiting, 2.0, 2 * kDt);  // wayPointWaitTime
  double caught = l.Now();
  EXPECT_EQ(l.anim->GetInteger("HitID"), 2);  // the bed's own blow
  EXPECT_EQ(HitTriggers(l), 1);
  EXPECT_TRUE(l.Get<IKControl>("stalker")->ikActive);
  EXPECT_EQ(l.Count({"\"object\":\"cam\"", "\"clip\":\"BedGrab\""}), 1);
  l.Frames(1);  // the animator's look-at pass now turns head and body to the player
  EXPECT_FLOAT_EQ(l.anim->lookAtWeight(), 1.0f);
  EXPECT_FLOAT_EQ(l.anim->lookAtBodyWeight(), 1.0f);
  EXPECT_LT(Vec3::Distance(l.anim->lookAtPosition(), l.pc->transform().position()), 1e-3f);
  eng::Transform& spot = l.Obj("bedEnemy")->transform();
  EXPECT_LT(Vec3::Distance(l.e->transform().position(), l.Mesh(spot.position())), 1e-3f);
  EXPECT_LT(Quat::Angle(l.e->transform().rotation(), spot.rotation()), 0.01f);
  // The death sequence waits 4 s out of a hiding place.
  ASSERT_TRUE(l.RunUntil([&] { return l.Count({"\"object\":\"fade\"", "\"clip\":\"FadeIn\""}) > 0; }, 6));
  EXPECT_NEAR(l.Now() - caught, 4.0, 2 * kDt);
  // After the respawn the look-at is off, and although sight had been lost
  // before the catch (the search it began is still open) the stalker patrols
  // again: the respawn forgets that search.
  ASSERT_TRUE(l.RunUntil([&] { return !l.pc->locked; }, 6));
  EXPECT_FALSE(l.Get<IKControl>("stalker")->ikActive);
  EXPECT_FALSE(l.e->searching());
  EXPECT_EQ(l.e->rememberedHidePlace(), nullptr);
  l.Frames(1);
  EXPECT_FLOAT_EQ(l.anim->lookAtWeight(), 0.0f);
  Vec3 spawn = l.e->transform().position();
  l.Seconds(8);
  EXPECT_GT(Vec3::Distance(l.e->transform().position(), spawn), 1.0f);
  EXPECT_EQ(l.e->mode(), "patrol");
}

// Arrival must be judged against the floor below the point. With the point 1 above the floor, a
// stalker on the ground could not come within the 0.3 arrival distance of the point itself, and
// the search would never reach state 2.
TEST(StalkerHidePlace, ASearchPointAboveTheFloorIsReachedWhereItMeetsTheFloor) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  eng::Transform& spot = l.Obj("bedEnemy")->transform();
  spot.SetPosition({-8, 1.0f, -13.5f});
  HideWhileSeen(l, "bed", -8);
  ASSERT_TRUE(l.RunUntil([&] { return l.e->searchStateValue() == 2; }, 10));
  EXPECT_LT(Vec3::Distance(l.e->transform().position(), {-8, 0, -13.5f}), 0.3f + 1e-3f);
  // Pulling the player out, it stands on the floor below the point, not up at it.
  ASSERT_TRUE(l.RunUntil([&] { return l.e->catchState() == 4; }, 5));
  Vec3 at = l.e->transform().position();
  EXPECT_LT(Vec3::Distance(at, l.Mesh(spot.position())), 1e-3f);
  EXPECT_NEAR(at.x, -8, 1e-3f);
  EXPECT_NEAR(at.z, -13.5f, 1e-3f);
  EXPECT_LT(std::fabs(at.y), 0.1f);
}

// A chest has no blow of its own: the state goes to 1, as in the open, and HitID stays 0. The
// position is taken when the turn begins and compared after the strike, to show that the stalker
// is not moved to a spot as it is at a bed.
TEST(StalkerHidePlace, AChestPlaysItsLeaveClipAndTheOpenCatchFollows) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  HideWhileSeen(l, "chest", 8);
  ASSERT_TRUE(l.RunUntil([&] { return l.e->catchState() == 1; }, 15));
  EXPECT_TRUE(l.Get<eng::ClipPlayer>("chest")->IsPlaying("LidOpen"));
  EXPECT_TRUE(l.pc->locked);
  Vec3 at = l.e->transform().position();
  ASSERT_TRUE(l.RunUntil([&] { return l.e->catchState() == 2; }, 5));
  EXPECT_EQ(l.anim->GetInteger("HitID"), 0);
  EXPECT_LT(Vec3::Distance(l.e->transform().position(), at), 1e-3f) << "neither is moved";
  EXPECT_LT(CameraOffHead(l), 0.01f);
}

TEST(StalkerHidePlace, APlayerWhoHidUnseenIsNeverSearchedFor) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  l.Get<HidePlace>("bed")->Interact();
  EXPECT_EQ(l.e->rememberedHidePlace(), nullptr);
  // Lured right past the bed.
  l.e->CallEnemy(l.Obj("bedEnemy")->transform().position());
  // Checked after each frame, because a search or catch that began and ended within the 20 s would
  // not show in a check at the end.
  for (int i = 0; i < static_cast<int>(20 / kDt); ++i) {
    l.Frames(1);
    ASSERT_EQ(l.e->catchState(), 0);
    ASSERT_NE(l.e->searchStateValue(), 2);
  }
}

// What counts is where the player is when the 2 s wait runs out. Half a second is spent outside,
// so about 1.5 s of the wait remain when the player is back in.
TEST(StalkerHidePlace, LeavingAndComingBackBeforeTheWaitEndsIsStillCaught) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  auto* bed = HideWhileSeen(l, "bed", -8);
  ASSERT_TRUE(l.RunUntil([&] { return l.e->searchStateValue() == 2; }, 10));
  Vec3 inside = l.pc->transform().position();
  // Out of the bed and behind the stalker, out of its view and reach.
  l.pc->hidePlace.Reset();
  l.PlacePlayer({-8, 1, -8});
  l.Seconds(0.5);
  l.PlacePlayer(inside);
  // The reference is set directly instead of through Interact, so the stalker gets no second
  // chance to remember the place and must still hold it from the first time.
  l.pc->hidePlace.Reset(bed);
  ASSERT_TRUE(l.RunUntil([&] { return l.e->catchState() == 4; }, 3));
}

// Out of the place for good, whether during the wait in front of it or in the
// frame its check was due, the player is not caught there: the stalker looks
// about as at a searched point (patrolTime), then patrols. It had stood in
// front of the empty place until it saw the player again: for good, since
// the search begun when it lost sight before the player hid was still open.
TEST(StalkerHidePlace, LeavingForGoodEndsTheSearchWithoutACatch) {
  struct Case {
    const char* name;
    int leaveAtCatchState;  // the catch stage at which the player gets out: 0 while it waits, 3 its check
  };
  const Case cases[] = {{"during the wait", 0}, {"when the check is due", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StalkerLevel l;
    ASSERT_TRUE(l.loaded);
    HideWhileSeen(l, "bed", -8);
    ASSERT_TRUE(l.RunUntil([&] { return l.e->searchStateValue() == 2; }, 10));
    if (c.leaveAtCatchState != 0) ASSERT_TRUE(l.RunUntil([&] { return l.e->catchState() == c.leaveAtCatchState; }, 5));
    l.pc->hidePlace.Reset();
    l.PlacePlayer({-8, 1, -8});
    l.Frames(1);
    if (c.leaveAtCatchState == 0) l.Seconds(2.5);  // past the wait (wayPointWaitTime 2)
    EXPECT_EQ(l.e->catchState(), 0);
    EXPECT_EQ(l.e->rememberedHidePlace(), nullptr);
    EXPECT_TRUE(l.e->navAgent()->enabled());
    // Given up, it looks about where it stands.
    EXPECT_EQ(l.e->mode(), "wait");
    EXPECT_TRUE(l.anim->GetBool("Patrol"));
    const Vec3 at = l.e->transform().position();
    // Then the search is over and it walks its round again.
    ASSERT_TRUE(l.RunUntil([&] { return l.e->mode() == "patrol"; }, 1.5 + 0.1));
    l.Seconds(5);
    EXPECT_GT(Vec3::Distance(l.e->transform().position(), at), 1.0f);
    EXPECT_FALSE(l.e->searching());
  }
}

TEST(StalkerGhostMode, NeverSeesOrCatchesButIsStillLuredAndCanBeWalkedThrough) {
  StalkerLevel l(1, 1);
  ASSERT_TRUE(l.loaded);
  EXPECT_FLOAT_EQ(l.e->seeDistance, 0.0f);
  l.PlaceStalker({10, 0, 10}, 180);
  // Held still so that it stays in the player's path. The player starts at z 7 and must pass z 11,
  // which means going through the stalker at z 10.
  l.e->walkSpeed = 0;
  l.PlacePlayer({10, 1, 7}, 0);
  l.engine.input().SetAxis("Vertical", 1);  // straight through the stalker
  l.Seconds(2);
  EXPECT_GT(l.pc->transform().position().z, 11.0f);
  l.engine.input().SetAxis("Vertical", 0);
  EXPECT_FALSE(l.e->seePlayer);
  EXPECT_EQ(l.e->catchState(), 0);
  EXPECT_EQ(l.Screams(), 0);
  ASSERT_TRUE(l.Settle());
  Vec3 noise{20, 0, -20};
  l.e->CallEnemy(noise);
  ASSERT_TRUE(l.RunUntil([&] { return l.e->searchStateValue() == 1; }, 30));
  EXPECT_LT(Vec3::Distance(l.e->transform().position(), l.Mesh(noise)), 2.0f + 1e-3f);
}
