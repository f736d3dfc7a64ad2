// The hunting body: sight, the strict kill distance, hunt lengths, the kill
// and its 2 s delay, the summon after a kill, and ghost mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "haunted_world.h"
#include "entity/entity_hunt_owner.h"
#include "flow/game_controll.h"
#include "platform/animation.h"
#include "platform/navigation.h"

using entity_test::Haunted;
using entity_test::Pref;

namespace {

// The body placed by hand, its agent off so it stays where it is put.
struct Standing : Haunted {
  // The first frame runs every start, so the controller's routines exist before they are stopped
  // and none of them summons or moves the body during a test. Switching the agent off then leaves
  // position and yaw entirely to Place.
  explicit Standing(std::initializer_list<Pref> prefs = {}) : Haunted(1, prefs) {
    Frame();
    ctrl->StopAllRoutines();
    ghost()->GetComponent<eng::NavAgent>()->SetEnabled(false);
  }
  // Position and yaw are set before the body is activated, so its first active frame already works
  // with the final pose.
  void Place(eng::Vec3 at, float yaw) {
    ghost()->transform().SetPosition(at);
    ghost()->transform().SetEulerAngles({0, yaw, 0});
    ghost()->SetActive(true);
  }
};

// Unlike Standing, this keeps the agent on, so a summoned body really walks to the player. The
// seed is open because hunt lengths are random.
struct Hunt : Haunted {
  explicit Hunt(std::initializer_list<Pref> prefs, uint64_t seed = 1) : Haunted(1, prefs, seed) {
    Frame();
    ctrl->StopAllRoutines();
  }
  // Summons and runs until the body is placed.
  void Summon() {
    // The routine is started directly here, so the flag that goes with a running summon is set by
    // hand. Tests later check that the end of a hunt clears it.
    ctrl->Appearing = true;
    ctrl->StartRoutine(ctrl->SpawnGhost());
    // 300 frames of 0.02 s are 6 s, enough for the five-second warning. A summon that leaves at
    // once uses up all the frames and returns with the body inactive, so callers must check
    // activeSelf themselves.
    for (int i = 0; i < 300 && !ghost()->activeSelf(); ++i) Frame();
  }
  // Counts over the whole trace since loading, not since the last summon.
  int kills() const { return w.Count(R"("event":"kill")"); }
};

eng::Collision Contact(eng::GameObject* other) {
  eng::Collision c;
  c.other = other;
  return c;
}

}  // namespace

TEST(EntityHunter, SightIsAHitOnThePlayerOrAnyHitWithinTwentyDegreesOfForward) {
  struct Case {
    const char* name;
    eng::Vec3 at;
    float yaw;
    bool playerSolid;
    bool seen;
  };
  // The wall at z = -5 stands between (0, 1, -10) and the player at (0, 1, 0).
  const Case cases[] = {
      {"behind the wall, facing the player", {0, 1, -10}, 0, true, true},
      {"behind the wall, 15 degrees off", {0, 1, -10}, 15, true, true},
      {"behind the wall, 30 degrees off", {0, 1, -10}, 30, true, false},
      {"behind the wall, facing away", {0, 1, -10}, 180, true, false},
      {"in the open, facing away", {-10, 1, 0}, 270, true, true},
      {"nothing hit, facing the player", {-7, 1, 7}, 135, false, false},
  };
  // A new world for each case, so nothing remembered from an earlier sighting can affect the
  // result.
  for (const Case& c : cases) {
    Standing s;
    // With the player's collider off the ray meets nothing. From (-7, 1, 7), yaw 135 points
    // straight at the player, yet the answer must be false: the angle rule needs a hit too.
    s.w.Get<eng::BoxCollider>("player")->SetEnabled(c.playerSolid);
    s.Place(c.at, c.yaw);
    EXPECT_EQ(s.hunter->PlayerRaycast(), c.seen) << c.name;
  }
}

