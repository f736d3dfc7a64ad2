// Deadly traps: the spider on every entry, the fall-death collider putting
// things back, and the player's leg-break death through it.
#include <gtest/gtest.h>

#include "../entity/haunted_world.h"
#include "events/item_respawn_kill_player_script.h"
#include "events/spider_kill_script.h"
#include "flow/game_controll.h"
#include "platform/physics.h"
#include "player/player_controller.h"

using entity_test::Haunted;

namespace {

// MovePlayer runs a frame after each jump so that the trigger entry is reported before the caller
// checks anything.
struct Traps : Haunted {
  Traps() : Haunted(0) { Frame(); }
  void MovePlayer(eng::Vec3 p) {
    w.Obj("player")->transform().SetPosition(p);
    Frame();
  }
};

}  // namespace

TEST(SpiderKill, KillsThePlayerOnEveryEntryAndNothingElse) {
  Traps t;
  auto* spider = t.w.Get<SpiderKillScript>("spider");
  // The handler is called directly, so the result depends only on its own test of who entered, not
  // on where the crate lies.
  spider->OnTriggerEnter(*t.w.Obj("crate"));
  EXPECT_EQ(t.w.Count(R"("ev":"sound","object":"spider")"), 0);

  // The trace keeps earlier fades too, so the later checks count from this number.
  const int fades = t.w.Count(R"("ev":"clip","object":"fade","clip":"FadeIn")");
  t.MovePlayer({-30, 1, 0});
  EXPECT_EQ(t.w.Count(R"("ev":"sound","object":"spider","clip":"sounds/attack.wav")"), 1);
  EXPECT_TRUE(t.w.t.TraceHas(R"("ev":"clip","object":"blood","clip":"BloodFade")"));
  EXPECT_TRUE(t.w.t.TraceHas(R"("ev":"clip","object":"cam","clip":"Spider")"));
  EXPECT_TRUE(t.w.t.TraceHas(R"("ev":"anim","object":"spiderBody","trigger":"Attack")"));
  EXPECT_TRUE(t.w.Get<PlayerController>("player")->locked);
  // One frame past the 1 s wait, so the second fade has surely started.
  t.w.Run(1.02);
  EXPECT_EQ(t.w.Count(R"("ev":"clip","object":"fade","clip":"FadeIn")"), fades + 2) << "the catch's fade, then the 1 s kill wait";

  // The player has to leave the volume first; staying inside would give no new entry.
  t.MovePlayer({-50, 1, 0});
  t.MovePlayer({-30, 1, 0});
  EXPECT_EQ(t.w.Count(R"("ev":"sound","object":"spider","clip":"sounds/attack.wav")"), 2) << "no once-only guard";
}

TEST(FallDeath, TheColliderPutsThingsBackButNotThePlayer) {
  Traps t;
  auto* pit = t.w.Get<ItemRespawnKillPlayerScript>("pit");
  eng::Collision c;
  // A hand-made contact that carries only the other object, which is enough for the handler to
  // tell the player from things.
  c.other = t.w.Obj("player");
  const eng::Vec3 playerAt = t.playerPos();
  pit->OnCollisionEnter(c);
  EXPECT_EQ(t.playerPos(), playerAt);

  // A real contact: the crate falls onto the collider and comes back at the respawn point.
  bool back = false;
  // The limit of 200 frames, 4 s, ends the test if the crate never comes back.
  for (int i = 0; i < 200 && !back; ++i) {
    t.Frame();
    // Near and not equal, because the crate is a moving body and may already be falling again when
    // its position is read.
    back = eng::Vec3::Distance(t.w.Obj("crate")->transform().position(), {5, 3, 5}) < 0.3f;
  }
  EXPECT_TRUE(back);
}

TEST(FallDeath, TheLegBreakDeathGoesThroughTheCollidersKill) {
  Traps t;
  const int fades = t.w.Count(R"("ev":"clip","object":"fade","clip":"FadeIn")");
  t.w.Get<PlayerController>("player")->KillPlayerLevel2();
  EXPECT_TRUE(t.w.t.TraceHas(R"("ev":"clip","object":"blood","clip":"BloodFade")"));
  EXPECT_TRUE(t.w.t.TraceHas(R"("ev":"clip","object":"cam","clip":"Spider")"));
  EXPECT_TRUE(t.w.Get<PlayerController>("player")->locked);
  // The catch step fades at once; the kill wait fades again 1 s later.
  EXPECT_EQ(t.w.Count(R"("ev":"clip","object":"fade","clip":"FadeIn")"), fades + 1);
  // 0.98 s is one frame short of the wait, so the count must still stand at one; 0.04 s more
  // reaches 1.02 s and brings the second fade.
  t.w.Run(0.98);
  EXPECT_EQ(t.w.Count(R"("ev":"clip","object":"fade","clip":"FadeIn")"), fades + 1);
  t.w.Run(0.04);
  EXPECT_EQ(t.w.Count(R"("ev":"clip","object":"fade","clip":"FadeIn")"), fades + 2) << "the 1 s kill wait";
}
