// The woods' things a newcomer must find and use: the graves (each mound used with the shovel from
// where a player stands, the right one told by the flowers on its cross at eye height), the shovel
// in its opened chest and the chest's key on the ledge (taken with the aim anywhere on them), the
// objective that goes back a line when a held item it needs is lost at a death, the trunks a player
// slide along (no gap between them that wedges him), and the graveyard a player can stand in on normal without the saw coming.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content_game.h"
#include "enemies/chainsaw_man_script.h"
#include "flow/game_controll.h"
#include "flow/objective.h"
#include "player/interact.h"
#include "player/inventory.h"
#include "player/player_controller.h"
#include "platform/physics.h"
#include "world/doors/lock.h"

namespace {

using contenttest::Game;
using contenttest::kDt;

// The objective's lines the woods' pickups lead to.
constexpr int kFindChestKey = 2, kOpenToolChest = 3, kFindGraves = 4, kTakeGraveKey = 5;
constexpr int kShovel = 2, kGateKey = 1, kChestKey = 3;

// Stands the player at `at` (on the ground) and aims the eye at `aim`.
void StandAndAim(Game& g, eng::Vec3 at, eng::Vec3 aim) {
  const eng::Vec3 eye{at.x, at.y + 0.91f + 0.7f, at.z};
  eng::Vec3 d = aim - eye;
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  g.Place({at.x, at.y + 0.91f, at.z}, std::atan2(d.x, d.z) * 180.0f / eng::kPi,
          std::atan2(-d.y, flat) * 180.0f / eng::kPi);
}

eng::GameObject* Aimed(Game& g) { return g.Get<Interact>("camera")->AimedObject(); }

// Puts an item straight into the hand, as if it had been picked up.
void Hold(Game& g, const char* id, int item) {
  g.Get<Inventory>("player")->AddItem(item, g.Obj(id));
  g.Seconds(0.1f);
}

// Where a player stands by a grave (offsets from its centre, x across, z along) and where on the
// mound he aims (offsets from its centre on the ground; y the height on the mound).
struct GraveCase {
  const char* stand;
  eng::Vec3 from;
  const char* aim;
  eng::Vec3 on;
};
const GraveCase kGraveCases[] = {
    {"at the foot", {0, 0, -1.8f}, "the mound's top", {0, 0.34f, 0}},
    {"at the foot", {0, 0, -1.8f}, "its near end", {0, 0.2f, -0.7f}},
    {"at the foot", {0, 0, -1.8f}, "its far end", {0, 0.2f, 0.7f}},
    {"at the foot, a step back", {0, 0, -2.4f}, "the mound's top", {0, 0.34f, 0}},
    {"beside it", {1.4f, 0, 0}, "the mound's top", {0, 0.34f, 0}},
    {"beside it", {1.4f, 0, 0}, "its near side", {0.35f, 0.22f, 0.3f}},
    {"on the other side", {-1.4f, 0, 0.4f}, "the mound's top", {0, 0.34f, -0.3f}},
    {"at its foot's corner", {1.0f, 0, -1.6f}, "the mound's top", {0, 0.34f, 0}},
};

TEST(WoodsGraves, EveryMoundIsUsedAimedAtAnywhereFromWhereAPlayerStands) {
  for (const char* grave : {"grave_right", "grave_wrong"}) {
    Game g(1);
    ASSERT_TRUE(g.LoadIndex(3));
    g.Seconds(3.2f);
    Hold(g, "shovel", kShovel);
    const eng::Transform& t = g.Obj(grave)->transform();
    for (const GraveCase& c : kGraveCases) {
      SCOPED_TRACE(std::string(grave) + ", " + c.stand + ", aimed at " + c.aim);
      StandAndAim(g, t.TransformPoint(c.from), t.TransformPoint(c.on));
      EXPECT_EQ(Aimed(g), g.Obj(grave));
      EXPECT_TRUE(g.Get<Interact>("camera")->aimingAtUsable) << "the dot stays dim over the mound";
    }
    // And the press digs it.
    const GraveCase& first = kGraveCases[0];
    StandAndAim(g, t.TransformPoint(first.from), t.TransformPoint(first.on));
    g.Use();
    g.Seconds(1.5f);
    EXPECT_TRUE(g.Get<Lock>(grave)->isOpen) << grave << " is not dug";
    // What it uncovers is taken from the same place.
    const char* key = std::string(grave) == "grave_right" ? "key_gate" : "key_gate_wrong";
    StandAndAim(g, t.TransformPoint(first.from), g.Obj(key)->transform().position());
    EXPECT_EQ(Aimed(g), g.Obj(key)) << "the dug grave's key is not what the aim finds";
    g.Use();
    g.Seconds(0.2f);
    EXPECT_EQ(g.Get<Inventory>("player")->CurrentItemID, kGateKey);
  }
}

// The right grave is told by the flowers on its cross, at eye height by its head: a player who
// stands before the graves and looks level sees them above the middle of the view, where the held
// shovel (at the bottom of the view) does not cover them.
TEST(WoodsGraves, TheRightGravesFlowersHangAtEyeHeightOnItsCross) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(3));
  const eng::Vec3 grave = g.Obj("grave_right")->transform().position();
  const eng::Vec3 wrong = g.Obj("grave_wrong")->transform().position();
  int heads = 0;
  for (int i = 0; i < 12; ++i) {
    eng::GameObject* head = g.Obj("flower_head" + std::to_string(i));
    if (!head) continue;
    ++heads;
    const eng::Vec3 p = head->transform().position();
    SCOPED_TRACE("flower_head" + std::to_string(i));
    EXPECT_GT(p.y, 1.1f);
    EXPECT_LT(p.y, 1.9f);
    const eng::Vec3 flat{p.x, 0, p.z};
    EXPECT_LT(eng::Vec3::Distance(flat, grave), 1.6f) << "not by the right grave";
    EXPECT_LT(eng::Vec3::Distance(flat, grave), eng::Vec3::Distance(flat, wrong));
    // From the path's end 4 m short of the graves, looking level: above 8 degrees under the eye.
    const eng::Vec3 eye{grave.x + 1.6f, 1.61f, grave.z - 4.0f};
    const eng::Vec3 d = p - eye;
    EXPECT_GT(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * 180.0f / eng::kPi, -8.0f);
  }
  EXPECT_GE(heads, 3) << "no bunch of flowers on the cross";
}

