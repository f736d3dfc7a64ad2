// horror check on a scene that loads but cannot play: every missing piece is
// one line naming the file, the object and the field, and the exit status is 2.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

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

TEST(Check, ReportsEachMissingPieceByObjectAndField) {
  const std::string file = std::string(HORROR_TEST_FIXTURES) + "/check/bad_scene.json";
  CheckRun r = RunCheck(file);
  EXPECT_EQ(r.status, 2);
  const struct {
    const char* object;
    const char* field;
    const char* what;
  } cases[] = {
      {"door", "Door.openNameB", "no clip \"OpenB\""},
      {"bareDoor", "Door.animationDoor", "not set"},
      {"stalker", "ChainsawManScript._anim", "no animator parameter \"SawPlayer\""},
      {"stalker", "ChainsawManScript.Spawn_Point", "not set"},
      {"stalker", "ChainsawManScript.Waypoints", "empty"},
      {"exit", "TriggerEvents", "no object tagged \"Player\""},
      {"eyes", "Interact.interactTag", "no object tagged \"Interact\""},
      // The component's own check at start comes through as well.
      {"stalker", "Agent", "no NavAgent"},
  };
  for (const auto& c : cases) {
    const std::string head = file + ": object \"" + c.object + "\", field \"" + c.field + "\": ";
    size_t at = r.out.find(head);
    ASSERT_NE(at, std::string::npos) << head << "\n" << r.out;
    size_t end = r.out.find('\n', at);
    EXPECT_NE(r.out.substr(at, end - at).find(c.what), std::string::npos) << r.out.substr(at, end - at);
  }
  // A clip the door holds and a parameter the animator has are not reported.
  EXPECT_EQ(r.out.find("\"OpenA\""), std::string::npos);
  EXPECT_EQ(r.out.find("\"Patrol\""), std::string::npos);
  // Every problem once.
  EXPECT_EQ(r.out.find("Door.openNameB"), r.out.rfind("Door.openNameB"));
}

TEST(Check, AnUnknownSceneIsAnError) {
  CheckRun r = RunCheck("NoSuchScene");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("NoSuchScene"), std::string::npos) << r.out;
}

}  // namespace
