/*
 * Checks what the chainsaw stalker takes from the difficulty, which waypoints it patrols, and what
 * it can see. The sight tests place the player relative to a stalker at the origin facing +Z, run
 * one frame and read whether a chase began. A sighting must pass the distance, the cone and two
 * rays, and cases that could leave a chase behind use a fresh rig. The last test loads a scene
 * with missing references and checks that they are reported while the script goes on running.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/enemies/chainsaw_rig.h"
#include "platform/navigation.h"
#include "platform/physics.h"

namespace {

using chainsaw_test::SeesPlayerAt;

// Only 1 and 2 change the speeds and give waypoints. Both 0 and 3 keep the scene's 1.5 and 4.0,
// but 0 also switches the stalker off.
TEST(ChainsawDifficulty, TheTableSetsSpeedsSprintAndWaypoints) {
  struct Case {
    int difficulty;
    bool active;
    float walk, sprint;
    int extra, waypoints;
  } cases[] = {
      {0, false, 1.5f, 4.0f, 0, 0},
      {1, true, 2.5f, 6.0f, 0, 4},
      {2, true, 3.5f, 7.0f, 2, 9},
      {3, true, 1.5f, 4.0f, 0, 0},  // not in the table: the scene's values
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.difficulty);
    ChainsawRig r(c.difficulty);
    EXPECT_EQ(r.engine.log().configErrors(), 0) << r.engine.log().lastLine();
    EXPECT_EQ(r.Obj("chainsaw").activeSelf(), c.active);
    EXPECT_FLOAT_EQ(r.cs().Walk_Speed, c.walk);
    EXPECT_FLOAT_EQ(r.cs().Sprint_Speed, c.sprint);
    EXPECT_EQ(r.cs().sprintExtraSeconds(), c.extra);
    EXPECT_EQ(r.cs().waypointsLength(), c.waypoints);
    EXPECT_FLOAT_EQ(r.Get<eng::NavAgent>("chainsaw").speed, c.walk);
  }
}

// Every frame the stalker is put on its destination, so it picks again.
TEST(ChainsawPatrol, NormalUsesTheFirstFourWaypointsAndHardTheFirstNine) {
  struct Case {
    int difficulty;
    int highest;
  } cases[] = {{1, 3}, {2, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.difficulty);
    ChainsawRig r(c.difficulty);
    // Kept far out of the way, since a chase would take over from the patrol picks.
    r.PutPlayer({44, 1, -44});
    std::set<int> seen;
    for (int n = 0; n < 300; ++n) {
      const eng::Vec3 d = r.cs().Destination;
      int found = -1;
      for (int i = 0; i < 10; ++i) {
        std::string id = "wp" + std::to_string(i);
        // The destination is a bare position, so the waypoint is found by comparing places. If
        // nothing matches, found stays -1 and the test stops.
        if (eng::Vec3::Distance(r.Obj(id.c_str()).transform().position(), d) < 1e-3f) found = i;
      }
      ASSERT_GE(found, 0);
      seen.insert(found);
      r.stalker().SetPosition(d);
      r.Frames(1);
    }
    EXPECT_FALSE(r.cs().Chasing);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), c.highest);
    EXPECT_EQ(static_cast<int>(seen.size()), c.highest + 1);
  }
}

// View_Angle 90: the player must lie within 45 degrees of the stalker's forward.
TEST(ChainsawSight, TheConeIsHalfTheViewAngleWithItsEdgeInside) {
  struct Case {
    float degrees;
    bool seen;
  } cases[] = {{0, true}, {30, true}, {45, true}, {45.5f, false}, {60, false}, {180, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    ChainsawRig r;
    const float a = c.degrees * eng::kDeg2Rad;
    EXPECT_EQ(SeesPlayerAt(r, 10 * std::sin(a), 10 * std::cos(a)), c.seen);
  }
}

// The miss comes first because both checks share one rig: a chase begun at 24 would still be on
// when the player was tried at 26.
TEST(ChainsawSight, OutOfReachIsNotSeen) {
  ChainsawRig r;
  EXPECT_FALSE(SeesPlayerAt(r, 0, 26));
  EXPECT_TRUE(SeesPlayerAt(r, 0, 24));
}

// The first ray needs any hit in the player's direction; the confirmation ray
// against Player_Mask decides.
TEST(ChainsawSight, TheConfirmationRayDecidesWhatBlocksTheView) {
  struct Case {
    const char* name;
    const char* obstacle;  // switched on, or nullptr
    bool playerOnIgnoreLayer;
    bool seen;
  } cases[] = {
      {"open ground", nullptr, false, true},
      {"a bush outside Player_Mask in front", "bush", false, true},
      {"a wall on Player_Mask in front", "wall", false, false},
      {"first ray passes the player and finds nothing", nullptr, true, false},
      {"first ray hits the wall behind the player", "backstop", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChainsawRig r;
    if (c.obstacle) r.Obj(c.obstacle).SetActive(true);
    if (c.playerOnIgnoreLayer) {
      r.Obj("player").SetLayer(eng::kUnseenLayer);
      // Adds the player's new layer to the mask while keeping the others. The confirmation ray can
      // then hit a player whom the first ray misses.
      r.cs().Player_Mask |= 1 << eng::kUnseenLayer;
      r.Get<eng::BoxCollider>("chainsaw").SetEnabled(false);  // its own volume shares that layer
    }
    EXPECT_EQ(SeesPlayerAt(r, 0, 12), c.seen);
  }
}

TEST(ChainsawSight, GhostModeNeverSeesAndHasNoKillVolume) {
  ChainsawRig r(1, /*ghost=*/1);
  EXPECT_FLOAT_EQ(r.cs().View_Radius, 0);
  EXPECT_FLOAT_EQ(r.cs().View_Angle, 0);
  EXPECT_FALSE(r.Get<eng::BoxCollider>("chainsaw").enabled());
  EXPECT_FALSE(SeesPlayerAt(r, 0, 5));
  // Armed by hand, so the switched-off kill volume is what stands between this overlap and a kill.
  r.cs().can_Kill_player = true;
  r.PutPlayer(r.stalker().position() + eng::Vec3(0, 1, 0));
  r.Seconds(1);
  EXPECT_FALSE(r.cs().killedPlayer());
  EXPECT_EQ(r.Count("\"clip\":\"CutHead\""), 0);
}

