// The library ghost: waking, flight, the kill and the controller's restart,
// the return volume, and salt.
#include <gtest/gtest.h>

#include "entity/follow_player_ghost_script.h"
#include "entity/spawn_library_ghost_script.h"
#include "haunted_world.h"

using entity_test::Haunted;

namespace {

// The one frame run in the constructor comes before the lookups. The pointers are raw: salt
// destroys the ghost, so after that frame use an eng::Ref or a fresh w.Obj lookup, not ghostObj or
// ghost.
struct Library : Haunted {
  Library() : Haunted(1) {
    Frame();
    ghostObj = w.Obj("libGhost");
    ghost = ghostObj->GetComponent<FollowPlayerGhostScript>();
    zone = w.Get<SpawnLibraryGhostScript>("wakeZone");
  }
  // Setting the position alone reports nothing; the frame after it lets the physics step see the
  // new overlap.
  void MovePlayer(eng::Vec3 p) {
    w.Obj("player")->transform().SetPosition(p);
    Frame();
  }
  // The first move enters the zone and wakes the ghost at z 25. The second puts the player 25
  // units away, so the flight has room before a touch.
  void Wake() {
    MovePlayer({0, 1, 10});
    MovePlayer({0, 1, 0});
  }
  int kills() const { return w.Count(R"("object":"libGhost","event":"kill")"); }
  eng::GameObject* ghostObj = nullptr;
  FollowPlayerGhostScript* ghost = nullptr;
  SpawnLibraryGhostScript* zone = nullptr;
};

}  // namespace

TEST(LibraryGhost, WakesInItsZoneAndFliesStraightAtThePlayer) {
  Library l;
  l.MovePlayer({-20, 1, -20});  // not in the zone
  EXPECT_FALSE(l.ghostObj->activeSelf());
  l.MovePlayer({0, 1, 10});
  EXPECT_TRUE(l.ghostObj->activeSelf());
  l.w.Obj("player")->transform().SetPosition({0, 1, 0});
  l.Frame();
  const float before = eng::Vec3::Distance(l.ghostObj->transform().position(), l.playerPos());
  l.w.Run(1.0);
  const float after = eng::Vec3::Distance(l.ghostObj->transform().position(), l.playerPos());
  // 4 units a second for 1 s gives 4. The tolerance of 0.09 lets through one frame's step of 0.08,
  // more or less.
  EXPECT_NEAR(before - after, 4.0f, 0.09f) << "speed x frame time, every frame";
  EXPECT_NEAR(l.ghostObj->transform().position().x, 0.0f, 1e-4f);
  EXPECT_NEAR(l.ghost->step, 4.0f * 0.02f, 1e-6f);
}

TEST(LibraryGhost, WithSpeedZeroItHoversWhereItWoke) {
  Library l;
  l.ghost->speed = 0;
  l.Wake();
  l.w.Run(2);
  EXPECT_EQ(l.ghostObj->transform().position(), (eng::Vec3{0, 1, 25}));
}

TEST(LibraryGhost, KillsOnTouchOnceGoesBackAndRestartsTheEntity) {
  Library l;
  // Set beforehand so that the check for false after the kill shows a real reset.
  l.ctrl->Appearing = true;
  l.Wake();
  while (l.ghostObj->activeSelf() && l.w.now() < 20) l.Frame();
  EXPECT_EQ(l.kills(), 1);
  EXPECT_EQ(l.ghostObj->transform().position(), (eng::Vec3{0, 1, 25})) << "back at its spawn";
  EXPECT_TRUE(l.w.t.TraceHas(R"("ev":"clip","object":"blood","clip":"BloodFade")"));
  EXPECT_TRUE(l.w.t.TraceHas(R"("ev":"clip","object":"cam","clip":"Spirit")"));
  EXPECT_TRUE(l.w.t.TraceHas(R"("ev":"sound","object":"libGhost","clip":"sounds/kill.wav")"));
  EXPECT_FALSE(l.ctrl->Appearing);
  EXPECT_TRUE(l.ctrl->Resting);
  EXPECT_EQ(l.ctrl->activity, 2);
  // The kill came before the entity woke: its awakening is cancelled for good.
  l.w.Run(120);
  EXPECT_FALSE(l.ctrl->Entity_Awake);
  EXPECT_EQ(l.kills(), 1);
  // Entering the zone again wakes it again.
  l.MovePlayer({0, 1, 10});
  EXPECT_TRUE(l.ghostObj->activeSelf());
}

TEST(LibraryGhost, AReturnVolumeSendsItBackToItsSpawn) {
  Library l;
  // This lies on the flight path: 7 units from the spawn at 4 a second is under 2 s, while the
  // player is over 6 s away.
  l.w.Obj("backVolume")->transform().SetPosition({0, 1, 18});
  l.Wake();
  l.w.Run(3);
  EXPECT_FALSE(l.ghostObj->activeSelf());
  EXPECT_EQ(l.ghostObj->transform().position(), (eng::Vec3{0, 1, 25}));
  EXPECT_EQ(l.kills(), 0);
}

TEST(LibraryGhost, SaltDestroysItForGood) {
  Library l;
  // The reference turns false once the object is destroyed, which a raw pointer cannot show.
  eng::Ref<eng::GameObject> alive(l.ghostObj);
  l.Wake();
  l.w.Run(0.5);
  l.w.Obj("salt")->transform().SetPosition(l.ghostObj->transform().position());
  l.Frame();
  EXPECT_TRUE(l.zone->MatouGhost);
  EXPECT_FALSE(alive) << "destroyed at the end of the step";
  EXPECT_TRUE(l.w.Obj("deathFx")->activeSelf());
  EXPECT_TRUE(l.w.t.TraceHas(R"("ev":"sound","object":"libGhost","clip":"sounds/salt.wav")"));
  l.MovePlayer({0, 1, 10});
  l.w.Run(5);
  EXPECT_EQ(l.kills(), 0);
}

TEST(LibraryGhost, SaltThenThePlayerInOneStepDoesNotKill) {
  Library l;
  l.Wake();
  // Both handlers are called with no frame between them, so the ghost still exists when the
  // player's touch arrives.
  l.ghost->OnTriggerEnter(*l.w.Obj("salt"));
  l.ghost->OnTriggerEnter(*l.w.Obj("player"));
  EXPECT_EQ(l.kills(), 0);
  EXPECT_TRUE(l.ghost->bateu_sal);
  l.MovePlayer({0, 1, 10});
  EXPECT_FALSE(l.w.Obj("libGhost"));
}
