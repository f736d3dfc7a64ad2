#include <gtest/gtest.h>

#include "tests/enemies/chainsaw_rig.h"
#include "platform/audio.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "player/player_controller.h"

namespace {

using chainsaw_test::AtStalkerHeight;
using chainsaw_test::SeesPlayerAt;

// Fragments of trace entries, matched as plain text. The fields must stay next to each other in
// this order, or the counts drop to 0.
const char* kCutHead = "\"ev\":\"clip\",\"object\":\"cam\",\"clip\":\"CutHead\"";
const char* kContact = "\"clip\":\"sounds/contact.wav\"";

// Read from the agent that moves the stalker, not from the script's speed settings, so it shows
// the phase actually in force.
float AgentSpeed(ChainsawRig& r) { return r.Get<eng::NavAgent>("chainsaw").speed; }

// A chase with the kill volume off, so the timing tests run to the end.
struct ChaseRig : ChainsawRig {
  // The volume goes off before the sighting, so no contact can cut the chase short. The check is
  // non-fatal because a constructor cannot use the ASSERT forms.
  explicit ChaseRig(int difficulty = 1) : ChainsawRig(difficulty) {
    Get<eng::BoxCollider>("chainsaw").SetEnabled(false);
    EXPECT_TRUE(SeesPlayerAt(*this, 0, 12));
  }
};

// The waits of 1.0, 3.5 and 0.2 s put the checks at 4.5 and 4.7 s, on either side of the 4.6 s
// alert.
TEST(ChainsawChase, TheAlertStandsForFourPointSixSecondsStillTurningAfterThePlayer) {
  ChaseRig r;
  EXPECT_TRUE(r.cs().can_Kill_player);
  EXPECT_FALSE(r.cs().Stop);
  EXPECT_FALSE(r.cs().Patrolling);
  EXPECT_FLOAT_EQ(AgentSpeed(r), 0);
  EXPECT_EQ(r.Count("\"clip\":\"sounds/alert.wav\",\"volume\":1,\"mode\":\"oneshot\""), 1);
  EXPECT_EQ(r.Count("\"param\":\"SawPlayer\",\"value\":true"), 1);
  EXPECT_EQ(r.Count("\"param\":\"Chasing\",\"value\":true"), 1);
  const eng::Vec3 start = r.stalker().position();

  // The player slips behind the stalker, out of the cone.
  r.PutPlayer(AtStalkerHeight(r, -6, -8));
  r.Seconds(1.0);
  const eng::Vec3 toPlayer = (r.Obj("player").transform().position() - r.stalker().position()).Normalized();
  // A dot product of 0.999 allows about 2.6 degrees between the stalker's forward and the player.
  // It has turned to a point behind its starting view without leaving its place.
  EXPECT_GT(eng::Vec3::Dot(r.stalker().forward(), toPlayer), 0.999f);
  EXPECT_LT(eng::Vec3::Distance(r.stalker().position(), start), 0.05f);
  EXPECT_TRUE(r.cs().Chasing);

  r.Seconds(3.5);  // 4.5 s into the alert
  EXPECT_FLOAT_EQ(AgentSpeed(r), 0);
  EXPECT_EQ(r.Count("sounds/sprint.wav"), 0);
  r.Seconds(0.2);
  EXPECT_FLOAT_EQ(AgentSpeed(r), r.cs().Sprint_Speed);
  EXPECT_EQ(r.Count("\"clip\":\"sounds/sprint.wav\",\"volume\":1,\"mode\":\"play\""), 1);
  r.Seconds(1.0);
  // One second at the sprint speed would cover about 6, so 2 leaves room for the agent to gather
  // pace.
  EXPECT_GT(eng::Vec3::Distance(r.stalker().position(), start), 2.0f);
}

// Normal: 4.6 + Sprinting_duration (5) seconds; hard adds 2.
// The animator's "Speed" is the agent's through every phase: the walk and the
// sprint play at it, and a chase at 0 is the alert.
TEST(ChainsawChase, TheAnimatorsSpeedFollowsTheAgentThroughAChase) {
  ChaseRig r;
  auto& anim = r.Get<eng::Animator>("chainsaw");
  EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 0);
  r.Seconds(4.7);
  EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), r.cs().Sprint_Speed);
  // Moved far off so that the patrol after the rest finds no one to chase, which would put the
  // speed back to 0.
  r.PutPlayer(AtStalkerHeight(r, 40, -40));
  r.Seconds(5.1);  // the rest
  ASSERT_TRUE(r.cs().Resting_after_Chase);
  EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 0);
  r.Seconds(r.cs().Rest_timer_duration + 0.1f);
  ASSERT_FALSE(r.cs().Resting_after_Chase);
  EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), r.cs().Walk_Speed);
  EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), AgentSpeed(r));
}