TEST(EntityHunter, KillDistanceIsStrict) {
  struct Case {
    float distance;
    bool kills;
  };
  // 1.5 and 3.0 are exact in a float and the offset lies along x alone, so the first case tests
  // equality itself and not a rounded neighbour.
  for (Case c : {Case{1.5f, false}, Case{1.49f, true}, Case{3.0f, false}}) {
    Standing s;
    // Yaw 90 faces +x, towards the player at the origin.
    s.Place({-c.distance, 1, 0}, 90);
    s.Frame();
    EXPECT_EQ(s.hunter->in_Range_kill, c.kills) << c.distance;
    EXPECT_EQ(s.hunter->Killed_Player, c.kills) << c.distance;
    // One frame has to set the range flag, start the kill and log it; the count also shows the
    // kill is logged once.
    EXPECT_EQ(s.w.Count(R"("event":"kill")"), c.kills ? 1 : 0) << c.distance;
  }
}

TEST(EntityHunter, HuntLengthsTheFirstFromTheLongRangeEvenOnNormal) {
  struct Case {
    int difficulty;
    float firstLo, firstHi, laterLo, laterHi;
  };
  // On 1 the later hunts shift down by 3 s, from 16-21 to 13-18; on 2 both ranges are the same.
  for (Case c : {Case{1, 16, 21, 13, 18}, Case{2, 16, 21, 16, 21}}) {
    float lo[2] = {100, 100}, hi[2] = {0, 0};
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      // Ghost mode keeps a kill from cutting in between the two summons.
      Hunt h({{"GhostMode", 1}, {"Dificuldade", c.difficulty}}, seed);
      h.Summon();
      // Read before the body has run a frame of its own, hence before it knows the difficulty.
      // That is why the first length comes from the long range even on 1.
      float first = h.hunter->Hunt_Timer;
      h.Frame();  // its first frame reads the difficulty
      h.hunter->LeavePlayer();
      // Clears whatever the controller has going after the hunt, so the second summon runs alone.
      h.ctrl->StopAllRoutines();
      h.Summon();
      float later = h.hunter->Hunt_Timer;
      EXPECT_GE(first, c.firstLo);
      EXPECT_LE(first, c.firstHi);
      EXPECT_GE(later, c.laterLo);
      EXPECT_LE(later, c.laterHi);
      // Index 0 gathers the first hunts, index 1 the later ones, across the ten seeds.
      lo[0] = std::min(lo[0], first), hi[0] = std::max(hi[0], first);
      lo[1] = std::min(lo[1], later), hi[1] = std::max(hi[1], later);
      EXPECT_EQ(h.ghost()->GetComponent<eng::NavAgent>()->speed, c.difficulty == 1 ? 4.0f : 5.5f);
    }
    // The bounds alone would accept a fixed length such as 17 s, which lies in both ranges; the
    // spread proves the length is drawn at random.
    EXPECT_GT(hi[0] - lo[0], 1.5f);
    EXPECT_GT(hi[1] - lo[1], 1.5f);
  }
}

TEST(EntityHunter, GhostModeHuntsForTheFullTimeWithoutKillOrContact) {
  Hunt h({{"GhostMode", 1}, {"Dificuldade", 1}});
  h.Summon();
  const double placed = h.w.now();
  const float length = h.hunter->Hunt_Timer;
  auto* gc = h.w.Get<GameControll>("gc");
  const int lives = gc->lifeCount;
  float closest = 1e9f;
  // The 30 s cap lies above the longest hunt of 21 s, so a body that never leaves fails the length
  // check instead of hanging the test.
  while (h.ghost()->activeSelf() && h.w.now() - placed < 30) {
    h.Frame();
    closest = std::min(closest, h.hunter->distance);
  }
  // The tolerance is one 0.02 s frame plus rounding.
  EXPECT_NEAR(h.w.now() - placed, length, 0.021);
  // Without this the missing kill would prove nothing, as the body might never have come within
  // kill distance.
  EXPECT_LT(closest, 1.5f) << "it reached the player";
  EXPECT_EQ(h.kills(), 0);
  // Calls the handler directly, because the disabled collider would keep a real contact from
  // reaching it.
  h.hunter->OnCollisionEnter(Contact(h.w.Obj("player")));
  EXPECT_EQ(h.kills(), 0);
  EXPECT_FALSE(h.ghost()->GetComponent<eng::BoxCollider>()->enabled());
  EXPECT_EQ(gc->lifeCount, lives);
  EXPECT_FALSE(h.ctrl->Appearing);
  EXPECT_TRUE(h.ctrl->Resting);
  EXPECT_EQ(h.emf->volume, 0.0f);
  EXPECT_FALSE(h.hunter->Rage_Mode);
}

