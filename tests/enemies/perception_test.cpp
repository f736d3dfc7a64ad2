// The stalker's patrol, sight, close sensing, scream, chase, following and
// the search of the last seen point.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "level_fixture.h"

using stalker_test::StalkerLevel;
using eng::Vec3;

TEST(StalkerPatrol, WalksBetweenWaypointsAndNeverChoosesTheFirst) {
  // A waypoint counts as reached where the agent stops below it, however high
  // above the floor (up to the agent's height) it was placed.
  for (float height : {0.1f /* as the fixture has them */, 0.0f, 1.0f, 2.0f}) {
    SCOPED_TRACE(testing::Message() << "waypoints " << height << " above the floor");
    StalkerLevel l;
    ASSERT_TRUE(l.loaded);
    for (auto& wp : l.e->wayPoints) {
      Vec3 p = wp->position();
      wp->SetPosition({p.x, height, p.z});
    }
    std::set<int> chosen;
    int arrivals = 0;
    bool standing = false;
    for (int i = 0; i < static_cast<int>(60 / stalker_test::kDt); ++i) {
      l.Frames(1);
      chosen.insert(l.e->wayPointIndex());
      bool still = l.Param("Magnitude") == 0.0f;
      if (still && !standing) ++arrivals;
      standing = still;
    }
    chosen.erase(-1);
    EXPECT_EQ(chosen, (std::set<int>{1, 2}));
    EXPECT_GE(arrivals, 4);
    EXPECT_FALSE(l.e->seePlayer);
    EXPECT_EQ(l.Screams(), 0);
    EXPECT_FLOAT_EQ(l.e->walkSpeed, 1.5f);  // the normal walking speed
  }
}

TEST(StalkerPatrol, StandingAtAWaypointRunsOneWaitThatEndsAfterPatrolTime) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  ASSERT_TRUE(l.Settle());
  ASSERT_TRUE(l.RunUntil([&] { return l.Param("Magnitude") == 0.0f; }, 30));
  double arrived = l.Now();
  int wp = l.e->wayPointIndex();
  size_t most = 0;
  while (l.e->wayPointIndex() == wp && l.Now() - arrived < 5) {
    l.Frames(1);
    most = std::max(most, l.engine.scene()->scheduler().CountOwnedBy(l.e));
  }
  EXPECT_EQ(most, 1u) << "no routine started per frame while standing";
  EXPECT_NEAR(l.Now() - arrived, 1.5, 2 * stalker_test::kDt);  // patrolTime, then the next draw
}

TEST(StalkerSight, TheViewWindowIncludesBothBounds) {
  struct Case {
    const char* name;
    float lowDelta, highDelta;  // added to the measured angle
    bool sees;
  };
  const Case cases[] = {{"exactly the lower bound", 0, 20, true},
                        {"exactly the upper bound", -20, 0, true},
                        {"just below the window", 0.05f, 20, false},
                        {"just above the window", -20, -0.05f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StalkerLevel l;
    ASSERT_TRUE(l.loaded);
    l.PlaceStalker({10, 0, 10}, 180);
    l.PlacePlayer({13, 1, 4});
    l.pc->lockedMovement = true;
    l.Frames(1);
    Vec3 head = l.e->head->position();
    float a = Vec3::Angle(l.pc->transform().position() - head, l.e->head->forward());
    l.e->enemyFOV = {a + c.lowDelta, a + c.highDelta};
    l.Frames(1);
    EXPECT_EQ(l.e->seePlayer, c.sees) << "angle " << a;
  }
}

TEST(StalkerSight, AWallOrTheSeeDistanceHidesThePlayer) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  l.PlaceStalker({0, 0, 6}, 180);
  l.PlacePlayer({0, 1, -4});  // behind the wall, straight ahead
  l.Seconds(1);
  EXPECT_FALSE(l.e->seePlayer);
  l.PlaceStalker({10, 0, 6}, 180);
  l.PlacePlayer({10, 1, -10});  // in the open, 16 away, straight ahead
  l.Frames(2);
  EXPECT_TRUE(l.e->seePlayer);
  l.e->seeDistance = 10;
  l.Frames(2);
  EXPECT_FALSE(l.e->seePlayer);
}

