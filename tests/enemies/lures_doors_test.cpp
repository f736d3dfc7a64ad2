// Noise lures at each stage of the stalker's search, the origin as no point,
// and the doors it opens in its way.
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "world/doors/door.h"

using stalker_test::StalkerLevel;
using eng::Vec3;

TEST(StalkerLure, WhileSeeingOnlyScreamsIfItMayAndKeepsChasing) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  l.InView();
  l.Seconds(2.5);
  ASSERT_TRUE(l.e->seePlayer);
  ASSERT_EQ(l.Screams(), 1);
  l.e->CallEnemy({-20, 0, -20});
  EXPECT_EQ(l.Screams(), 1) << "already screamed in this search cycle";
  EXPECT_EQ(l.e->lastSeenPoint(), Vec3::Zero());
  l.Frames(1);
  EXPECT_LT(Vec3::Distance(l.e->navAgent()->destination(), l.pc->transform().position()), 0.01f);
  // A stalker that may still scream screams, and the chase goes on.
  l.e->can_warn = true;
  l.e->CallEnemy({-20, 0, -20});
  EXPECT_EQ(l.Screams(), 2);
  EXPECT_FLOAT_EQ(l.Param("Chasing"), 1.0f);
  EXPECT_EQ(l.e->lastSeenPoint(), Vec3::Zero());
}

TEST(StalkerLure, SendsItRunningToThePointWithTheChaseSpeedAfterTheScream) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  ASSERT_TRUE(l.Settle());
  l.PlaceStalker({10, 0, 14}, 0);  // away from the waypoint it walks to
  Vec3 noise{20, 0, 20};
  l.e->CallEnemy(noise);
  EXPECT_EQ(l.Screams(), 1);
  EXPECT_FLOAT_EQ(l.Param("Chasing"), 1.0f);
  EXPECT_LT(Vec3::Distance(l.e->lastSeenPoint(), l.Mesh(noise)), 0.05f);
  int wp = l.e->wayPointIndex();
  l.Seconds(2.1);
  EXPECT_FLOAT_EQ(l.e->walkSpeed, 3.0f);
  EXPECT_EQ(l.e->wayPointIndex(), wp) << "a lure leaves the waypoint alone";
  ASSERT_TRUE(l.RunUntil([&] { return l.e->searchStateValue() == 1; }, 20));
  EXPECT_LT(Vec3::Distance(l.e->transform().position(), l.Mesh(noise)), 2.0f + 1e-3f);
}

TEST(StalkerLure, AtASearchedPointTheRunningWaitCutsTheNewTripShort) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  ASSERT_TRUE(l.Settle());
  l.PlaceStalker({10, 0, 14}, 0);  // away from the waypoint it walks to
  Vec3 first{10, 0, 6};
  l.e->CallEnemy(first);
  ASSERT_TRUE(l.RunUntil([&] { return l.e->searchStateValue() == 1; }, 10));
  double arrived = l.Now();
  Vec3 far{20, 0, -20};
  l.e->CallEnemy(far);  // no scream left: the run starts at once
  EXPECT_EQ(l.e->searchStateValue(), 0);
  l.Seconds(0.5);
  EXPECT_EQ(l.e->mode(), "search");
  EXPECT_LT(Vec3::Distance(l.e->navAgent()->destination(), l.Mesh(far)), 0.05f);
  ASSERT_TRUE(l.RunUntil([&] { return l.e->lastSeenPoint() == Vec3::Zero(); }, 3));
  EXPECT_NEAR(l.Now() - arrived, 1.5, 2 * stalker_test::kDt);  // the wait that began at the first point
  l.Frames(2);
  EXPECT_EQ(l.e->mode(), "patrol");
  EXPECT_GT(Vec3::Distance(l.e->transform().position(), l.Mesh(far)), 10.0f);
}

TEST(StalkerLure, AtAWaypointThePointIsKeptAndVisitedAfterTheWait) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  ASSERT_TRUE(l.RunUntil([&] { return l.e->wayPointIndex() != -1 && l.Param("Magnitude") == 0.0f; }, 30));
  Vec3 noise{-12, 0, 4};
  l.e->CallEnemy(noise);
  ASSERT_TRUE(l.RunUntil([&] { return l.e->searchStateValue() == 1; }, 30));
  EXPECT_LT(Vec3::Distance(l.e->transform().position(), l.Mesh(noise)), 2.0f + 1e-3f);
}

TEST(StalkerLure, APointAsHighAboveTheFloorAsTheStalkerIsSearchedWhereItMeetsTheFloor) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  ASSERT_TRUE(l.Settle());
  l.PlaceStalker({10, 0, 14}, 0);
  // Farther above the mesh than either snap reaches: kept as it is.
  Vec3 noise{-12, l.e->navAgent()->height, 4};
  l.e->CallEnemy(noise);
  ASSERT_TRUE(l.RunUntil([&] { return l.e->searchStateValue() == 1; }, 30));
  EXPECT_LT(Vec3::Distance(l.e->transform().position(), {-12, 0, 4}), 2.0f + 1e-3f);
}