// The shovel in the opened tool chest and the chest's key on the ledge answer the aim anywhere on
// them, from where a player stands before them: the blade, the handle's end, a little off the key.
TEST(WoodsGraves, TheShovelAndTheChestKeyAreTakenAimedAtAnywhereOnThem) {
  struct Case {
    const char* item;
    int id;
    eng::Vec3 local;  // the aim, in the item's own frame
    eng::Vec3 stand;  // where the player stands: before the chest, in its frame; by the key, off it
  };
  const eng::Vec3 front{0, 0, 1.1f}, frontLeft{-0.8f, 0, 1.0f}, frontRight{0.8f, 0, 1.0f}, back{0, 0, 2.0f};
  const eng::Vec3 byKey{1.0f, 0, 0.6f}, byKeyNorth{0, 0, 1.1f}, byKeyEast{1.4f, 0, 0};
  const Case cases[] = {
      {"shovel", kShovel, {0, 0, -0.42f}, front},  // the blade
      {"shovel", kShovel, {0, 0, -0.52f}, front},  // its edge
      {"shovel", kShovel, {0, 0, 0.45f}, front},   // the handle's end
      {"shovel", kShovel, {0, 0, 0}, front},
      {"shovel", kShovel, {0, 0, -0.42f}, frontLeft},
      {"shovel", kShovel, {0, 0, -0.42f}, frontRight},
      {"shovel", kShovel, {0, 0, 0.45f}, frontLeft},
      {"shovel", kShovel, {0, 0, -0.42f}, back},
      {"shovel", kShovel, {0.1f, 0, -0.45f}, frontRight},
      {"key_chest", kChestKey, {0, 0, 0}, byKey},
      {"key_chest", kChestKey, {0.18f, 0, 0}, byKey},
      {"key_chest", kChestKey, {-0.18f, 0.02f, 0.15f}, byKey},
      {"key_chest", kChestKey, {0.1f, 0.08f, -0.18f}, byKey},
      {"key_chest", kChestKey, {0.2f, 0.05f, 0.2f}, byKeyNorth},
      {"key_chest", kChestKey, {-0.2f, 0.05f, -0.1f}, byKeyEast},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " from (" + std::to_string(c.stand.x) + ", " + std::to_string(c.stand.z) + ") aimed at (" + std::to_string(c.local.x) + ", " + std::to_string(c.local.y) +
                 ", " + std::to_string(c.local.z) + ")");
    Game g(1);
    ASSERT_TRUE(g.LoadIndex(3));
    g.Seconds(3.2f);
    eng::Vec3 stand;
    if (std::string(c.item) == "shovel") {
      // The chest opened with its key, the shovel up out of it.
      Hold(g, "key_chest", kChestKey);
      const eng::Transform& chest = g.Obj("tool_chest")->transform();
      const eng::Vec3 opener = chest.TransformPoint(front);
      StandAndAim(g, {opener.x, 0, opener.z}, chest.position() + eng::Vec3(0, 0.4f, 0));
      g.Use();
      g.Seconds(1.0f);
      ASSERT_TRUE(g.Get<Lock>("tool_chest")->isOpen);
      stand = chest.TransformPoint(c.stand);
    } else {
      const eng::Vec3 key = g.Obj("key_chest")->transform().position();
      stand = {key.x + c.stand.x, key.y - 0.06f, key.z + c.stand.z};
    }
    const eng::Vec3 aim = g.Obj(c.item)->transform().TransformPoint(c.local);
    StandAndAim(g, {stand.x, stand.y < 1 ? 0 : stand.y, stand.z}, aim);
    EXPECT_EQ(Aimed(g), g.Obj(c.item));
    g.Use();
    g.Seconds(0.2f);
    EXPECT_EQ(g.Get<Inventory>("player")->CurrentItemID, c.id) << "not taken";
  }
}

