// The hunter's hide, where the woods' objective first sends the player, is not guarded: a player
// who walks there from the spawn along the signed way (the south path, the central clearing, the
// path west), reads the hunter's page on his table and then stays a minute by it is neither caught
// nor killed by the chainsaw stalker, on normal and hard, over five seeds. And the hide has its
// hiding place: the hunter's chest, a step from the table, which the saw does not see into.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content_game.h"
#include "enemies/chainsaw_man_script.h"
#include "flow/game_controll.h"
#include "player/player_controller.h"
#include "platform/navigation.h"
#include "platform/ui.h"
#include "world/doors/hide_place.h"

namespace {

using contenttest::Game;
using contenttest::kDt;

constexpr uint64_t kSeeds[] = {1, 2, 3, 4, 5};
constexpr int kDifficulties[] = {1, 2};
constexpr float kMinuteAtTheHide = 60;

// The signed way from the spawn to the hunter's table (x, z), as the signposts show it.
const std::vector<eng::Vec3> kWayToTheHide = {{0, 0, -14}, {0, 0, 0}, {-9, 0, 3}, {-18.2f, 0, 8.2f}, {-21.9f, 0, 10.3f}};
const eng::Vec3 kNoteOnTheTable{-22.6f, 1.02f, 11.3f};

struct HideRun {
  explicit HideRun(Game& game)
      : g(game), pc(game.Get<PlayerController>("player")), gc(game.Get<GameControll>("gc")),
        saw(game.Get<ChainsawManScript>("chainsaw")) {
    lives = gc ? gc->lifeCount : 0;
  }
  bool Down() const { return gc->lifeCount != lives || gc->playerDying() || (saw && saw->killedPlayer()); }
  // One frame; false once the player is caught or killed.
  bool Step() {
    g.engine.Frame(kDt);
    t += kDt;
    if (saw && saw->Chasing && seenAt < 0) {
      seenAt = t;
      seenFrom = g.Obj("chainsaw")->transform().position();
      seenWhere = g.Obj("player")->transform().position();
    }
    return !Down();
  }
  bool UntilControl() {
    for (float s = 0; s < 10; s += kDt) {
      if (!pc->locked && t > 0.5f) return true;
      Step();
    }
    return false;
  }
  // Walks to `to` as a player does: turned towards it, the stick forward. False at a catch or
  // when the player is stuck (no nearer for 4 s).
  bool WalkTo(eng::Vec3 to) {
    eng::Transform& body = g.Obj("player")->transform();
    float best = 1e9f, bestAt = t;
    g.engine.input().SetAxis("Vertical", 1.0f);
    bool ok = true;
    for (;;) {
      eng::Vec3 d = to - body.position();
      d.y = 0;
      const float left = d.Length();
      if (left < 0.4f) break;
      if (left < best - 0.05f) best = left, bestAt = t;
      if (t - bestAt > 4) {
        stuck = true;
        ok = false;
        break;
      }
      const float yaw = std::atan2(d.x, d.z) * 180.0f / eng::kPi;
      body.SetRotation(eng::Quat::Euler(eng::Vec3(0, yaw, 0)));
      if (!Step()) {
        ok = false;
        break;
      }
    }
    g.engine.input().SetAxis("Vertical", 0.0f);
    return ok;
  }
  Game& g;
  PlayerController* pc;
  GameControll* gc;
  ChainsawManScript* saw;
  int lives = 0;
  float t = 0;
  bool stuck = false;
  float seenAt = -1;  // the first chase: when, and where the saw and the player stood
  eng::Vec3 seenFrom, seenWhere;
};

// Turns the player where he stands to look at a point.
void LookAt(Game& g, eng::Vec3 at) {
  eng::Transform& body = g.Obj("player")->transform();
  eng::Vec3 eye = g.Obj("camera")->transform().position();
  eng::Vec3 d = at - eye;
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  body.SetRotation(eng::Quat::Euler(eng::Vec3(0, std::atan2(d.x, d.z) * 180.0f / eng::kPi, 0)));
  g.Obj("camera")->transform().SetLocalRotation(
      eng::Quat::Euler(eng::Vec3(std::atan2(-d.y, flat) * 180.0f / eng::kPi, 0, 0)));
}

TEST(WoodsHide, TheWayToTheHideAndAMinuteThereAfterItsPageIsReadNoDeath) {
  int rows = 0, failed = 0;
  std::string report;
  for (int difficulty : kDifficulties) {
    for (uint64_t seed : kSeeds) {
      ++rows;
      const std::string row = "difficulty " + std::to_string(difficulty) + " seed " + std::to_string(seed);
      SCOPED_TRACE(row);
      Game g(difficulty, seed);
      ASSERT_TRUE(g.LoadIndex(3));
      HideRun r(g);
      ASSERT_TRUE(r.pc && r.gc && r.saw);
      ASSERT_TRUE(r.UntilControl()) << "the player never gets control";
      bool alive = true;
      for (const eng::Vec3& p : kWayToTheHide)
        if (alive) alive = r.WalkTo(p);
      const float arrived = alive ? r.t : -1;
      float death = -1;
      if (!alive) {
        if (!r.stuck) death = r.t;
      } else {
        // His page, read and put down (time stands still while it is read).
        LookAt(g, kNoteOnTheTable);
        g.Use();
        EXPECT_TRUE(g.Obj("note_system")->activeInHierarchy()) << "the hunter's page is not read from his table";
        g.Seconds(2.0f);
        g.Get<eng::Button>("note_close")->Click();
        for (float s = 0; s < kMinuteAtTheHide && alive; s += kDt) alive = r.Step();
        if (!alive) death = r.t;
      }
      EXPECT_FALSE(r.stuck) << "stuck on the way at " << r.t << " s";
      EXPECT_LT(death, 0) << "caught " << death << " s into the chapter";
      if (death >= 0 || r.stuck) {
        ++failed;
        const eng::Vec3 me = g.Obj("player")->transform().position(), it = g.Obj("chainsaw")->transform().position();
        report += "  " + row + (r.stuck ? ": stuck" : ": caught at " + std::to_string(death) + " s") +
                  (arrived < 0 ? std::string(" on the way") : " (at the hide from " + std::to_string(arrived) + " s)") +
                  ", the player at (" + std::to_string(me.x) + ", " + std::to_string(me.z) + "), the saw at (" +
                  std::to_string(it.x) + ", " + std::to_string(it.z) + ")" +
                  (r.seenAt < 0 ? std::string()
                                : "; seen at " + std::to_string(r.seenAt) + " s at (" + std::to_string(r.seenWhere.x) +
                                      ", " + std::to_string(r.seenWhere.z) + ") from (" + std::to_string(r.seenFrom.x) +
                                      ", " + std::to_string(r.seenFrom.z) + ")") +
                  "\n";
      }
    }
  }
  if (failed) ADD_FAILURE() << failed << " of " << rows << " rows unfair:\n" << report;
}

// The hunter's chest by the table: got into in a step or two from it, and the saw, right before it
// and facing it, neither sees nor cuts the player inside.
TEST(WoodsHide, TheHuntersChestHidesThePlayerFromTheSaw) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(3));
  g.Seconds(3.2f);
  g.EndGrace();
  auto* chest = g.Get<HidePlace>("hide_chest");
  ASSERT_NE(chest, nullptr);
  eng::Vec3 at = g.Obj("hide_chest")->transform().position();
  EXPECT_LT(eng::Vec3::Distance(at, {kNoteOnTheTable.x, 0, kNoteOnTheTable.z}), 3.0f);
  chest->Interact();
  auto* pc = g.Get<PlayerController>("player");
  EXPECT_TRUE(pc->hidePlace);
  // The saw stands 3 m before the chest, facing it, for five seconds.
  auto* saw = g.Get<ChainsawManScript>("chainsaw");
  auto* agent = g.Get<eng::NavAgent>("chainsaw");
  ASSERT_TRUE(saw && agent);
  const eng::Vec3 before = g.Obj("hide_chest")->transform().TransformPoint({0, 0, -3.0f});
  auto stand = [&] {
    agent->Warp({before.x, 0, before.z});
    agent->speed = 0;
    g.Obj("chainsaw")->transform().LookAt({at.x, 0, at.z});
  };
  const int lives = g.Get<GameControll>("gc")->lifeCount;
  for (int i = 0; i < 250; ++i) {
    stand();
    g.engine.Frame(kDt);
    ASSERT_FALSE(saw->Saw_Player || saw->Chasing) << "seen inside the chest after " << i * kDt << " s";
  }
  EXPECT_FALSE(saw->killedPlayer());
  EXPECT_EQ(g.Get<GameControll>("gc")->lifeCount, lives);
  // Out of it, in front of it, he is seen at once.
  chest->ExitHidePlace();
  EXPECT_FALSE(pc->hidePlace);
  bool seen = false;
  for (int i = 0; i < 25 && !seen; ++i) {
    stand();
    g.engine.Frame(kDt);
    seen = saw->Saw_Player || saw->Chasing;
  }
  EXPECT_TRUE(seen) << "the saw standing before the chest does not see the player who left it";
  EXPECT_TRUE(g.Clean("woods"));
}

}  // namespace
