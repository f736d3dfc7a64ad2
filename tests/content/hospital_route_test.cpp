// The hospital's way out, walked as its objective sends a newcomer, on normal over a table of seeds:
// from the spawn east to the chained exit, the office's note, the ward key in the store room, the
// padlock key in ward 2, and out through the exit; at a walk, looking where he goes. Whenever the
// stalker comes into his view, or he hears its heavy steps close by, he gets under the nearest bed he can reach (an open room's or one along
// the corridor), stays there until it has walked off, and goes on. He is never caught.
//
// And the way has its hiding places: from every stretch of the corridor a bed is a few steps off,
// and the stalker's steps are heard from farther than it sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "content_game.h"
#include "enemies/enemy.h"
#include "flow/captions.h"
#include "flow/game_controll.h"
#include "player/inventory.h"
#include "player/player_controller.h"
#include "platform/audio.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "world/doors/door.h"
#include "world/doors/hide_place.h"
#include "world/doors/lock.h"

namespace {

using contenttest::Game;
using contenttest::kDt;

constexpr uint64_t kSeeds[] = {1, 2, 3, 4, 5, 6};
constexpr float kRoomDoors[] = {-10, 0, 7};  // the east corridor's doors, north and south alike
constexpr float kSeeFar = 20;                 // how far the player makes out the stalker down a corridor
constexpr float kViewHalfWidth = 45;          // degrees either side of where he looks
constexpr float kCloseSteps = 8;              // how near the stalker's steps make him hide

float Flat(eng::Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// The east wing's rooms open off the corridor by one door each: a point in a room is reached through
// its door.
bool InRoom(eng::Vec3 p) { return std::fabs(p.z) > 1.5f && p.x > -15 && p.x < 15; }
float DoorOf(eng::Vec3 p) {
  float best = kRoomDoors[0];
  for (float x : kRoomDoors)
    if (std::fabs(p.x - x) < std::fabs(p.x - best)) best = x;
  return best;
}
// The way from one point to another: out of a room by its door, along the corridor's middle, into a
// room by its door.
std::vector<eng::Vec3> Way(eng::Vec3 from, eng::Vec3 to) {
  std::vector<eng::Vec3> way;
  const bool sameRoom = InRoom(from) && InRoom(to) && DoorOf(from) == DoorOf(to) && (from.z > 0) == (to.z > 0);
  if (!sameRoom) {
    if (InRoom(from)) {
      const float s = from.z > 0 ? 1.0f : -1.0f;
      way.push_back({DoorOf(from), 0, s * 2.2f});
      way.push_back({DoorOf(from), 0, 0});
    }
    if (InRoom(to)) {
      const float s = to.z > 0 ? 1.0f : -1.0f;
      way.push_back({DoorOf(to), 0, 0});
      way.push_back({DoorOf(to), 0, s * 2.2f});
    } else if (InRoom(from)) {
      way.push_back({to.x, 0, 0});
    }
  }
  way.push_back({to.x, 0, to.z});
  return way;
}

struct Newcomer {
  explicit Newcomer(Game& game)
      : g(game), pc(game.Get<PlayerController>("player")), gc(game.Get<GameControll>("gc")),
        stalker(game.Get<Enemy>("stalker")) {
    lives = gc ? gc->lifeCount : 0;
  }
  // Caught: a catch begun, a death under way or a life lost (the ending also holds the player still).
  bool Down() const { return gc->lifeCount != lives || gc->playerDying() || stalker->catchState() != 0; }
  eng::Vec3 Me() { return g.Obj("player")->transform().position(); }

  // The stalker is in his view: ahead within his view's width, not too far, no wall between.
  bool SeesTheStalker() {
    eng::GameObject* body = g.Obj("stalker");
    if (!body || !body->activeInHierarchy()) return false;
    const eng::Vec3 eye = g.Obj("camera")->transform().position();
    const eng::Vec3 head = g.Obj("stalker_head")->transform().position();
    eng::Vec3 d = head - eye;
    const float far = d.Length();
    if (far > kSeeFar || far < 0.1f) return false;
    eng::Vec3 ahead = g.Obj("player")->transform().forward();
    const float cosine = (ahead.x * d.x + ahead.z * d.z) / (Flat(ahead) * Flat(d) + 1e-6f);
    if (cosine < std::cos(kViewHalfWidth * eng::kDeg2Rad)) return false;
    eng::RaycastHit hit;
    const uint32_t walls = (1u << 0) | (1u << 10);
    return !eng::PhysicsOf(*g.engine.scene()).Raycast(eye, d * (1.0f / far), far - 0.3f, hit, walls);
  }

  // Nothing between his eyes and its head, and not far (wherever he looks).
  bool InSight() {
    const eng::Vec3 eye = g.Obj("camera")->transform().position();
    const eng::Vec3 d = g.Obj("stalker_head")->transform().position() - eye;
    const float far = d.Length();
    if (far > 12) return false;
    eng::RaycastHit hit;
    return !eng::PhysicsOf(*g.engine.scene()).Raycast(eye, d * (1.0f / far), far - 0.3f, hit, (1u << 0) | (1u << 10));
  }
  // Its steps loud, a few metres off (it walks or runs; through a wall or not).
  bool HearsItClose() {
    auto* steps = g.Get<eng::AudioSource>("stalker");
    auto* agent = g.Get<eng::NavAgent>("stalker");
    if (!steps || !agent || !g.Obj("stalker")->activeInHierarchy()) return false;
    const eng::Vec3 v = agent->velocity();
    const eng::Vec3 at = g.Obj("stalker")->transform().position(), me = Me();
    return Flat(v) > 0.3f && Flat(at - me) < kCloseSteps && std::fabs(at.y - me.y) < 2;
  }
  // One frame; false once the player is caught.
  bool Step() {
    g.engine.Frame(kDt);
    t += kDt;
    if (log && std::string(stalker->mode()) != lastMode) {
      lastMode = std::string(stalker->mode());
      const eng::Vec3 me = Me(), it = g.Obj("stalker")->transform().position();
      const eng::Vec3 f = g.Obj("stalker_head")->transform().forward();
      std::printf("  %.2f s: the stalker %s at (%.1f, %.1f) facing (%.2f, %.2f), the player at (%.1f, %.1f)\n", t,
                  lastMode.c_str(), it.x, it.z, f.x, f.z, me.x, me.z);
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
  // Walks straight to `to`, turned towards it, the stick forward; false when caught, stuck, or (when
  // `wary`) at the sight of the stalker.
  bool Straight(eng::Vec3 to, bool wary) {
    const contenttest::Walked end = contenttest::WalkStraight(
        g.engine, g.Obj("player")->transform(), to, 0.3f, t, [&] { return Step(); },
        [&] { return wary && (SeesTheStalker() || HearsItClose()); });
    if (end == contenttest::Walked::Stuck) stuck = true;
    return end == contenttest::Walked::Arrived;
  }
  // Walks to `to` by the doors and the corridor, hiding whenever the stalker comes into view.
  bool WalkTo(eng::Vec3 to) {
    for (int tries = 0; tries < 12; ++tries) {
      bool arrived = true;
      for (const eng::Vec3& p : Way(Me(), to)) {
        if (!Straight(p, true)) {
          arrived = false;
          break;
        }
      }
      if (arrived) return true;
      if (stuck || Down()) return false;
      if (!Hide()) return false;
    }
    return false;
  }
  // Whether a bed can be got to now: along the corridor, or in a room whose door is open.
  bool Reachable(const HidePlace& h) {
    const eng::Vec3 p = h.gameObject().transform().position();
    if (p.y > 2 || p.x < -15.5f || p.x > 15) return false;  // the east wing's ground floor
    if (!InRoom(p)) return true;
    if (InRoom(Me()) && DoorOf(Me()) == DoorOf(p) && (Me().z > 0) == (p.z > 0)) return true;
    static const char* kDoors[2][3] = {{"door_s1", "door_s2", "door_s3"}, {"door_n1", "door_n2", "door_n3"}};
    const int side = p.z > 0 ? 1 : 0;
    const int k = DoorOf(p) < -5 ? 0 : DoorOf(p) < 3 ? 1 : 2;
    Door* door = g.Get<Door>(kDoors[side][k]);
    return door && door->state != 0;
  }
  float WayLength(eng::Vec3 to) {
    float len = 0;
    eng::Vec3 at = Me();
    for (const eng::Vec3& p : Way(at, to)) {
      len += Flat(p - at);
      at = p;
    }
    return len;
  }
  // To the nearest bed within reach, under it, and there until the stalker has walked off.
  bool Hide() {
    ++hides;
    HidePlace* nearest = nullptr;
    eng::Vec3 front;
    float best = 1e9f;
    for (eng::Component* c : g.engine.scene()->components()) {
      auto* h = dynamic_cast<HidePlace*>(c);
      if (!h || !h->enterPlace || !Reachable(*h)) continue;
      // The side one gets in from: a bed's local -X, a chest's local -Z.
      const eng::Transform& tr = h->gameObject().transform();
      const eng::Vec3 f = tr.TransformPoint(h->hidePlaceType == HidePlaceType::bed ? eng::Vec3(-1.0f, 0, 0) : eng::Vec3(0, 0, -1.0f));
      const float d = WayLength(f);
      if (d < best) best = d, nearest = h, front = f;
    }
    if (log) std::printf("  %.2f s: %s it, hides under %s %.1f m off\n", t, SeesTheStalker() ? "sees" : "hears",
                         nearest ? nearest->gameObject().id().c_str() : "-", best);
    if (!nearest) return false;
    farthestRun = std::max(farthestRun, best);
    for (const eng::Vec3& p : Way(Me(), front))
      if (!Straight(p, false)) return false;
    nearest->Interact();
    if (!pc->hidePlace) return false;
    // Out again once it has been neither seen nor heard close by for a while, walking its rounds.
    float clear = 0;
    for (float s = 0; s < 300; s += kDt) {
      if (!Step()) return false;
      clear = (stalker->mode() == "patrol" && !InSight() && !HearsItClose()) ? clear + kDt : 0;
      if (clear > 3 && s > 5) break;
    }
    nearest->ExitHidePlace();
    for (int i = 0; i < 40; ++i)
      if (!Step()) return false;
    return !pc->hidePlace;
  }
  // Turns the player and his view to a point where he stands.
  void LookAt(eng::Vec3 at) {
    eng::Transform& body = g.Obj("player")->transform();
    eng::Vec3 eye = g.Obj("camera")->transform().position();
    eng::Vec3 d = at - eye;
    body.SetRotation(eng::Quat::Euler(eng::Vec3(0, std::atan2(d.x, d.z) * 180.0f / eng::kPi, 0)));
    g.Obj("camera")->transform().SetLocalRotation(
        eng::Quat::Euler(eng::Vec3(std::atan2(-d.y, Flat(d)) * 180.0f / eng::kPi, 0, 0)));
  }
  // Looks at a thing and presses Use; the view level again after.
  bool UseAt(eng::Vec3 at) {
    LookAt(at);
    g.engine.input().PressButton("Interact");
    const bool ok = Step();
    g.Obj("camera")->transform().SetLocalRotation(eng::Quat::Identity());
    return ok;
  }
  bool Wait(float s) {
    for (float w = 0; w < s; w += kDt)
      if (!Step()) return false;
    return true;
  }
  Game& g;
  PlayerController* pc;
  GameControll* gc;
  Enemy* stalker;
  int lives = 0;
  float t = 0;
  bool stuck = false;
  int hides = 0;
  bool log = std::getenv("HOSPITAL_ROUTE_LOG") != nullptr;
  std::string lastMode;
  float farthestRun = 0;  // the longest way to a bed he had to take
};

TEST(HospitalRoute, ANewcomerWhoHidesWhenHeSeesTheStalkerGetsOutOnNormal) {
  int failed = 0;
  std::string report;
  for (uint64_t seed : kSeeds) {
    const std::string row = "seed " + std::to_string(seed);
    SCOPED_TRACE(row);
    Game g(1, seed);
    ASSERT_TRUE(g.LoadIndex(2));
    Newcomer n(g);
    ASSERT_TRUE(n.pc && n.gc && n.stalker);
    ASSERT_TRUE(n.UntilControl()) << "the player never gets control";
    auto* inv = g.Get<Inventory>("player");
    std::string reached = "the spawn";
    auto leg = [&](const char* what, auto&& steps) {
      if (reached.rfind("stopped", 0) == 0) return;
      if (steps()) {
        reached = what;
      } else {
        reached = "stopped after " + reached;
      }
    };
    leg("the chained exit", [&] { return n.WalkTo({12.8f, 0, 0}); });
    leg("the office's note", [&] {
      if (!n.WalkTo({0, 0, 0.4f})) return false;
      if (!n.UseAt({0, 1.2f, 1.5f}) || !n.Wait(1.0f)) return false;
      if (!n.WalkTo({1.3f, 0, 5.6f}) || !n.UseAt({1.3f, 0.81f, 6.4f})) return false;
      const bool read = g.Obj("note_system")->activeInHierarchy();
      g.Get<eng::Button>("note_close")->Click();
      return read && n.Step();
    });
    leg("the ward key", [&] {
      if (!n.WalkTo({-10, 0, 0.4f})) return false;
      if (!n.UseAt({-10, 1.2f, 1.5f}) || !n.Wait(1.0f)) return false;
      if (!n.WalkTo({-6, 0, 3.4f}) || !n.UseAt({-6, 1.05f, 4.5f})) return false;
      return inv->CurrentItemID == 1;
    });
    leg("the padlock key", [&] {
      if (!n.WalkTo({0, 0, -0.4f})) return false;
      if (!n.UseAt({0, 1.2f, -1.5f}) || !n.Wait(0.5f) || !n.UseAt({0, 1.2f, -1.5f}) || !n.Wait(1.0f)) return false;
      if (!n.WalkTo({0, 0, -6.7f}) || !n.UseAt({0.2f, 0.75f, -7.8f})) return false;
      return inv->CurrentItemID == 2;
    });
    leg("out", [&] {
      if (!n.WalkTo({13.3f, 0, 0})) return false;
      const eng::Vec3 padlock = g.Obj("padlock")->transform().position();
      if (!n.UseAt(padlock) || !n.Wait(1.0f) || !g.Get<Lock>("barricade")->isOpen) return false;
      if (!n.WalkTo({13.8f, 0, 0}) || !n.UseAt({15, 1.2f, 0}) || !n.Wait(1.0f)) return false;
      for (float s = 0; s < 8 && !g.Obj("win_panel")->activeInHierarchy(); s += kDt) {
        g.engine.input().SetAxis("Vertical", 1.0f);
        if (!n.Step()) break;
      }
      g.engine.input().SetAxis("Vertical", 0.0f);
      return g.Obj("win_panel")->activeInHierarchy();
    });
    const bool out = reached == "out";
    if (n.log) std::printf("%s: %s at %.1f s, hid %d times\n", row.c_str(), reached.c_str(), n.t, n.hides);
    EXPECT_TRUE(out) << reached << (n.stuck ? ", stuck" : n.Down() ? ", caught" : "") << " at " << n.t << " s";
    EXPECT_LT(n.farthestRun, 8.0f) << "a bed was " << n.farthestRun << " m off when the stalker came";
    if (!out) {
      ++failed;
      const eng::Vec3 me = n.Me(), it = g.Obj("stalker")->transform().position();
      report += "  " + row + ": " + reached + (n.stuck ? ", stuck" : n.Down() ? ", caught" : "") + " at " +
                std::to_string(n.t) + " s, the player at (" + std::to_string(me.x) + ", " + std::to_string(me.z) +
                "), the stalker at (" + std::to_string(it.x) + ", " + std::to_string(it.z) + "), hid " +
                std::to_string(n.hides) + " times\n";
    }
  }
  if (failed) ADD_FAILURE() << failed << " of " << std::size(kSeeds) << " seeds unfair:\n" << report;
}

// From every point of the east corridor's way to the exit a bed to hide under is a few steps off.
TEST(HospitalRoute, EveryStretchOfTheCorridorHasABedAFewStepsOff) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(2));
  std::vector<eng::Vec3> beds;
  for (eng::Component* c : g.engine.scene()->components())
    if (auto* h = dynamic_cast<HidePlace*>(c)) {
      const eng::Vec3 p = h->gameObject().transform().position();
      if (std::fabs(p.z) < 1.5f && p.y < 1) beds.push_back(p);
    }
  for (float x = -17; x <= 13.5f; x += 0.5f) {
    float nearest = 1e9f;
    for (const eng::Vec3& b : beds) nearest = std::min(nearest, std::fabs(b.x - x));
    EXPECT_LT(nearest, 6.0f) << "at x " << x << " the nearest bed in the corridor is " << nearest << " m off";
  }
}

// The stalker is heard before it sees: its steps reach a listener a few metres beyond its sight loud
// enough to be captioned.
TEST(HospitalRoute, TheStalkersStepsCarryFartherThanItSees) {
  Game g(1);
  ASSERT_TRUE(g.LoadIndex(2));
  auto* stalker = g.Get<Enemy>("stalker");
  auto* steps = g.Get<eng::AudioSource>("stalker");
  Captions* captions = nullptr;
  for (eng::Component* c : g.engine.scene()->components())
    if (auto* k = dynamic_cast<Captions*>(c)) captions = k;
  ASSERT_TRUE(stalker && steps && captions);
  const eng::Vec3 at = g.Obj("stalker")->transform().position();
  for (float beyond : {1.0f, 3.0f, 5.0f}) {
    const eng::Vec3 ear = at + eng::Vec3(stalker->seeDistance + beyond, 1.6f, 0);
    EXPECT_GE(steps->GainAt(ear), captions->hearing) << beyond << " m beyond its sight";
  }
}

}  // namespace