// A held item the objective still needs, lost at a death, takes the objective back to the line that
// gets it; an item used up (the shovel in the dug grave) or one the objective is past leaves it.
TEST(WoodsGraves, AHeldItemLostAtADeathTakesTheObjectiveBackToTheLineThatGetsIt) {
  struct Case {
    const char* what;
    int reached;      // the line the objective is on
    const char* held; // the item in the hand at the death (null: none)
    int item;
    int after;        // the line after the death
  };
  const Case cases[] = {
      {"the chest's key", kOpenToolChest, "key_chest", kChestKey, kFindChestKey},
      {"the shovel", kFindGraves, "shovel", kShovel, kOpenToolChest},
      {"the gate key", kTakeGraveKey + 1, "key_gate", kGateKey, kTakeGraveKey},
      {"an empty hand", kFindGraves, nullptr, 0, kFindGraves},
      {"the shovel on the chest's line", kOpenToolChest, "shovel", kShovel, kOpenToolChest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g(1);
    ASSERT_TRUE(g.LoadIndex(3));
    g.Seconds(3.2f);
    auto* objective = g.Get<Objective>("objective");
    ASSERT_NE(objective, nullptr);
    objective->Reach(c.reached);
    ASSERT_EQ(objective->step, c.reached);
    if (c.held) Hold(g, c.held, c.item);
    g.Get<GameControll>("gc")->LoseHeldItem();
    EXPECT_EQ(objective->step, c.after);
    EXPECT_EQ(objective->text(), objective->steps[static_cast<size_t>(c.after)].text);
    EXPECT_EQ(g.Get<Inventory>("player")->CurrentItemID, -1);
  }
}

// The opened tool chest has nothing left to do: the dot does not light over it for nothing. Aimed
// at anywhere on it, the aim finds the shovel it holds (and a press takes it) or nothing.
TEST(WoodsGraves, TheOpenedToolChestLightsTheDotOnlyForTheShovelInIt) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(3));
  g.Seconds(3.2f);
  Hold(g, "key_chest", kChestKey);
  const eng::Transform& chest = g.Obj("tool_chest")->transform();
  const eng::Vec3 front = chest.TransformPoint({0, 0, 1.1f});
  StandAndAim(g, {front.x, 0, front.z}, chest.position() + eng::Vec3(0, 0.4f, 0));
  g.Use();
  g.Seconds(1.0f);
  ASSERT_TRUE(g.Get<Lock>("tool_chest")->isOpen);
  auto* interact = g.Get<Interact>("camera");
  int shovel = 0;
  for (eng::Vec3 stand : {eng::Vec3(0, 0, 1.1f), eng::Vec3(0.9f, 0, 0.9f), eng::Vec3(-0.9f, 0, 0.9f), eng::Vec3(0, 0, 1.8f)})
    for (float x : {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f})
      for (float y : {0.15f, 0.35f, 0.55f}) {
        SCOPED_TRACE("from (" + std::to_string(stand.x) + ", " + std::to_string(stand.z) + ") at (" + std::to_string(x) +
                     ", " + std::to_string(y) + ")");
        const eng::Vec3 at = chest.TransformPoint(stand);
        StandAndAim(g, {at.x, 0, at.z}, chest.TransformPoint({x, y, 0.2f}));
        eng::GameObject* aimed = Aimed(g);
        EXPECT_NE(aimed, g.Obj("tool_chest")) << "the dot lights over the opened chest, and a press does nothing";
        if (aimed == g.Obj("shovel")) ++shovel;
        EXPECT_EQ(interact->aimingAtUsable, aimed != nullptr);
      }
  EXPECT_GT(shovel, 0) << "aimed at the chest, the aim never finds the shovel in it";
}