// Normal gives 4.6 + 5 = 9.6 s and hard 4.6 + 5 + 2 = 11.6 s. The two checks fall 0.1 s before and
// after that end.
TEST(ChainsawChase, TheSprintLastsItsDurationPlusTheDifficultysExtra) {
  struct Case {
    int difficulty;
    double chase;
  } cases[] = {{1, 9.6}, {2, 11.6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.difficulty);
    ChaseRig r(c.difficulty);
    r.PutPlayer(AtStalkerHeight(r, 40, -40));  // far away: the chase goes on without sight
    r.Seconds(c.chase - 0.1);
    EXPECT_TRUE(r.cs().Chasing);
    EXPECT_FALSE(r.cs().Resting_after_Chase);
    r.Seconds(0.2);
    EXPECT_FALSE(r.cs().Chasing);
    EXPECT_TRUE(r.cs().Resting_after_Chase);
    EXPECT_FALSE(r.cs().can_Kill_player);
    EXPECT_FALSE(r.cs().midChase());
    EXPECT_EQ(r.Count("\"clip\":\"sounds/endchase.wav\",\"volume\":1,\"mode\":\"oneshot\""), 1);
    EXPECT_EQ(r.Count("\"param\":\"Rest\",\"value\":true"), 1);
  }
}

// The first wait ends 0.1 s into the 3 s rest. The next one reaches 2.6 s with the player in view,
// and the last reaches 3.2 s, just past its end.
TEST(ChainsawChase, TheRestSeesNothingThenPatrolResumes) {
  ChaseRig r;
  r.Seconds(9.7);
  ASSERT_TRUE(r.cs().Resting_after_Chase);
  EXPECT_FLOAT_EQ(AgentSpeed(r), 0);
  // In plain view during the rest: no new chase.
  r.FaceAhead();
  r.PutPlayer(AtStalkerHeight(r, r.stalker().position().x, r.stalker().position().z + 8));
  r.Seconds(2.5);
  EXPECT_FALSE(r.cs().Chasing);
  EXPECT_EQ(r.Count("sounds/alert.wav"), 1);
  // Taken out of sight before the rest ends, since the resumed patrol sees again and would
  // otherwise start a chase in place of the walk checked below.
  r.PutPlayer(AtStalkerHeight(r, 40, -40));
  r.Seconds(0.6);  // Rest_timer_duration is 3
  EXPECT_FALSE(r.cs().Resting_after_Chase);
  EXPECT_TRUE(r.cs().Patrolling);
  EXPECT_FLOAT_EQ(AgentSpeed(r), r.cs().Walk_Speed);
  EXPECT_EQ(r.Count("\"param\":\"Rest\",\"value\":false"), 1);
  EXPECT_EQ(r.Get<eng::Animator>("chainsaw").GetBool("Patrol"), true);
  // And it sees again.
  EXPECT_TRUE(SeesPlayerAt(r, 0, 10));
  EXPECT_EQ(r.Count("sounds/alert.wav"), 2);
}

// The sighting must come before the contact: it is the chase that arms can_Kill_player, and an
// unarmed stalker can be touched without harm. After construction the kill has already happened
// and one frame has passed.
struct KillRig : ChainsawRig {
  KillRig() {
    EXPECT_TRUE(SeesPlayerAt(*this, 0, 12));
    Touch();
  }
  // Puts the player inside the kill volume and runs a frame, so that the overlap is noticed and
  // the contact handler called.
  void Touch() {
    PutPlayer(stalker().position() + eng::Vec3(0, 0.8f, 0));
    Frames(1);
  }
  void Leave() {
    PutPlayer(AtStalkerHeight(*this, 40, -40));
    Frames(1);
  }
};