TEST(StalkerSensing, OnlyAMovingPlayerWithinCloseDistanceIsSensed) {
  struct Case {
    const char* name;
    bool moving;
    float extra;  // added to closeDistance after measuring
    bool sensed;
  };
  const Case cases[] = {{"moving, exactly at closeDistance", true, 0, true},
                        {"moving, just outside", true, -0.01f, false},
                        {"standing still, inside", false, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StalkerLevel l;
    ASSERT_TRUE(l.loaded);
    // Behind the stalker: never in its view window.
    ASSERT_TRUE(l.Settle());
    l.PlaceStalker({10, 0, 10}, 0);
    l.PlacePlayer({10, 1, 7.1f}, 0);
    l.pc->lockedMovement = true;  // holds playerMoving as set below
    l.pc->playerMoving = c.moving;
    float walk = l.e->walkSpeed;
    l.e->closeDistance = 0;
    l.Freeze();
    ASSERT_EQ(l.e->lastSeenPoint(), Vec3::Zero());
    l.e->closeDistance = Vec3::Distance(l.e->transform().position(), l.pc->transform().position()) + c.extra;
    l.Frames(1);
    EXPECT_FALSE(l.e->seePlayer);
    EXPECT_EQ(l.e->lastSeenPoint() != Vec3::Zero(), c.sensed);
    l.e->walkSpeed = walk;
    if (c.sensed) {
      // It walks there: no scream, no run.
      l.Frames(2);
      EXPECT_EQ(l.e->mode(), "search");
      EXPECT_FLOAT_EQ(l.Param("Magnitude"), 1.0f);
      EXPECT_EQ(l.Screams(), 0);
      EXPECT_FLOAT_EQ(l.Param("Chasing"), 0.0f);
      EXPECT_LT(Vec3::Distance(l.e->navAgent()->destination(), l.e->lastSeenPoint()), 0.01f);
      // And stands there: a wait at the sensed point, though its waypoint is still chosen.
      ASSERT_TRUE(l.RunUntil([&] { return l.e->searchStateValue() == 1; }, 10));
      EXPECT_NE(l.e->wayPointIndex(), -1);
      EXPECT_EQ(l.e->mode(), "wait");
      EXPECT_EQ(l.Count({"\"ev\":\"enemy\"", "\"mode\":\"wait\""}), 1);
    }
  }
}

TEST(StalkerSight, ScreamsOnceAndStandsTwoSecondsThenChasesAtTheChaseSpeed) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  l.InView();
  l.Frames(1);
  ASSERT_TRUE(l.e->seePlayer);
  double sawAt = l.Now();
  EXPECT_EQ(l.Screams(), 1);
  EXPECT_TRUE(l.e->agonizing);
  EXPECT_EQ(l.anim->currentStateName(), "agony");
  Vec3 at = l.e->transform().position();
  l.Seconds(1.9);
  EXPECT_FLOAT_EQ(l.e->walkSpeed, 0.0f);
  EXPECT_FLOAT_EQ(l.Param("Speed"), 0.0f);  // the walk and run play at the agent's speed
  EXPECT_LT(Vec3::Distance(l.e->transform().position(), at), 0.05f) << "stands while it screams";
  ASSERT_TRUE(l.RunUntil([&] { return !l.e->agonizing; }, 1));
  EXPECT_NEAR(l.Now() - sawAt, 2.0, stalker_test::kDt + 1e-9);
  l.Frames(1);
  EXPECT_FLOAT_EQ(l.e->walkSpeed, 3.0f);  // normal chase speed
  EXPECT_FLOAT_EQ(l.Param("Chasing"), 1.0f);
  EXPECT_FLOAT_EQ(l.Param("Speed"), 3.0f);
  l.Seconds(1);
  EXPECT_GT(Vec3::Distance(l.e->transform().position(), at), 1.5f);
  EXPECT_EQ(l.Screams(), 1);
  // Lost for a moment and seen again in the same search cycle: no second scream.
  Vec3 back = l.pc->transform().position();
  l.PlacePlayer({0, 1, -3});
  l.Seconds(0.5);
  EXPECT_FALSE(l.e->seePlayer);
  l.PlacePlayer(back);
  ASSERT_TRUE(l.RunUntil([&] { return l.e->seePlayer; }, 1));
  l.Seconds(0.5);
  EXPECT_EQ(l.Screams(), 1);
  EXPECT_FALSE(l.e->agonizing);
}