// The shovel lost at a death lies again in the open tool chest, as big as it was, and is taken from
// there as the first time: the objective goes back to the chest's line and on again.
TEST(WoodsGraves, TheShovelLostAtADeathIsTakenAgainFromItsChest) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(3));
  g.Seconds(3.2f);
  auto* objective = g.Get<Objective>("objective");
  auto* inv = g.Get<Inventory>("player");
  objective->Reach(kOpenToolChest);
  Hold(g, "key_chest", kChestKey);
  const eng::Transform& chest = g.Obj("tool_chest")->transform();
  const eng::Vec3 front = chest.TransformPoint({0, 0, 1.1f});
  StandAndAim(g, {front.x, 0, front.z}, chest.position() + eng::Vec3(0, 0.4f, 0));
  g.Use();
  g.Seconds(1.0f);
  ASSERT_TRUE(g.Get<Lock>("tool_chest")->isOpen);
  eng::Transform& shovel = g.Obj("shovel")->transform();
  const eng::Vec3 blade = shovel.TransformPoint({0, 0, -0.42f}), size = shovel.lossyScale();
  StandAndAim(g, {front.x, 0, front.z}, blade);
  g.Use();
  g.Seconds(0.2f);
  ASSERT_EQ(inv->CurrentItemID, kShovel);
  EXPECT_EQ(objective->step, kFindGraves);
  g.Get<GameControll>("gc")->LoseHeldItem();
  EXPECT_EQ(objective->step, kOpenToolChest);
  EXPECT_LT(eng::Vec3::Distance(shovel.TransformPoint({0, 0, -0.42f}), blade), 0.01f) << "not back where it lay";
  EXPECT_LT(eng::Vec3::Distance(shovel.lossyScale(), size), 0.01f) << "back at another size";
  StandAndAim(g, {front.x, 0, front.z}, blade);
  EXPECT_EQ(Aimed(g), g.Obj("shovel"));
  g.Use();
  g.Seconds(0.2f);
  EXPECT_EQ(inv->CurrentItemID, kShovel) << "the returned shovel is not taken again";
  EXPECT_EQ(objective->step, kFindGraves);
}

// The trunks: (x, z, radius) of every trunk's capsule.
struct Trunk {
  eng::GameObject* object;
  float x, z, r;
};
std::vector<Trunk> Trunks(Game& g) {
  std::vector<Trunk> out;
  for (int i = 1; i < 1000; ++i) {
    eng::GameObject* t = g.Obj("tree" + std::to_string(i));
    if (!t) continue;
    if (!t->GetComponent<eng::CapsuleCollider>()) continue;
    const eng::Vec3 p = t->transform().position();
    out.push_back({t, p.x, p.z, 0.5f * t->transform().lossyScale().x});
  }
  return out;
}

// No two trunks leave a gap that looks open but holds the player: wide enough to walk through (the
// capsule's 0.7 m and a margin) or closed.
TEST(WoodsGraves, NoGapBetweenTrunksWedgesThePlayer) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(3));
  const std::vector<Trunk> trunks = Trunks(g);
  ASSERT_GT(trunks.size(), 100u);
  for (size_t i = 0; i < trunks.size(); ++i)
    for (size_t j = i + 1; j < trunks.size(); ++j) {
      const Trunk &a = trunks[i], &b = trunks[j];
      const float gap = std::hypot(a.x - b.x, a.z - b.z) - a.r - b.r;
      EXPECT_FALSE(gap >= 0 && gap < 1.2f) << a.object->id() << " and " << b.object->id() << " leave " << gap << " m";
    }
}

