// horror check on a scene that loads but cannot play: every missing piece is
// one line naming the file, the object and the field, and the exit status is 2.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct CheckRun {
  int status = -1;
  std::string out;
};

CheckRun RunCheck(const std::string& args) {
  CheckRun r;
  const std::string cmd = std::string(HORROR_BINARY) + " check " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

struct Expected {
  const char* object;
  const char* field;
  const char* what;
};

struct BadScene {
  const char* file;
  std::vector<Expected> lines;
};

class CheckReports : public ::testing::TestWithParam<BadScene> {};

TEST_P(CheckReports, EachMissingPieceByObjectAndField) {
  const std::string file = std::string(HORROR_TEST_FIXTURES) + "/check/" + GetParam().file;
  CheckRun r = RunCheck(file);
  EXPECT_EQ(r.status, 2);
  for (const Expected& c : GetParam().lines) {
    const std::string head = file + ": object \"" + c.object + "\", field \"" + c.field + "\": ";
    // The line with that head that says what is wrong; several wants of one field are several lines.
    size_t at = r.out.find(head), end = 0;
    while (at != std::string::npos) {
      end = r.out.find('\n', at);
      if (r.out.substr(at, end - at).find(c.what) != std::string::npos) break;
      at = r.out.find(head, end);
    }
    ASSERT_NE(at, std::string::npos) << head << c.what << "\n" << r.out;
    // Every problem once.
    const std::string line = r.out.substr(at, end - at + 1);
    EXPECT_EQ(r.out.find(line, end), std::string::npos) << line;
  }
}

void PrintTo(const BadScene& s, std::ostream* os) { *os << s.file; }

INSTANTIATE_TEST_SUITE_P(
    Fixtures, CheckReports,
    ::testing::Values(
        BadScene{"bad_scene.json",
                 {{"door", "Door.openNameB", "no clip \"OpenB\""},
                  {"bareDoor", "Door.animationDoor", "not set"},
                  {"stalker", "ChainsawManScript._anim", "no animator parameter \"SawPlayer\""},
                  {"stalker", "ChainsawManScript.Spawn_Point", "not set"},
                  {"exit", "TriggerEvents", "no object tagged \"Player\""},
                  {"eyes", "Interact.interactTag", "no object tagged \"Interact\""},
                  {"spider", "SpiderKillScript._anim", "not set"},
                  {"cutscene", "CutsceneScript._anim", "no animator parameter \"Attack\""},
                  {"ending", "TurnJillScript", "no ClipPlayer on the object to play \"TurnHeadJill\""},
                  // The components' own checks at start come through as well.
                  {"stalker", "Agent", "no NavAgent"},
                  {"stalker", "Waypoints", "fewer than the 4"}}},
        BadScene{"bad_hide_place.json",
                 {{"bed", "HidePlace.cameraAnimationName", "no clip \"BedGrab\" in the player's camera clip player"},
                  {"stalker", "Enemy", "no Animator on the object"},
                  {"player", "PlayerController.touchfield", "not set"},
                  {"stalker", "wayPoints", "fewer than two waypoints"}}}),
    [](const ::testing::TestParamInfo<BadScene>& i) { return i.index == 0 ? "Doors" : "HidePlace"; });

TEST(Check, WhatTheSceneHasIsNotReported) {
  CheckRun r = RunCheck(std::string(HORROR_TEST_FIXTURES) + "/check/bad_scene.json");
  // A clip the door holds, a parameter the animator has.
  EXPECT_EQ(r.out.find("\"OpenA\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\"Patrol\""), std::string::npos) << r.out;
  // Clips named by empty fields are none to look for.
  EXPECT_EQ(r.out.find("Door.closeNameA"), std::string::npos) << r.out;
}

TEST(Check, AnUnknownSceneIsAnError) {
  CheckRun r = RunCheck("NoSuchScene");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("NoSuchScene"), std::string::npos) << r.out;
}

}  // namespace
