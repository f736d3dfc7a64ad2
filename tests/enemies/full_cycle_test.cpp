// The simulator runs the furnished level through a whole search cycle of the
// stalker and a catch (tests/fixtures/enemies/cycle_script.json).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/value.h"

// Runs the game binary's sim command as a child process, then reads the JSON-lines trace it wrote.
// The loop keeps the order and times of the stalker's mode changes, counts two sound clips and
// stores the probed life count and positions. The whole mode sequence has to match before any
// interval is checked, because the time checks pick their entries by index.
TEST(StalkerCycle, PatrolSightScreamChaseLossSearchPatrolThenACatchAndRespawn) {
  const std::string dir = std::string(HORROR_TEST_FIXTURES) + "/enemies/";
  const std::string trace = ::testing::TempDir() + "stalker_cycle.jsonl";
  const std::string cmd = std::string(HORROR_BINARY) + " sim " + dir + "level.json --content " + dir +
                          " --script " + dir + "cycle_script.json --seconds 36 --trace " + trace + " --quiet";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  std::vector<std::string> modes;
  std::vector<double> modeTimes;
  int screams = 0, catches = 0, lifeCount = -1;
  // Each probe overwrites the one before, so after the loop these hold the last positions in the
  // trace. If no probe came, they fail the IsArray checks, just as lifeCount stays at -1.
  eng::Value playerAt, stalkerAt;
  std::ifstream in(trace);
  std::string line, err;
  while (std::getline(in, line)) {
    eng::Value v;
    if (!eng::ParseJson(line, v, err)) continue;
    const std::string ev = v.Find("ev")->AsString();
    if (ev == "enemy") {
      modes.push_back(v.Find("mode")->AsString());
      modeTimes.push_back(v.Find("t")->AsFloat());
    } else if (ev == "sound") {
      const std::string clip = v.Find("clip")->AsString();
      screams += clip == "sounds/scream.wav";
      catches += clip == "sounds/catch.wav";
    } else if (ev == "probe" && v.Find("field")->AsString() == "lifeCount") {
      lifeCount = static_cast<int>(v.Find("value")->AsInt());
    } else if (ev == "probe" && v.Find("field")->AsString() == "position") {
      (v.Find("target")->AsString() == "@player" ? playerAt : stalkerAt) = *v.Find("value");
    }
  }
  const std::vector<std::string> expected{"patrol", "scream", "chase", "follow", "search",
                                          "wait",   "patrol", "catch", "patrol"};
  ASSERT_EQ(modes, expected);
  EXPECT_NEAR(modeTimes[2] - modeTimes[1], 2.0, 0.02) << "the scream's stand";
  EXPECT_NEAR(modeTimes[4] - modeTimes[3], 2.0, 0.02) << "lostTime";
  EXPECT_NEAR(modeTimes[6] - modeTimes[5], 1.5, 0.05) << "patrolTime";
  // The expected list has a single scream mode, yet the clip plays twice: the second cycle goes
  // from patrol to catch without a scream entry of its own.
  EXPECT_EQ(screams, 2) << "one per search cycle";
  EXPECT_EQ(catches, 1);
  EXPECT_EQ(lifeCount, 2);
  ASSERT_TRUE(playerAt.IsArray());
  EXPECT_NEAR(playerAt.AsArray()[2].AsFloat(), -6, 0.01);  // the player's spawn
  ASSERT_TRUE(stalkerAt.IsArray());
  EXPECT_GT(stalkerAt.AsArray()[2].AsFloat(), 5.0);  // on the stalker's side of the wall again
}
