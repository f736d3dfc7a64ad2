// The hunter's hide, where the woods' objective first sends the player, is not guarded: a player
// who walks there from the spawn along the signed way (the south path, the central clearing, the
// path west), reads the hunter's page on his table and then stays a minute by it is neither caught
// nor killed by the chainsaw stalker, on normal and hard, over five seeds. And the hide has its
// hiding place: the hunter's chest, a step from the table, which the saw does not see into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content_game.h"
#include "enemies/chainsaw_man_script.h"
#include "flow/game_controll.h"
#include "player/inventory.h"
#include "player/player_controller.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "world/doors/hide_place.h"
#include "world/doors/lock.h"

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
    const contenttest::Walked end = contenttest::WalkStraight(
        g.engine, g.Obj("player")->transform(), to, 0.4f, t, [&] { return Step(); }, [] { return false; });
    if (end == contenttest::Walked::Stuck) stuck = true;
    return end == contenttest::Walked::Arrived;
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

// The way on from the hide, as the signs and his page send the player: the ridge for the chest's
// key, then the shed for the shovel in his tool chest. Each site has a chest to get into a few steps
// off; a player who hears the saw rev (it has seen him) walks to the nearest one and gets in.
struct Leg {
  std::vector<eng::Vec3> way;
  const char* what;
};
const std::vector<eng::Vec3> kToTheRidgesKey = {{-9, 0, 3},  {0, 0, 0},      {0, 0, -14},        {0, 0, -18},
                                                {-4.5f, 0, -18}, {-14, 0, -18}, {-16.3f, 0, -18.1f}};
const eng::Vec3 kChestKey{-17.3f, 7.06f, -18.6f};
const std::vector<eng::Vec3> kToTheToolChest = {{-14, 0, -18}, {-4.5f, 0, -18}, {0, 0, -18},   {0, 0, -14},
                                                {0, 0, 0},     {14, 0, -10},    {17.5f, 0, -15}, {20.95f, 0, -18.2f}};
constexpr float kInTheChest = 30;  // how long the hidden player waits for the saw to give up

struct RouteRun : HideRun {
  using HideRun::HideRun;
  // Walks the legs; false at a catch, when stuck, or at the first rev (revs set).
  bool Walk(const std::vector<eng::Vec3>& way) {
    for (const eng::Vec3& p : way) {
      if (!WalkToUnlessRevs(p)) return false;
    }
    return true;
  }
  bool WalkToUnlessRevs(eng::Vec3 to) {
    const contenttest::Walked end = contenttest::WalkStraight(
        g.engine, g.Obj("player")->transform(), to, 0.4f, t, [&] { return Step(); },
        [&] { return !hiding && Revs(); });
    if (end == contenttest::Walked::Stuck) stuck = true;
    return end == contenttest::Walked::Arrived;
  }
  bool Revs() {
    if (revsAt < 0 && saw && (saw->Saw_Player || saw->Chasing)) {
      revsAt = t;
      revsWhere = g.Obj("player")->transform().position();
    }
    return revsAt >= 0;
  }
  // At the first rev: to the nearest chest, in, and still there until the saw gives up.
  bool HideInTheNearestChest() {
    hiding = true;
    HidePlace* nearest = nullptr;
    float best = 1e9f;
    const eng::Vec3 me = g.Obj("player")->transform().position();
    for (eng::Component* c : g.engine.scene()->components()) {
      auto* h = dynamic_cast<HidePlace*>(c);
      if (!h) continue;
      const float d = eng::Vec3::Distance(h->gameObject().transform().position(), me);
      if (d < best) best = d, nearest = h;
    }
    if (!nearest) return false;
    chestName = nearest->gameObject().id();
    chestDistance = best;
    // Up to its lid (the front is its local -Z), then in.
    const eng::Vec3 front = nearest->gameObject().transform().TransformPoint({0, 0, -1.1f});
    if (!WalkToUnlessRevs({front.x, 0, front.z})) return false;
    nearest->Interact();
    if (!pc->hidePlace) return false;
    for (float s = 0; s < kInTheChest; s += kDt)
      if (!Step()) return false;
    return true;
  }
  bool hiding = false;
  float revsAt = -1;
  eng::Vec3 revsWhere;
  std::string chestName;
  float chestDistance = -1;
};