// The waits add up to 3.9 s before the last one and 4.1 s after it, on either side of the
// reappearance at 4 s. Everything the kill switched off, from the view radius to the kill volume,
// is checked again once it is back.
TEST(ChainsawKill, AContactDuringTheChaseKillsAndTheStalkerReappearsFourSecondsLater) {
  KillRig r;
  EXPECT_TRUE(r.cs().killedPlayer());
  EXPECT_FALSE(r.cs().in_game);
  EXPECT_FLOAT_EQ(r.cs().View_Radius, 0);
  EXPECT_FALSE(r.Get<eng::BoxCollider>("chainsaw").enabled());
  EXPECT_EQ(r.Count(kCutHead), 1);
  EXPECT_EQ(r.Count(kContact), 1);
  EXPECT_EQ(r.Count("\"clip\":\"sounds/kill.wav\""), 1);
  EXPECT_EQ(r.Count("\"ev\":\"clip\",\"object\":\"blood\",\"clip\":\"BloodFade\""), 1);
  EXPECT_TRUE(r.Get<PlayerController>("player").locked);
  EXPECT_EQ(r.Get<eng::Animator>("chainsaw").currentStateName(), "Kill");
  EXPECT_TRUE(r.cs().midChase());  // the music stays up until the respawn
  // The catch fades at once; the game controller's death sequence fades again after 1 s.
  const char* kFade = "\"ev\":\"clip\",\"object\":\"fade\",\"clip\":\"FadeIn\"";
  EXPECT_EQ(r.Count(kFade), 1);
  r.Seconds(0.9);
  EXPECT_EQ(r.Count(kFade), 1);
  r.Seconds(0.2);
  EXPECT_EQ(r.Count(kFade), 2);
  // The chase is over: no sprint ever starts.
  r.Seconds(2.8);
  EXPECT_FALSE(r.cs().in_game);
  EXPECT_EQ(r.Count("sounds/sprint.wav"), 0);
  r.Seconds(0.2);
  EXPECT_TRUE(r.cs().in_game);
  EXPECT_FALSE(r.cs().killedPlayer());
  EXPECT_FALSE(r.cs().midChase());
  EXPECT_FLOAT_EQ(r.cs().View_Radius, 25);
  EXPECT_TRUE(r.Get<eng::BoxCollider>("chainsaw").enabled());
  const eng::Vec3 p = r.stalker().position();
  // The tolerance allows for the steps already walked: at 2.5 per second, a tenth of a second
  // covers about 0.25.
  EXPECT_NEAR(p.x, 0, 0.6f);
  EXPECT_NEAR(p.z, -35, 0.6f);
  EXPECT_TRUE(r.cs().can_Kill_player);  // a respawn leaves it armed
  auto& anim = r.Get<eng::Animator>("chainsaw");
  EXPECT_TRUE(anim.GetBool("Patrol"));
  EXPECT_TRUE(anim.GetBool("Stop"));
  EXPECT_FALSE(anim.GetBool("Chasing"));
  EXPECT_FALSE(anim.GetBool("SawPlayer"));
}

TEST(ChainsawKill, ASecondContactWhileKilledDoesNothing) {
  KillRig r;
  r.Leave();
  r.Touch();
  // Even straight through the contact handler, the kill is not repeated.
  r.cs().OnTriggerEnter(r.Obj("player"));
  r.Seconds(1);
  EXPECT_EQ(r.Count(kContact), 1);
  EXPECT_EQ(r.Count(kCutHead), 1);
}

// Waits 4.2 s, past the reappearance. No new chase is needed, because the respawn leaves
// can_Kill_player set.
TEST(ChainsawKill, AfterAKillTouchingThePatrollingStalkerKillsAgain) {
  KillRig r;
  r.Leave();
  r.Seconds(4.2);
  ASSERT_TRUE(r.cs().in_game);
  ASSERT_FALSE(r.cs().Chasing);
  r.Obj("player").transform().SetPosition(r.stalker().position() + eng::Vec3(0, 0.8f, 0));
  r.Frames(1);
  EXPECT_TRUE(r.cs().killedPlayer());
  EXPECT_EQ(r.Count(kContact), 2);
  EXPECT_EQ(r.Count(kCutHead), 2);
}

// Back at its spawn point before the player it killed has respawned, the stalker must not start
// a chase after them where they lie (it would follow them to where they reappear); once the
// respawn gives them control back it sees them again.
TEST(ChainsawKill, ThePlayerItKilledIsNotSeenUntilTheyHaveControlAgain) {
  KillRig r;
  r.Leave();
  // The fixture's death sequence is short; in a chapter the lives screen still holds the
  // player when the stalker is back: keep them down until it is.
  auto& player = r.Get<PlayerController>("player");
  for (int i = 0; i < 300 && !r.cs().in_game; ++i) {
    player.locked = true;
    r.Frames(1);
  }
  ASSERT_TRUE(r.cs().in_game);
  player.locked = true;
  r.Seconds(0.2);
  EXPECT_FALSE(SeesPlayerAt(r, 0, 10)) << "still down: not seen";
  player.locked = false;  // the respawn
  EXPECT_TRUE(SeesPlayerAt(r, 0, 10));
}