// The stalker is turned by 90 degrees. Without the flag an angle of 90 gives +X, whatever the
// stalker's own yaw. With it the yaw is added, and 90 + 90 = 180 gives -Z.
TEST(ChainsawSight, DirFromAngleAddsTheOwnYawOnlyWhenAsked) {
  ChainsawRig r;
  r.stalker().SetRotation(eng::Quat::Euler(0, 90, 0));
  struct Case {
    float angle;
    bool global;
    eng::Vec3 dir;
  } cases[] = {{0, false, {0, 0, 1}}, {90, false, {1, 0, 0}}, {0, true, {1, 0, 0}}, {90, true, {0, 0, -1}}};
  for (const Case& c : cases) {
    const eng::Vec3 d = r.cs().DirFromAngle(c.angle, c.global);
    EXPECT_NEAR(d.x, c.dir.x, 1e-4f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_NEAR(d.z, c.dir.z, 1e-4f);
  }
}

}  // namespace

namespace {

TEST(ChainsawContent, MissingReferencesAreReportedAndTheStalkerKeepsRunning) {
  PuzzleRig r;
  r.engine.prefs().SetInt("Dificuldade", 2);
  r.Load("chainsaw_bare.json");
  r.Seconds(2);
  auto& cs = r.Get<ChainsawManScript>("chainsaw");
  for (const char* field : {"_Audioclips", "Waypoints", "Player", "Agent"}) {
    // Two seconds cover many frames, so a count of exactly 1 means that each missing field is
    // reported once and not again every frame. The needle holds a backslash before each quote
    // because the message is itself a quoted string in the trace.
    int n = 0;
    for (const auto& l : r.trace) n += l.find("\"ev\":\"log\"") != std::string::npos &&
                                      l.find(std::string("field \\\"") + field + "\\\"") != std::string::npos;
    EXPECT_EQ(n, 1) << field;
  }
  EXPECT_FALSE(cs.Chasing);
  cs.can_Kill_player = true;
  cs.OnTriggerEnter(r.Obj("chainsaw"));  // not the player: nothing
  EXPECT_FALSE(cs.killedPlayer());
}

}  // namespace