// The hide, the ridge and the shed, walked as the signs and the page send the player, on normal and
// hard over five seeds: no death, or, where the saw comes, a player who gets into the nearest chest
// at its first rev survives it. The ridge's key and the shovel are taken on the way.
TEST(WoodsHide, TheHideTheRidgeAndTheShedNoDeathOrTheNearestChestSaves) {
  int rows = 0, failed = 0;
  std::string report;
  for (int difficulty : kDifficulties) {
    for (uint64_t seed : kSeeds) {
      ++rows;
      const std::string row = "difficulty " + std::to_string(difficulty) + " seed " + std::to_string(seed);
      SCOPED_TRACE(row);
      Game g(difficulty, seed);
      ASSERT_TRUE(g.LoadIndex(3));
      RouteRun r(g);
      ASSERT_TRUE(r.pc && r.gc && r.saw);
      ASSERT_TRUE(r.UntilControl()) << "the player never gets control";
      auto* inv = g.Get<Inventory>("player");
      std::string reached = "the spawn";
      bool on = r.Walk(kWayToTheHide);
      if (on) {
        reached = "the hide";
        LookAt(g, kNoteOnTheTable);
        g.Use();
        g.Seconds(1.0f);
        g.Get<eng::Button>("note_close")->Click();
        on = r.Walk(kToTheRidgesKey);
      }
      if (on) {
        reached = "the ridge";
        LookAt(g, kChestKey);
        g.Use();
        r.Step();
        EXPECT_EQ(inv->CurrentItemID, 3) << "the chest's key is not taken from the ledge";
        on = r.Walk(kToTheToolChest);
      }
      if (on) {
        reached = "the shed";
        const eng::Vec3 chest = g.Obj("tool_chest")->transform().position();
        LookAt(g, chest + eng::Vec3(0, 0.4f, 0));
        g.Use();
        r.Step();
        EXPECT_TRUE(g.Get<Lock>("tool_chest")->isOpen) << "the tool chest does not open with its key";
        for (float s = 0; s < 0.7f && on; s += kDt) on = r.Step() && !r.Revs();
        if (on) {
          LookAt(g, g.Obj("shovel")->transform().position());
          g.Use();
          on = r.Step();
          EXPECT_EQ(inv->CurrentItemID, 2) << "the shovel is not taken from the open chest";
        }
      }
      bool fair = !r.stuck && !r.Down();
      if (fair && !on && r.revsAt >= 0) fair = r.HideInTheNearestChest() && !r.Down();
      EXPECT_FALSE(r.stuck) << "stuck after " << reached << " at " << r.t << " s";
      if (!fair) {
        ++failed;
        const eng::Vec3 me = g.Obj("player")->transform().position(), it = g.Obj("chainsaw")->transform().position();
        report += "  " + row + ": after " + reached + (r.stuck ? ", stuck" : ", caught") + " at " + std::to_string(r.t) +
                  " s, the player at (" + std::to_string(me.x) + ", " + std::to_string(me.z) + "), the saw at (" +
                  std::to_string(it.x) + ", " + std::to_string(it.z) + ")" +
                  (r.revsAt < 0 ? std::string()
                                : "; revs at " + std::to_string(r.revsAt) + " s at (" + std::to_string(r.revsWhere.x) +
                                      ", " + std::to_string(r.revsWhere.z) + "), the nearest chest " + r.chestName +
                                      " " + std::to_string(r.chestDistance) + " m off") +
                  "\n";
      }
      if (std::getenv("WOODS_ROUTE_LOG"))
        std::printf("%s: %s, after %s, revs %.1f s at (%.1f, %.1f), chest %s %.1f m\n", row.c_str(),
                    fair ? (on ? "through" : "hid and lived") : "died", reached.c_str(), r.revsAt, r.revsWhere.x,
                    r.revsWhere.z, r.chestName.c_str(), r.chestDistance);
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

namespace {
// The shed's things answer the use key from where a player stands before them: the note on the
// crate is read, and the red tool chest, padlocked, says so.
TEST(WoodsHide, TheShedsNoteAndToolChestAnswerTheUseKey) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(3));
  g.Seconds(3.2f);
  const eng::Vec3 note = g.Obj("note_shed")->transform().position();
  g.Place({note.x, 0.91f, note.z + 1.1f}, 180, 0);
  LookAt(g, note);
  g.Use();
  EXPECT_TRUE(g.Obj("note_system")->activeInHierarchy()) << "the note on the shed's crate is not read";
  g.Get<eng::Button>("note_close")->Click();
  g.Seconds(0.5f);
  const eng::Vec3 chest = g.Obj("tool_chest")->transform().position();
  const eng::Vec3 front = g.Obj("tool_chest")->transform().TransformPoint({0, 0, 1.1f});
  g.Place({front.x, 0.91f, front.z}, 0, 0);
  LookAt(g, chest + eng::Vec3(0, 0.4f, 0));
  g.Use();
  g.Seconds(0.2f);
  EXPECT_FALSE(g.Get<Lock>("tool_chest")->isOpen);
  EXPECT_EQ(g.Get<eng::Label>("message")->text(), "The hunter's tool chest is padlocked.");
}
}  // namespace

namespace {
// Every place the objective sends the player to has a chest to get into a few steps off (6 m: under
// two and a half seconds at a walk).
TEST(WoodsHide, EverySiteHasAChestAFewStepsOff) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(3));
  const char* sites[] = {"note_hunter", "key_chest", "tool_chest", "grave_right", "grave_wrong", "gate"};
  for (const char* site : sites) {
    SCOPED_TRACE(site);
    ASSERT_NE(g.Obj(site), nullptr);
    const eng::Vec3 at = g.Obj(site)->transform().position();
    float nearest = 1e9f;
    for (eng::Component* c : g.engine.scene()->components())
      if (auto* h = dynamic_cast<HidePlace*>(c)) {
        const eng::Vec3 p = h->gameObject().transform().position();
        // On its own level: the ledge's chest for the key, the ground's for the rest.
        if (std::fabs(p.y - at.y) < 1.5f) nearest = std::min(nearest, eng::Vec3::Distance(p, at));
      }
    EXPECT_LT(nearest, 6.0f) << "the nearest chest to get into is " << nearest << " m off";
  }
}
}  // namespace

