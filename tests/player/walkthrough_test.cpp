// The simulator walks the corridor fixture: pick up the key, unlock and open
// its door, hide in the bed and leave it, be caught by a scripted catch, lose
// a life and respawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/value.h"
#include "support/trace.h"

namespace {

// Runs the game binary's sim mode on a scripted scene and judges the run by its exit status and
// the trace it writes. Probe events are collected in trace order and then checked by index, so the
// script must keep its nine probes in the same order. A label's text events are watched
// separately, since a probe reads a value at one moment while a text event records a change.
struct Probe {
  std::string target, field;
  eng::Value value;
};

using testsupport::ReadTrace;

TEST(Walkthrough, KeyDoorBedCatchAndRespawnInTheSimulator) {
  const std::string dir = std::string(HORROR_TEST_FIXTURES) + "/player/";
  const std::string trace = ::testing::TempDir() + "walk_trace.jsonl";
  const std::string cmd = std::string(HORROR_BINARY) + " sim " + dir + "walk.json --script " + dir +
                          "walk_script.json --trace " + trace + " --quiet";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  std::vector<Probe> probes;
  // Becomes true if the label showed "2" at any point in the run, even if its text changed again
  // later.
  bool livesShowedTwo = false;
  for (const eng::Value& v : ReadTrace(trace)) {
    const eng::Value* ev = v.Find("ev");
    if (!ev) continue;
    if (ev->AsString() == "probe")
      probes.push_back({v.Find("target")->AsString(), v.Find("field")->AsString(), *v.Find("value")});
    if (ev->AsString() == "text" && v.Find("object")->AsString() == "livesLabel" &&
        v.Find("text")->AsString() == "2")
      livesShowedTwo = true;
  }
  // Fatal on purpose: the lambdas below index the vector without a bounds check.
  ASSERT_EQ(probes.size(), 9u);
  auto num = [&](size_t i) { return probes[i].value.AsFloat(); };
  auto flag = [&](size_t i) { return probes[i].value.AsBool(); };
  EXPECT_EQ(num(0), 3) << "the key is in the hand";
  EXPECT_FALSE(flag(1)) << "the key unlocked the door";
  EXPECT_EQ(num(2), 1) << "the next press opened it from side A";
  EXPECT_TRUE(flag(3)) << "hidden in the bed";
  EXPECT_FALSE(flag(4)) << "out of the bed";
  EXPECT_EQ(num(5), 2) << "the catch cost a life";
  EXPECT_TRUE(flag(6)) << "still caught on the lives screen";
  EXPECT_FALSE(flag(7)) << "respawned";
  ASSERT_EQ(probes[8].value.size(), 3u);
  EXPECT_NEAR(probes[8].value.AsArray()[0].AsFloat(), 0, 1e-3);
  EXPECT_NEAR(probes[8].value.AsArray()[2].AsFloat(), 0, 1e-3);
  EXPECT_TRUE(livesShowedTwo);
}

}  // namespace