TEST(ChainsawKill, APatrolBeforeAnyChaseDoesNotKill) {
  ChainsawRig r;
  r.PutPlayer(r.stalker().position() + eng::Vec3(0, 0.8f, 0));
  r.Frames(2);
  EXPECT_FALSE(r.cs().killedPlayer());
  EXPECT_EQ(r.Count(kContact), 0);
}

TEST(ChainsawKill, DifficultyZeroNeverKills) {
  ChainsawRig r(0);
  // Armed by hand, so a missing chase cannot be the reason that no kill follows.
  r.cs().can_Kill_player = true;
  r.PutPlayer({0, 1, 0});
  r.Seconds(2);
  EXPECT_EQ(r.Count(kContact), 0);
  EXPECT_EQ(r.Count(kCutHead), 0);
}

// The volume climbs by 0.5 per second, giving 0.25 after half a second, and stops at the first
// step that reaches 0.35. Going down it loses 0.125 per second, so about 2.8 s bring it to
// silence.
TEST(ChainsawMusic, RampsUpDuringTheChaseAndDownAfter) {
  ChaseRig r;
  auto& music = r.Get<eng::AudioSource>("music");
  r.Seconds(0.5);
  EXPECT_NEAR(music.volume, 0.25f, 0.02f);
  r.Seconds(2.0);
  EXPECT_GE(music.volume, 0.35f);
  EXPECT_LT(music.volume, 0.36f);
  r.PutPlayer(AtStalkerHeight(r, 40, -40));
  r.Seconds(7.2);  // the chase has ended
  ASSERT_FALSE(r.cs().midChase());
  // The checks have reached 9.7 s and the chase ended at 9.6, so the volume is already falling. It
  // is read here instead of being taken as 0.35.
  const float top = music.volume;
  r.Seconds(1.0);
  EXPECT_NEAR(music.volume, top - 0.125f, 0.01f);
  r.Seconds(4.0);
  EXPECT_EQ(music.volume, 0.0f);  // never below silence
}

// The chase still has to begin, or a silent source would prove nothing. Three seconds are well
// beyond the 0.7 s that the ramp needs to reach its top.
TEST(ChainsawMusic, OffInTheOptionsTheVolumeNeverChanges) {
  ChainsawRig r(1, 0, /*music=*/0);
  r.Get<eng::BoxCollider>("chainsaw").SetEnabled(false);
  ASSERT_TRUE(SeesPlayerAt(r, 0, 12));
  r.Seconds(3);
  EXPECT_EQ(r.Get<eng::AudioSource>("music").volume, 0.0f);
}

}  // namespace

namespace {

using Mode = ChainsawManScript::Mode;

// Its modes in a chase, each at its time: alert 4.6 s, run 5 s (normal), rest 3 s, then the walk again.
TEST(ChainsawModes, AChaseGoesThroughAlertRunRestAndBackToTheWalk) {
  ChaseRig r;
  struct Step {
    double at;  // seconds since the sighting
    Mode mode;
  } steps[] = {{0.1, Mode::Alert}, {4.5, Mode::Alert}, {4.7, Mode::Sprint}, {9.5, Mode::Sprint},
               {9.7, Mode::Rest},  {12.5, Mode::Rest},  {12.7, Mode::Patrol}};
  r.PutPlayer(AtStalkerHeight(r, 40, -40));  // out of sight: the chase runs its course
  double t = 0;
  for (const Step& s : steps) {
    r.Seconds(s.at - t);
    t = s.at;
    EXPECT_EQ(ChainsawManScript::ModeName(r.cs().state()), ChainsawManScript::ModeName(s.mode)) << "at " << s.at << " s";
  }
}

// A kill ends in the walk at the spawn point; the chase's music stays up through a kill that
// ended a chase, not through one made by a touch while it walked (the volume stays armed).
TEST(ChainsawModes, AKillIsAModeOfItsOwnAndTheMusicFollowsTheChaseItEnded) {
  KillRig r;
  EXPECT_EQ(r.cs().state(), Mode::Kill);
  EXPECT_TRUE(r.cs().midChase());
  r.Leave();
  r.Seconds(4.2);
  ASSERT_EQ(r.cs().state(), Mode::Patrol);
  EXPECT_FALSE(r.cs().midChase());
  r.Touch();
  ASSERT_EQ(r.cs().state(), Mode::Kill);
  EXPECT_FALSE(r.cs().midChase()) << "no chase music for a kill made while it walked";
}

}  // namespace