TEST(EntityHunter, AKillThenTwoSecondsThenTheControllerRestartsAndTheNextSummonLeaves) {
  Hunt h({{"Dificuldade", 1}});
  h.Summon();
  ASSERT_TRUE(h.hunter->Rage_Mode);
  auto* anim = h.ghost()->GetComponent<eng::Animator>();
  EXPECT_EQ(anim->currentStateName(), "Appear");
  // Long enough for the appearing animation to give way to the hunting one.
  h.w.Run(1.1);
  EXPECT_EQ(anim->currentStateName(), "Hunt");
  EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 4.0f) << "the agent's speed on normal";
  while (h.kills() == 0 && h.ghost()->activeSelf() && h.w.now() < 40) h.Frame();
  ASSERT_EQ(h.kills(), 1);
  EXPECT_EQ(anim->currentStateName(), "Kill");
  const double killedAt = h.w.now();
  EXPECT_TRUE(h.hunter->Killed_Player);
  EXPECT_EQ(h.emf->volume, 0.0f);
  EXPECT_TRUE(h.w.t.TraceHas(R"("ev":"clip","object":"blood","clip":"BloodFade")"));
  EXPECT_TRUE(h.w.t.TraceHas(R"("ev":"clip","object":"cam","clip":"Spirit")"));
  EXPECT_TRUE(h.w.t.TraceHas(R"("ev":"sound","object":"ghost","clip":"sounds/kill.wav")"));

  // During the delay neither a contact nor sight kills again, and it stands still.
  h.hunter->OnCollisionEnter(Contact(h.w.Obj("player")));
  h.w.Run(1.0);
  EXPECT_EQ(h.kills(), 1);
  EXPECT_TRUE(h.ghost()->activeSelf());
  EXPECT_TRUE(h.ctrl->Appearing);
  while (h.ghost()->activeSelf() && h.w.now() - killedAt < 5) h.Frame();
  // Counted from the end of the frame that logged the kill, so again one frame of slack is
  // allowed.
  EXPECT_NEAR(h.w.now() - killedAt, 2.0, 0.021);
  EXPECT_FALSE(h.hunter->Killed_Player);
  EXPECT_TRUE(h.hunter->Rage_Mode) << "a kill leaves rage mode on";
  EXPECT_FALSE(h.ctrl->Appearing);
  EXPECT_TRUE(h.ctrl->Resting);
  EXPECT_EQ(h.ctrl->activity, 2);
  EXPECT_TRUE(h.w.t.TraceHas(R"("ev":"clip","object":"fade","clip":"FadeIn")")) << "the death sequence went on";

  // The first summon after a kill leaves at once.
  h.ctrl->StopAllRoutines();
  h.Summon();
  EXPECT_FALSE(h.ghost()->activeSelf());
  EXPECT_FALSE(h.hunter->Rage_Mode);
  EXPECT_FALSE(h.ctrl->Appearing);
  EXPECT_TRUE(h.ctrl->Resting);
  // The count covers the whole trace, so it also shows that the kill's own ending was not logged
  // as a leave.
  EXPECT_EQ(h.w.Count(R"("event":"leave")"), 1);
  // And the one after that hunts again, unfolding anew.
  h.ctrl->StopAllRoutines();
  h.Summon();
  EXPECT_TRUE(h.ghost()->activeSelf());
  EXPECT_TRUE(h.hunter->Rage_Mode);
  EXPECT_EQ(anim->currentStateName(), "Appear");
}

