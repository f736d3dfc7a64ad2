// The grace after a spawn: for its length (normal and hard) the stalker and the chainsaw
// stalker neither see nor sense a player in plain view, and chase him as soon as it ends;
// the game controller's respawn starts it on both; a chainsaw chase still running when the
// player comes back is called off; a grace of 0 changes nothing.
#include <gtest/gtest.h>

#include "common/respawn_grace.h"
#include "enemies/enemy.h"
#include "flow/game_controll.h"
#include "level_fixture.h"
#include "tests/enemies/chainsaw_rig.h"

namespace {

using stalker_test::StalkerLevel;

struct GraceCase {
  int difficulty;
  float seconds, hardSeconds;
  double expected;  // the grace this difficulty gets
};
const GraceCase kCases[] = {{1, 9, 6, 9}, {2, 9, 6, 6}, {1, 0, 0, 0}, {2, 4, 2.5f, 2.5}};

TEST(RespawnGrace, TheStalkerNeitherSeesNorSensesThePlayerUntilItEnds) {
  for (const GraceCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " grace " << c.expected);
    StalkerLevel l(c.difficulty);
    ASSERT_TRUE(l.loaded);
    l.e->grace.seconds = c.seconds;
    l.e->grace.hardSeconds = c.hardSeconds;
    // The controller's respawn, as after a death: the grace starts with it.
    l.Get<GameControll>("gc")->Respawn();
    const double start = l.Now();
    l.e->closeDistance = 30;  // within sensing reach too, walking
    double seenAt = -1;
    while (l.Now() - start < c.expected + 1) {
      l.InView();  // held in its view every frame
      l.pc->playerMoving = true;
      l.Frames(1);
      if (l.e->seePlayer) {
        seenAt = l.Now() - start;
        break;
      }
      EXPECT_EQ(l.e->lastSeenPoint(), eng::Vec3::Zero()) << "sensed in the grace at " << l.Now() - start;
    }
    EXPECT_NEAR(seenAt, c.expected, 2 * stalker_test::kDt) << "seen once the grace is over";
  }
}

TEST(RespawnGrace, TheChainsawStalkerDoesNotStartAChaseUntilItEnds) {
  for (const GraceCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << " grace " << c.expected);
    ChainsawRig r(c.difficulty);
    r.Seconds(3.1);  // past the controller's first respawn
    r.cs().grace.seconds = c.seconds;
    r.cs().grace.hardSeconds = c.hardSeconds;
    game::StartRespawnGrace(*r.engine.scene(), c.difficulty);
    const double start = r.engine.time().time();
    r.FaceAhead();
    r.PutPlayer(chainsaw_test::AtStalkerHeight(r, 0, 6));
    double chasedAt = -1;
    while (r.engine.time().time() - start < c.expected + 1) {
      r.FaceAhead();
      r.PutPlayer(chainsaw_test::AtStalkerHeight(r, 0, 6));
      r.Frames(1);
      if (r.cs().Chasing) {
        chasedAt = r.engine.time().time() - start;
        break;
      }
    }
    EXPECT_NEAR(chasedAt, c.expected, 0.05) << "chases once the grace is over";
  }
}

// A chase on when the player comes back (he died of something else) would sprint at the spawn.
TEST(RespawnGrace, AChainsawChaseStillRunningAtTheRespawnIsCalledOff) {
  ChainsawRig r(1);
  ASSERT_TRUE(chainsaw_test::SeesPlayerAt(r, 0, 6));
  ASSERT_TRUE(r.cs().midChase());
  r.cs().grace.seconds = 9;
  r.Get<GameControll>("gc").Respawn();
  EXPECT_FALSE(r.cs().Chasing);
  EXPECT_FALSE(r.cs().midChase());
  EXPECT_FALSE(r.cs().can_Kill_player);
  EXPECT_TRUE(r.cs().Patrolling);
  EXPECT_FALSE(chainsaw_test::SeesPlayerAt(r, 0, 6)) << "in its grace";
  // Without a grace a respawn leaves a chase alone (what a grace of 0 means).
  ChainsawRig bare(1);
  ASSERT_TRUE(chainsaw_test::SeesPlayerAt(bare, 0, 6));
  bare.Get<GameControll>("gc").Respawn();
  EXPECT_TRUE(bare.cs().midChase());
}

// Its own respawn after a kill starts the grace too: the player is still down where he died.
TEST(RespawnGrace, TheChainsawStalkersOwnRespawnAfterAKillStartsIt) {
  ChainsawRig r(2);
  r.cs().grace.hardSeconds = 6;
  ASSERT_TRUE(chainsaw_test::SeesPlayerAt(r, 0, 12));
  r.PutPlayer(r.stalker().position() + eng::Vec3(0, 0.8f, 0));  // a touch in the chase
  r.Frames(1);
  ASSERT_TRUE(r.cs().killedPlayer());
  r.Seconds(ChainsawManScript::kRespawnSeconds + 0.05);
  ASSERT_TRUE(r.cs().in_game);
  EXPECT_TRUE(r.cs().inGrace());
  EXPECT_FALSE(chainsaw_test::SeesPlayerAt(r, 0, 6));
}

}  // namespace