// Walked into a little off its middle, a trunk by the path turns the player aside along it: he
// gets past it (from four sides, wherever no other trunk stands in the way).
TEST(WoodsGraves, APlayerWalkingIntoATrunkSlidesPastIt) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(3));
  g.Seconds(3.2f);
  g.EndGrace();
  const std::vector<Trunk> trunks = Trunks(g);
  // Rocks stand in the way too (their box's footprint, as a circle round it).
  std::vector<Trunk> inTheWay = trunks;
  for (int i = 0; i < 100; ++i)
    if (eng::GameObject* rock = g.Obj("rock" + std::to_string(i))) {
      const eng::Vec3 p = rock->transform().position(), s = rock->transform().lossyScale();
      inTheWay.push_back({rock, p.x, p.z, 0.5f * std::hypot(s.x, s.z)});
    }
  // The trunks standing by the paths (where the generator sets a few on purpose).
  const eng::Vec3 byThePaths[] = {{2.6f, 0, -20}, {-2.7f, 0, -9}, {-6, 0, 5.5f}, {-14.5f, 0, 4.2f}, {8, 0, 2.5f},
                                  {8.2f, 0, -3.2f}, {-10, 0, 14.5f}};
  int walks = 0;
  for (eng::Vec3 want : byThePaths) {
    const Trunk* trunk = nullptr;
    for (const Trunk& t : trunks)
      if (std::hypot(t.x - want.x, t.z - want.z) < 0.8f) trunk = &t;
    if (!trunk) continue;
    for (float deg : {0.0f, 90.0f, 180.0f, 270.0f}) {
      SCOPED_TRACE(trunk->object->id() + " from " + std::to_string(static_cast<int>(deg)) + " degrees");
      const float a = deg * eng::kPi / 180.0f;
      const eng::Vec3 dir{std::sin(a), 0, std::cos(a)}, side{dir.z, 0, -dir.x};
      const eng::Vec3 at{trunk->x, 0, trunk->z};
      const eng::Vec3 from = at - dir * (trunk->r + 1.4f) + side * 0.2f, to = at + dir * (trunk->r + 1.6f) + side * 0.2f;
      bool clear = true;
      for (const Trunk& o : inTheWay) {
        if (o.object == trunk->object) continue;
        // The other trunk's distance to the walk's line.
        const eng::Vec3 d = to - from, p = eng::Vec3(o.x, 0, o.z) - from;
        const float k = std::max(0.0f, std::min(1.0f, eng::Vec3::Dot(p, d) / eng::Vec3::Dot(d, d)));
        if ((p - d * k).Length() < o.r + 1.2f) clear = false;
      }
      if (!clear) continue;
      ++walks;
      g.Place({from.x, 0.91f, from.z}, deg, 0);
      float clock = 0;
      const contenttest::Walked end = contenttest::WalkStraight(
          g.engine, g.Obj("player")->transform(), {to.x, 0, to.z}, 0.4f, clock,
          [&] {
            g.engine.Frame(kDt);
            clock += kDt;
            return clock < 8;
          },
          [] { return false; });
      EXPECT_EQ(end, contenttest::Walked::Arrived) << "held against the trunk";
    }
  }
  EXPECT_GE(walks, 8);
}

// On normal, a player who stands among the graves for a minute (reading the markers, digging) is
// not seen by the patrolling saw, over five seeds.
TEST(WoodsGraves, AMinuteAmongTheGravesOnNormalTheSawDoesNotCome) {
  for (uint64_t seed : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Game g(1, seed);
    ASSERT_TRUE(g.LoadIndex(3));
    g.Seconds(3.2f);
    const eng::Vec3 grave = g.Obj("grave_right")->transform().position();
    g.Place({grave.x + 1.6f, 0.91f, grave.z - 2.2f}, 0, 10);
    auto* saw = g.Get<ChainsawManScript>("chainsaw");
    float seenAt = -1;
    for (float t = 0; t < 60 && seenAt < 0; t += kDt) {
      g.engine.Frame(kDt);
      if (saw->Saw_Player || saw->Chasing) seenAt = t;
    }
    EXPECT_LT(seenAt, 0) << "seen after " << seenAt << " s";
  }
}

}  // namespace