TEST(EntityHunter, AHuntEndingDuringThePostKillDelayLetsTheKillFinish) {
  Hunt h({{"Dificuldade", 2}});
  h.Summon();
  // With the player far off and the agent disabled, the only kill is the one called below, at a
  // known time.
  h.w.Obj("player")->transform().SetPosition({0, 1, -40});  // out of its reach
  h.ghost()->GetComponent<eng::NavAgent>()->SetEnabled(false);
  const float length = h.hunter->Hunt_Timer;
  // For a hunt of length L the kill falls at L - 1 and its delay ends at L + 1. The checks below
  // come at L + 0.5, when the body must still stand, and at L + 1.1, when it must be gone.
  h.w.Run(length - 1.0);
  h.hunter->KillPlayer();
  h.w.Run(1.5);  // the hunt timer ran out
  EXPECT_TRUE(h.ghost()->activeSelf()) << "the kill's own delay ends it";
  h.w.Run(0.6);
  EXPECT_FALSE(h.ghost()->activeSelf());
  EXPECT_FALSE(h.hunter->Killed_Player) << "never left set to stall the next hunts";
  EXPECT_EQ(h.w.Count(R"("event":"leave")"), 0);
}

TEST(EntityHunter, OutsideKillDistanceItFollowsThePlayerWhileItSeesThem) {
  Hunt h({{"GhostMode", 1}, {"Dificuldade", 1}});
  h.Summon();
  h.Frame();
  // Placement already aimed the body at the player's old position, so only an update made by sight
  // can give this new destination.
  h.w.Obj("player")->transform().SetPosition({6, 1, 6});
  h.w.Run(0.5);
  EXPECT_TRUE(h.hunter->saw_player);
  EXPECT_EQ(h.hunter->Destination, (eng::Vec3{6, 1, 6}));
}

namespace {
// An owner that only notes what the body asks of it.
struct NotingOwner : EntityHuntOwner {
  std::vector<std::string> calls;
  eng::Transform* captionedAt = nullptr;
  void HuntCaption(eng::Transform* body) override {
    calls.push_back("caption");
    captionedAt = body;
  }
  void HuntStrikes() override { calls.push_back("strikes"); }
  void HuntKilled() override { calls.push_back("killed"); }
  void HuntLeft() override { calls.push_back("left"); }
};
}  // namespace

// The body needs no more of the presence than its owner's four calls: with any
// owner it captions its hunt, strikes, ends the kill 2 s later, and leaves.
TEST(EntityHunter, TheBodyAsksItsOwnerOnlyThroughTheHuntCalls) {
  Standing s;
  auto* owner = s.w.Obj("player")->AddComponent<NotingOwner>();
  s.hunter->Entity_Controller.Reset(owner);

  // A hunt: captioned from its first frame, from the body's side.
  s.hunter->Rage_Mode = true;
  s.w.Obj("player")->transform().SetPosition({0, 1, -40});  // out of its reach
  s.Place({0, 1, 30}, 0);
  s.Frame();
  ASSERT_EQ(owner->calls, std::vector<std::string>{"caption"});
  EXPECT_EQ(owner->captionedAt, &s.ghost()->transform());

  // The kill: the owner hears the strike at once and the kill's end 2 s later.
  owner->calls.clear();
  s.hunter->KillPlayer();
  EXPECT_EQ(owner->calls, std::vector<std::string>{"strikes"});
  s.w.Run(2.1);
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"strikes", "killed"}));
  EXPECT_FALSE(s.ghost()->activeSelf());

  // A second summon while the rage is on sends it away: the owner hears it left.
  owner->calls.clear();
  s.ghost()->SetActive(true);
  s.hunter->ChangeRageMode(s.playerPos());
  EXPECT_EQ(owner->calls, std::vector<std::string>{"left"});
  EXPECT_FALSE(s.ghost()->activeSelf());
  EXPECT_FALSE(s.hunter->Rage_Mode);
}
