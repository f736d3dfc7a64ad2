// The summon: the five-second warning, the spawn point rule, placement where
// the body last stood, the kept list, and a restart cancelling a summon.
#include <gtest/gtest.h>

#include "haunted_world.h"

using entity_test::Haunted;

namespace {

struct Summon : Haunted {
  explicit Summon(std::initializer_list<entity_test::Pref> prefs = {{"GhostMode", 1}}, uint64_t seed = 1)
      : Haunted(1, prefs, seed) {
    Frame();
    ctrl->StopAllRoutines();
  }
  void Start() {
    ctrl->Appearing = true;
    ctrl->StartRoutine(ctrl->SpawnGhost());
  }
};

}  // namespace

TEST(EntitySummon, WarnsFiveSecondsThenAppearsAtADistantSpawnPoint) {
  Summon s;
  s.Start();
  EXPECT_EQ(s.emf->volume, 1.0f);
  const double t0 = s.w.now();
  while (!s.ghost()->activeSelf() && s.w.now() - t0 < 10) s.Frame();
  EXPECT_NEAR(s.w.now() - t0, 5.0, 0.021);
  // spawn15 is exactly 15 away (rejected), spawn40 outside the 30-unit box.
  EXPECT_EQ(s.ctrl->Spawn_Ghost_Pos, (eng::Vec3{0, 1, 20}));
  EXPECT_TRUE(s.hunter->Rage_Mode);
  EXPECT_EQ(s.hunter->Destination, s.playerPos());
  EXPECT_TRUE(s.ctrl->Spawns_Points.empty());
  EXPECT_TRUE(s.ctrl->summonPlaced());
  EXPECT_TRUE(s.w.t.TraceHas(R"("event":"appear","activity":0,"position":[0,1,20])"));
  EXPECT_EQ(s.emf->volume, 1.0f) << "the warning plays on through the hunt";
}

TEST(EntitySummon, WithNoSpawnPointFarEnoughItAppearsWhereItStoodAndKeepsThePoints) {
  Summon s;
  s.w.Obj("spawn20")->SetActive(false);
  s.Start();
  s.w.Run(5.02);
  ASSERT_TRUE(s.ghost()->activeSelf());
  EXPECT_FALSE(s.ctrl->summonPlaced());
  EXPECT_EQ(s.ctrl->Spawns_Points, (std::vector<eng::Vec3>{{15, 1, 0}})) << "exactly 15 units is not enough";
  EXPECT_NEAR(s.ghost()->transform().position().z, -30.0f, 0.5f);

  // The kept points are tested first by the next summon, ahead of new ones.
  s.hunter->LeavePlayer();
  s.ctrl->StopAllRoutines();
  s.ctrl->AddGhostSpawnPoints({0, 1, 25});
  s.w.Obj("spawn20")->SetActive(true);
  s.Start();
  s.w.Run(5.02);
  ASSERT_TRUE(s.ghost()->activeSelf());
  EXPECT_EQ(s.ctrl->Spawn_Ghost_Pos, (eng::Vec3{0, 1, 25}));
  EXPECT_TRUE(s.ctrl->Spawns_Points.empty());
}

TEST(EntitySummon, ARestartBeforePlacementCancelsItWithItsWarning) {
  Summon s;
  s.Start();
  s.w.Run(2);
  s.ctrl->Appearing = false;
  s.ctrl->RestartMyLevel();
  EXPECT_EQ(s.emf->volume, 0.0f);
  s.w.Run(6);
  EXPECT_FALSE(s.ghost()->activeSelf());
}

TEST(EntitySummon, TheCheckLeavesTheWarningOnWhileAppearing) {
  Haunted h(1);
  h.ctrl->activity = 9;
  h.Frame();
  ASSERT_TRUE(h.ctrl->Appearing);
  h.w.Run(4.9);
  EXPECT_EQ(h.emf->volume, 1.0f);
  EXPECT_EQ(h.w.Count(R"("event":"activity")"), 0);
}