namespace {
// The whole way through on normal, as the objective and the signs send a newcomer: the hide and his
// page, the ridge's key, the shed's shovel, the right grave dug and its key, the gate and the track
// out to the good ending. The player hides as
// a newcomer who has read the page does: whenever the saw is in view (near, no trunk, rock or wall
// between) coming his way, or has seen him, he walks to the nearest chest, gets in and stays until
// it is calm and turned away or off, then goes on. Over a table of seeds he never dies.
struct ThroughRun : RouteRun {
  using RouteRun::RouteRun;
  static constexpr float kInView = 18;   // metres at which a newcomer makes out the saw in the mist
  static constexpr float kGoneOff = 14;  // and hears that its engine has gone off
  bool SawInView() {
    const eng::Vec3 eye = g.Obj("camera")->transform().position();
    const eng::Vec3 it = g.Obj("chainsaw")->transform().position() + eng::Vec3(0, 1.2f, 0);
    const eng::Vec3 d = it - eye;
    const float dist = d.Length();
    if (dist > kInView) return false;
    eng::RaycastHit hit;
    return !eng::PhysicsOf(*g.engine.scene()).Raycast(eye, d * (1.0f / dist), dist - 0.8f, hit, 1u);
  }
  // Its face towards the player (within its cone and a margin): it comes his way.
  bool Facing() {
    const eng::Transform& it = g.Obj("chainsaw")->transform();
    eng::Vec3 d = g.Obj("player")->transform().position() - it.position();
    d.y = 0;
    eng::Vec3 f = it.forward();
    f.y = 0;
    const float len = d.Length() * f.Length();
    return len > 0 && eng::Vec3::Dot(d, f) / len > std::cos(70.0f * eng::kPi / 180.0f);
  }
  bool Threat() { return (saw && (saw->Saw_Player || saw->Chasing)) || (SawInView() && Facing()); }
  // One walk to `to`; at a threat, into the nearest chest until it has passed, then on. False at a
  // death or when stuck.
  bool Leg(eng::Vec3 to) {
    for (int tries = 0; tries < 40; ++tries) {
      bool threat = false;
      const contenttest::Walked end = contenttest::WalkStraight(
          g.engine, g.Obj("player")->transform(), to, 0.4f, t, [&] { return Step(); },
          [&] { return threat = Threat(); });
      if (end == contenttest::Walked::Stuck) stuck = true;
      if (stuck || Down()) return false;
      if (!threat) return true;
      ++hides;
      if (std::getenv("WOODS_ROUTE_LOG")) {
        const eng::Vec3 me = g.Obj("player")->transform().position(), it = g.Obj("chainsaw")->transform().position();
        std::printf("  hide at %.0f s at (%.1f, %.1f), the saw at (%.1f, %.1f)%s\n", t, me.x, me.z, it.x, it.z,
                    saw->Chasing ? " chasing" : "");
      }
      if (!Hide()) return false;
    }
    pinned = true;  // the saw never left this way alone
    return false;
  }
  bool Walk(const std::vector<eng::Vec3>& way) {
    for (const eng::Vec3& p : way)
      if (!Leg(p)) return false;
    return true;
  }
  // To the nearest chest and in; out once the saw has been calm and out of sight for 3 s.
  bool Hide() {
    HidePlace* nearest = nullptr;
    float best = 1e9f;
    const eng::Vec3 me = g.Obj("player")->transform().position();
    for (eng::Component* c : g.engine.scene()->components())
      if (auto* h = dynamic_cast<HidePlace*>(c)) {
        const eng::Vec3 p = h->gameObject().transform().position();
        if (std::fabs(p.y - me.y) > 1.5f) continue;
        const float d = eng::Vec3::Distance(p, me);
        if (d < best) best = d, nearest = h;
      }
    if (!nearest) return false;
    farthestChest = std::max(farthestChest, best);
    const eng::Vec3 front = nearest->gameObject().transform().TransformPoint({0, 0, -1.1f});
    eng::Transform& body = g.Obj("player")->transform();
    g.engine.input().SetAxis("Vertical", 1.0f);
    for (float s = 0; s < 8; s += kDt) {
      eng::Vec3 d = front - body.position();
      d.y = 0;
      if (d.Length() < 0.4f) break;
      body.SetRotation(eng::Quat::Euler(eng::Vec3(0, std::atan2(d.x, d.z) * 180.0f / eng::kPi, 0)));
      if (!Step()) break;
    }
    g.engine.input().SetAxis("Vertical", 0.0f);
    if (Down()) return false;
    nearest->Interact();
    if (!pc->hidePlace) return false;
    // Out once its engine has been heard going off (calm, and far) for 3 s.
    float calm = 0;
    for (float s = 0; s < 90 && calm < 3; s += kDt) {
      if (!Step()) return false;
      const float far = eng::Vec3::Distance(g.Obj("chainsaw")->transform().position(), body.position());
      calm = (saw->Chasing || saw->Saw_Player || (far < kGoneOff && Facing())) ? 0 : calm + kDt;
    }
    nearest->ExitHidePlace();
    for (float s = 0; s < 1; s += kDt)
      if (!Step()) return false;
    return !pc->hidePlace;
  }
  void Wait(float seconds) {
    for (float s = 0; s < seconds && Step();) s += kDt;
  }
  int hides = 0;
  bool pinned = false;
  float farthestChest = 0;
};

TEST(WoodsHide, TheWholeWayOnNormalHidingWheneverTheSawIsInViewNoDeath) {
  const uint64_t seeds[] = {1, 2, 3, 4, 5, 6};
  const std::vector<eng::Vec3> toTheRidge = {{-18.2f, 0, 8.2f}, {-9, 0, 3},      {0, 0, 0},        {0, 0, -16.5f},
                                             {-4.5f, 0, -18},   {-13.5f, 0, -18}, {-16.3f, 0, -18.1f}};
  const std::vector<eng::Vec3> toTheGraves = {{14, 0, -10}, {0, 0, 0}, {12, 0, 8}, {14.4f, 0, 17}, {14.4f, 0, 19.3f}};
  const std::vector<eng::Vec3> toTheGate = {{12, 0, 8},   {0, 0, 0},   {-9, 0, 3},      {-17.5f, 0, 8.5f},
                                            {-12, 0, 17}, {-4, 0, 22}, {0, 0, 25.8f}};
  for (uint64_t seed : seeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Game g(1, seed);
    ASSERT_TRUE(g.LoadIndex(3));
    ThroughRun r(g);
    ASSERT_TRUE(r.pc && r.gc && r.saw);
    ASSERT_TRUE(r.UntilControl());
    auto* inv = g.Get<Inventory>("player");
    std::string reached = "the spawn";
    auto use = [&](eng::Vec3 at) {
      LookAt(g, at);
      g.Use();
      r.Step();
    };
    bool on = r.Walk(kWayToTheHide);
    if (on) {
      reached = "the hide";
      use(kNoteOnTheTable);
      g.Seconds(1.0f);
      g.Get<eng::Button>("note_close")->Click();
      on = r.Walk(toTheRidge);
    }
    if (on) {
      reached = "the ridge";
      use(kChestKey);
      EXPECT_EQ(inv->CurrentItemID, 3);
      on = r.Walk(kToTheToolChest);
    }
    if (on) {
      reached = "the shed";
      use(g.Obj("tool_chest")->transform().position() + eng::Vec3(0, 0.4f, 0));
      r.Wait(0.7f);
      use(g.Obj("shovel")->transform().position());
      EXPECT_EQ(inv->CurrentItemID, 2);
      on = !r.Down() && r.Walk(toTheGraves);
    }
    if (on) {
      reached = "the graves";
      use({14.4f, 0.25f, 21});
      r.Wait(1.6f);
      use(g.Obj("key_gate")->transform().position());
      EXPECT_EQ(inv->CurrentItemID, 1) << "the gate key is not taken from the right grave";
      on = !r.Down() && r.Walk(toTheGate);
    }
    if (on) {
      reached = "the gate";
      EXPECT_TRUE(g.Get<Lock>("grave_right")->isOpen) << "the right grave is not the one dug";
      EXPECT_FALSE(g.Get<Lock>("grave_wrong")->isOpen);
      use({0, 1.0f, 27});
      r.Wait(2.0f);
      EXPECT_TRUE(g.Get<Lock>("gate")->isOpen) << "the gate does not open with its key";
      on = !r.Down() && r.Walk({{0, 0, 28.6f}});
    }
    if (on) {
      // Out through the gate along the track: the chapter ends in its good ending.
      reached = "the track";
      eng::Transform& body = g.Obj("player")->transform();
      body.SetRotation(eng::Quat::Euler(eng::Vec3(0, 0, 0)));
      g.engine.input().SetAxis("Vertical", 1.0f);
      for (float s = 0; s < 20 && g.engine.scene()->name() == "Woods"; s += kDt) g.engine.Frame(kDt);
      g.engine.input().SetAxis("Vertical", 0.0f);
      EXPECT_EQ(g.engine.scene()->name(), "Chapter2Ending") << "the track out does not end the chapter well";
      on = g.engine.scene()->name() == "Chapter2Ending";
    }
    EXPECT_TRUE(on) << (r.stuck ? "stuck" : r.pinned ? "kept in the chests" : "killed") << " after " << reached << " at " << r.t << " s, after "
                    << r.hides << " hides";
    EXPECT_LT(r.farthestChest, 9.0f) << "a threat came where the nearest chest was far";
    if (std::getenv("WOODS_ROUTE_LOG"))
      std::printf("seed %llu: %s after %s at %.0f s, %d hides, farthest chest %.1f m\n",
                  static_cast<unsigned long long>(seed), on ? "through" : "failed", reached.c_str(), r.t, r.hides,
                  r.farthestChest);
  }
}
}  // namespace