TEST(StalkerChase, FollowsForLostTimeThenSearchesTheLastPointWaitsAndPatrols) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  l.InView();
  l.Seconds(2.5);  // scream over, chasing
  ASSERT_TRUE(l.e->seePlayer);
  // Out of sight behind the wall.
  Vec3 hide{0, 1, -3};
  l.PlacePlayer(hide);
  l.Frames(1);
  double lostAt = l.Now();
  EXPECT_FALSE(l.e->seePlayer);
  EXPECT_EQ(l.e->mode(), "follow");
  // While following it steers to the player's true position.
  l.Seconds(1);
  EXPECT_LT(Vec3::Distance(l.e->navAgent()->destination(), hide), 0.01f);
  Vec3 moved{-3, 1, -6};
  l.PlacePlayer(moved);
  ASSERT_TRUE(l.RunUntil([&] { return !l.e->chasing(); }, 2));
  EXPECT_NEAR(l.Now() - lostAt, 2.0, stalker_test::kDt + 1e-9);
  // The last seen point is where the player was when the time ran out.
  EXPECT_LT(Vec3::Distance(l.e->lastSeenPoint(), l.Mesh(moved)), 0.05f);
  EXPECT_EQ(l.e->mode(), "search");
  l.PlacePlayer({-30, 1, -30});  // far away and out of sight
  ASSERT_TRUE(l.RunUntil([&] { return l.e->searchStateValue() == 1; }, 20));
  EXPECT_TRUE(l.anim->GetBool("Patrol"));
  EXPECT_EQ(l.e->lastSeenPoint(), Vec3::Zero());
  double arrived = l.Now();
  ASSERT_TRUE(l.RunUntil([&] { return l.e->wayPointIndex() != -1; }, 3));
  EXPECT_NEAR(l.Now() - arrived, 1.5, 2 * stalker_test::kDt);  // patrolTime, then a new waypoint
  EXPECT_EQ(l.e->mode(), "patrol");
}

// Following after sight was lost ends lostTime after the loss, even when a
// search in between (a lure, close sensing) ends with a new waypoint, whose
// choice stops every wait of the stalker: else it followed the player for
// good, beside him, never seeing nor catching him.
TEST(StalkerChase, TheFollowingEndsAtLostTimeThoughTheWaitsAreStoppedMeanwhile) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  l.e->lostTime = 5;  // longer than the stand at a searched point (1.5 s)
  l.InView();
  l.Seconds(2.5);
  ASSERT_TRUE(l.e->seePlayer);
  l.PlacePlayer({0, 1, -3});  // behind the wall
  l.Frames(1);
  double lostAt = l.Now();
  ASSERT_EQ(l.e->mode(), "follow");
  // A lure where it stands: it stands there patrolTime, then picks a waypoint.
  l.e->CallEnemy(l.e->transform().position());
  ASSERT_TRUE(l.RunUntil([&] { return l.e->wayPointIndex() != -1; }, 3));
  EXPECT_TRUE(l.e->chasing()) << "still within lostTime";
  ASSERT_TRUE(l.RunUntil([&] { return !l.e->chasing(); }, 5));
  EXPECT_NEAR(l.Now() - lostAt, 5.0, 2 * stalker_test::kDt);
  EXPECT_NE(l.e->mode(), "follow");
}

TEST(StalkerContent, PlacesItCanNeverReachAreConfigurationErrors) {
  stalker_test::Level l;
  EXPECT_FALSE(l.Load("far_points.json"));
  struct Case {
    const char* object;
    const char* field;
    const char* says;
  };
  const Case cases[] = {{"stalker", "wayPoints[2]", "higher than the agent's height"},
                        {"stalker", "wayPoints[3]", "no navigation mesh"},
                        {"bed", "enemyPosition", "higher than the agent's height"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::string names = std::string("object \\\"") + c.object + "\\\", field \\\"" + c.field + "\\\"";
    EXPECT_EQ(l.Count({"far_points.json", names, c.says}), 1);
  }
  EXPECT_EQ(l.engine.log().configErrors(), 3) << "wayPoints[1] and the chest's point are fine";
}

// Seen, it screams and runs: its pose is the run's the whole time, never the
// walk's for a moment in between (each frame of the sighting wrote the walk's
// "Magnitude" 1 and "Chasing" 0, then the run's again).
TEST(StalkerSight, TheRunsPoseHoldsThroughTheScreamAndTheChase) {
  StalkerLevel l;
  ASSERT_TRUE(l.loaded);
  l.InView();
  l.Frames(1);
  ASSERT_TRUE(l.e->seePlayer);
  l.ClearTrace();
  l.Seconds(3);  // the scream, then the chase
  ASSERT_TRUE(l.e->seePlayer) << "it still sees the player";
  EXPECT_EQ(l.Count({"\"ev\":\"anim\"", "\"param\":\"Magnitude\""}), 0);
  EXPECT_EQ(l.Count({"\"ev\":\"anim\"", "\"param\":\"Chasing\""}), 0);
  EXPECT_FLOAT_EQ(l.Param("Magnitude"), 0.0f);
  EXPECT_FLOAT_EQ(l.Param("Chasing"), 1.0f);
}
