// Sessions recorded by players in which the stalker went wrong
// (tests/fixtures/repro/, each kept as recorded): each replays in the simulator
// on its chapter, and the trace must show the stalker as it ought to be.
// - Dead to the entity (the crew's first day) or to the spider trap (the
//   hospital) while it patrolled, the player came back and the stalker stood
//   at its spawn point for good: the respawn kept the waypoint it had chosen
//   but dropped its way there. After every respawn it walks again.
// - On hard in the hospital it ran up beside the player, lost sight of him
//   there and went on following him for good, never catching him and never
//   giving up: the end of its search at the sensed point chose a new waypoint,
//   and that stopped the wait that ends the following. No mode of it outlasts
//   its written time: following lostTime, standing at a searched point
//   patrolTime, the scream 2 s.
// - On hard in the prison it sensed the player moving near it, at a point no
//   path reaches, walked as near as the mesh goes and stood there searching
//   it for good, a few metres from him (recorded by the soak, tools' random
//   play): a search that gets no nearer ends as if the point were reached.
// The hospital's were recorded before the player woke at the fork of its wings
// and the stalker's round kept to the corridor's east half: they replay on the
// chapter with its spawn and waypoints put back where they were then (the
// rest, walls, doors and rooms, is as it was), so their inputs still lead where
// they led.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "content/shipped_game.h"
#include "enemies/enemy.h"
#include "flow/game_controll.h"
#include "platform/animation.h"
#include "platform/files.h"
#include "platform/value.h"
#include "support/run_command.h"
#include "support/trace.h"