// "No point to search" is a state of its own: a lure at the world's origin is
// a point like any other (the origin once stood for "none" and was never searched).
TEST(StalkerLure, TheOriginIsAPointToSearchLikeAnyOther) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  ASSERT_TRUE(l.Settle());
  const Vec3 start = l.e->transform().position();
  l.e->CallEnemy(Vec3::Zero());  // no mesh within 1: stored as it is
  ASSERT_TRUE(l.e->pointToSearch().has_value());
  EXPECT_EQ(*l.e->pointToSearch(), Vec3::Zero());
  EXPECT_EQ(l.Screams(), 1);
  bool searched = false;
  float nearest = Vec3::Distance(start, Vec3::Zero());
  for (int i = 0; i < static_cast<int>(20 / stalker_test::kDt); ++i) {
    l.Frames(1);
    searched = searched || l.e->mode() == "search";
    nearest = std::min(nearest, Vec3::Distance(l.e->transform().position(), Vec3::Zero()));
  }
  EXPECT_TRUE(searched);
  EXPECT_LT(nearest, Vec3::Distance(start, Vec3::Zero()) - 2.0f) << "it walked toward the point";
}

TEST(StalkerLure, AScreamCutShortLeavesItFreeToChase) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  ASSERT_TRUE(l.Settle());
  l.e->CallEnemy({20, 0, 20});
  ASSERT_TRUE(l.e->agonizing);
  l.e->RestartEnemyStats();  // stops every routine, the scream's too
  EXPECT_FALSE(l.e->agonizing);
  l.InView();
  l.Seconds(2.5);
  EXPECT_FLOAT_EQ(l.e->walkSpeed, 3.0f);
}

// Switching the object off drops the scream's routine before it ends the
// scream: the difficulty's check does it on difficulty 0 (five seconds in),
// anything else may too. Back on, with or without a respawn while off, the
// stalker must chase again and not stand screaming for good.
TEST(StalkerScream, SwitchedOffMidScreamChasesAgainOnceBackOn) {
  struct Case {
    const char* name;
    int difficulty;
    bool respawnWhileOff;
    float chaseSpeed;  // difficulty 0 writes no speeds: the stalker's own
  };
  const Case cases[] = {
      {"off by the difficulty check", 0, false, 1.0f},
      {"off by the difficulty check, respawned while off", 0, true, 1.0f},
      {"off by hand on normal", 1, false, 3.0f},
      {"off by hand on normal, respawned while off", 1, true, 3.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StalkerLevel l(c.difficulty);
    ASSERT_TRUE(l.loaded);
    eng::GameObject& stalker = l.e->gameObject();
    // On difficulty 0 the controller leaves it off after the lives screen.
    stalker.SetActive(true);
    l.InView();
    l.Frames(1);
    ASSERT_TRUE(l.e->agonizing);
    if (c.difficulty == 0)
      ASSERT_TRUE(l.RunUntil([&] { return !stalker.activeSelf(); }, 2.5)) << "the check switches it off";
    else
      stalker.SetActive(false);
    ASSERT_TRUE(l.e->agonizing) << "switched off mid-scream";
    l.Seconds(3);  // far past the scream's end
    if (c.respawnWhileOff) l.e->RestartEnemyStats();
    l.ClearTrace();
    stalker.SetActive(true);
    l.Seconds(2.5);  // a respawned stalker screams anew first
    EXPECT_FALSE(l.e->agonizing);
    EXPECT_EQ(l.e->mode(), "chase");
    EXPECT_FLOAT_EQ(l.e->walkSpeed, c.chaseSpeed);
    EXPECT_EQ(l.Count({"\"ev\":\"enemy\"", "\"mode\":\"chase\""}), 1);
  }
}

namespace {

// Puts the stalker just in front of the door's side A, facing it.
void FaceDoor(StalkerLevel& l) {
  l.PlaceStalker({19.2f, 0, 0}, 90);
  l.e->walkSpeed = 0;
  l.PlacePlayer({-25, 1, -25});
}

}  // namespace

TEST(StalkerDoors, OpensAClosedDoorInItsWay) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  auto* door = l.Get<Door>("door");
  FaceDoor(l);
  l.Frames(1);
  EXPECT_EQ(door->state, 1);
  EXPECT_TRUE(l.Get<eng::ClipPlayer>("door")->IsPlaying("OpenA"));
  l.Seconds(2);
  EXPECT_EQ(door->state, 1) << "an open door is left open";
}

TEST(StalkerDoors, ABusyDoorIsTriedAgainUntilItOpens) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  auto* door = l.Get<Door>("door");
  auto* clips = l.Get<eng::ClipPlayer>("door");
  clips->Play("CloseA");  // still swinging shut
  FaceDoor(l);
  l.Seconds(0.5);
  EXPECT_EQ(door->state, 0);
  ASSERT_TRUE(l.RunUntil([&] { return door->state == 1; }, 1));
  EXPECT_TRUE(clips->IsPlaying("OpenA"));
}

TEST(StalkerDoors, ALockedDoorIsLeftAlone) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  auto* door = l.Get<Door>("door");
  door->locked = true;
  FaceDoor(l);
  l.Seconds(1);
  EXPECT_EQ(door->state, 0);
  EXPECT_FALSE(l.Get<eng::ClipPlayer>("door")->IsPlaying());
}