namespace {

// Script steps, put before a recording's own, that set objects back where they stood when it was
// recorded (in the first frame, before the first respawn places the player at the spawn).
using Layout = std::vector<std::pair<const char*, const char*>>;  // object, position

const Layout kHospitalAsRecorded = {
    {"@spawn", "[-13, 0.91, 0]"}, {"@player", "[-13, 0.91, 0]"}, {"@wp1", "[-11, 0.1, 0]"},
    {"@wp2", "[8, 0.1, 0]"},      {"@wp3", "[0, 0.1, 4.5]"},     {"@wp4", "[-10, 0.1, -4]"},
    {"@wp5", "[10, 0.1, 5]"},     {"@wp6", "[-2, 0.1, 0]"}};

struct Repro {
  const char* script;
  int scene;           // the chapter it was recorded in (build index)
  const char* killer;  // a fragment of the trace line that shows the situation it recorded
  double seconds;      // real seconds to run: the recording and a little after
  const Layout* asRecorded = nullptr;  // where the chapter's moved objects stood then
  // A copy of the chapter's scene as it was recorded in (tests/fixtures/repro/), for a recording of
  // random input that only leads to its situation in that layout; nullptr: the shipped chapter.
  const char* sceneAsRecorded = nullptr;
};

void PrintTo(const Repro& r, std::ostream* os) { *os << r.script; }

const Repro kRepros[] = {
    {"stalker-frozen-after-entity-kill.json", 4, "\"event\":\"kill\"", 311},
    {"stalker-frozen-after-trap-death.json", 2, "\"object\":\"spider\",\"trigger\":\"Attack\"", 91,
     &kHospitalAsRecorded},
    {"stalker-stands-beside-player.json", 2, "\"mode\":\"follow\"", 115, &kHospitalAsRecorded},
    {"stalker-searches-beyond-reach.json", 5, "\"mode\":\"search\"", 600, nullptr, "prison-as-recorded.json"},
};

// The recording with the layout's steps first, written beside the trace; the recording's own path
// when there is nothing to set.
std::string ScriptAsRecorded(const Repro& r) {
  const std::string recorded = std::string(HORROR_TEST_FIXTURES) + "/repro/" + r.script;
  if (!r.asRecorded) return recorded;
  std::string text, err;
  EXPECT_TRUE(eng::Files::ReadText(recorded, text, err)) << err;
  std::string sets;
  for (const auto& [object, position] : *r.asRecorded)
    sets += std::string("{\"at\": 0.01, \"set\": \"") + object + "\", \"field\": \"position\", \"value\": " + position +
            "},\n";
  const size_t steps = text.find("\"steps\"");
  const size_t open = steps == std::string::npos ? steps : text.find('[', steps);
  EXPECT_NE(open, std::string::npos) << recorded << " has steps";
  if (open == std::string::npos) return recorded;
  text.insert(open + 1, "\n" + sets);
  const std::string out = ::testing::TempDir() + "as_recorded_" + r.script;
  EXPECT_TRUE(eng::Files::WriteTextAtomic(out, text, err)) << err;
  return out;
}

std::string Str(const eng::Value& v, const char* key) {
  const eng::Value* f = v.Find(key);
  return f && f->IsString() ? f->AsString() : std::string();
}

double Time(const eng::Value& v) { return v.Find("t")->AsFloat(); }

float Dist(const eng::Value& a, const eng::Value& b) {
  float s = 0;
  for (size_t i = 0; i < 3; ++i) {
    float d = static_cast<float>(a.AsArray()[i].AsFloat() - b.AsArray()[i].AsFloat());
    s += d * d;
  }
  return std::sqrt(s);
}

// The chapter's own stalker times and the names its trace uses.
struct Chapter {
  float lostTime = 0, patrolTime = 0;
  std::string stalker, livesScreen;
};

Chapter Read(int scene) {
  shipped::Game g;
  g.Load(scene);
  Chapter c;
  auto* gc = g.Get<GameControll>("gc");
  auto* e = gc ? gc->enemy.get() : nullptr;
  if (!e || !gc->lifesCountScreen) return c;
  c.lostTime = e->lostTime;
  c.patrolTime = e->patrolTime;
  c.stalker = e->gameObject().traceName();
  c.livesScreen = gc->lifesCountScreen->gameObject().traceName();
  return c;
}

class StalkerRepro : public ::testing::TestWithParam<Repro> {};

TEST_P(StalkerRepro, AfterEveryRespawnItWalksAndNoModeOutlastsItsWrittenTime) {
  const Repro& r = GetParam();
  const Chapter c = Read(r.scene);
  ASSERT_FALSE(c.stalker.empty()) << "scene " << r.scene << " has a game controller with its stalker";
  const std::string script = ScriptAsRecorded(r);
  const std::string trace = ::testing::TempDir() + "repro_" + r.script + "l";
  const std::string scene = r.sceneAsRecorded ? std::string(HORROR_TEST_FIXTURES) + "/repro/" + r.sceneAsRecorded
                                              : std::to_string(r.scene);
  ASSERT_EQ(testsupport::RunSim(scene + " --script " + script + " --seconds " +
                                    std::to_string(r.seconds),
                                trace),
            0);
  const std::vector<eng::Value> lines = testsupport::ReadTrace(trace);
  ASSERT_FALSE(lines.empty());

  bool situation = false;
  std::vector<double> respawns;
  struct Mode {
    double t;
    std::string mode;
  };
  std::vector<Mode> modes;
  struct Probe {
    double t;
    eng::Value at;
  };
  std::vector<Probe> stalkerAt;
  for (const eng::Value& v : lines) {
    situation = situation || v.ToJson().find(r.killer) != std::string::npos;
    const std::string ev = Str(v, "ev");
    if (ev == "active" && Str(v, "object") == c.livesScreen && !v.Find("value")->AsBool()) respawns.push_back(Time(v));
    if (ev == "enemy" && Str(v, "object") == c.stalker) modes.push_back({Time(v), Str(v, "mode")});
    if (ev == "probe" && Str(v, "target") == "@" + c.stalker && Str(v, "field") == "position")
      stalkerAt.push_back({Time(v), *v.Find("value")});
  }
  ASSERT_TRUE(situation) << "the recording still leads to what it recorded: " << r.killer;

  // A respawn puts the stalker back on its patrol, whatever killed the player.
  int checked = 0;
  for (double at : respawns) {
    std::vector<const Probe*> after;
    for (const Probe& p : stalkerAt)
      if (p.t > at && p.t <= at + 20) after.push_back(&p);
    if (after.size() < 2) continue;  // the recording probes the stalker only in its last part
    ++checked;
    float moved = 0;
    for (const Probe* p : after) moved = std::max(moved, Dist(p->at, after.front()->at));
    EXPECT_GT(moved, 1.0f) << "the stalker stands still for 20 s after the respawn at t = " << at;
  }
  EXPECT_GT(checked, 0) << "a respawn with the stalker probed after it";

  // A search walks: it never stands still for long in it (the walk gets no
  // nearer for 3 s at most before the point counts as reached).
  for (size_t i = 0; i < modes.size(); ++i) {
    if (modes[i].mode != "search") continue;
    const double until = i + 1 < modes.size() ? modes[i + 1].t : Time(lines.back());
    const Probe* still = nullptr;
    for (const Probe& p : stalkerAt) {
      if (p.t < modes[i].t || p.t > until) continue;
      if (!still || Dist(p.at, still->at) > 0.3f) still = &p;
      EXPECT_LE(p.t - still->t, 6.0) << "the stalker stands still in \"search\" from t = " << still->t;
      if (p.t - still->t > 6.0) break;
    }
  }

  // It gives up in its written times: no following, stand at a searched point
  // or scream lasts longer.
  const double end = Time(lines.back());
  const double slack = 0.1;
  for (size_t i = 0; i < modes.size(); ++i) {
    const double until = i + 1 < modes.size() ? modes[i + 1].t : end;
    double limit = -1;
    if (modes[i].mode == "follow") limit = c.lostTime;
    if (modes[i].mode == "wait") limit = c.patrolTime;
    if (modes[i].mode == "scream") limit = 2.0;
    if (limit < 0) continue;
    EXPECT_LE(until - modes[i].t, limit + slack)
        << "\"" << modes[i].mode << "\" from t = " << modes[i].t << " to " << until;
  }
}

INSTANTIATE_TEST_SUITE_P(Recorded, StalkerRepro, ::testing::ValuesIn(kRepros));

}  // namespace

namespace {

// The prison's warden walked on the spot for good at a waypoint it could not get nearer to (in cell
// A4's doorway, the leaf or the cot in the way), in patrol, found by the soak on hard: such a
// waypoint now counts as reached once the walk has stopped getting nearer for a while. The soak's
// own run of that seed, which reported the stand, ends clean.
TEST(StalkerSoak, TheWardenNeverWalksOnTheSpotAtAWaypointItCannotReach) {
  const std::string keep = ::testing::TempDir() + "soak_warden_keep";
  int status = -1;
  const std::string out = testing_support::RunCommand("env ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen " + std::string(HORROR_BINARY) +
                                         " soak --chapters 5 --difficulties 2 --runs 1 --seed 9 --minutes 10 --keep " +
                                         keep + " 2>&1",
                                     status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("0 with faults"), std::string::npos) << out;
  EXPECT_EQ(out.find("FAULT"), std::string::npos) << out;
}

}  // namespace
