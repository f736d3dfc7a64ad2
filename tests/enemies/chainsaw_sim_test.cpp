/*
 * Runs the built simulator as a separate process on the woods scene and script, then reads the
 * trace it wrote. The expected events are searched for in order, each from where the previous one
 * was found, so the test fails on a missing event as well as on a swapped one. A second pass over
 * the same lines checks where the stalker stands after its reappearance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty list, and the first expected step is then reported
// as missing.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The woods fixture through the simulator: one full chase cycle (patrol,
// alert, sprint, rest, patrol), then a kill and the reappearance at the spawn.
TEST(ChainsawSimulator, TheTraceShowsAFullChaseCycleAndAKillWithTheReappearance) {
  // The scene, its content and the input script share one folder, while the trace goes to the
  // test's temporary folder and leaves the fixtures untouched.
  const std::string dir = std::string(HORROR_TEST_FIXTURES) + "/puzzles/";
  const std::string trace = ::testing::TempDir() + "woods_chase_trace.jsonl";
  // The 24 seconds leave room for the last expected probe at 23 s. The run must also exit with 0
  // before its trace is read.
  const std::string cmd = std::string(HORROR_BINARY) + " sim " + dir + "woods_chase.json --content " + dir +
                          " --script " + dir + "woods_chase_script.json --seconds 24 --trace " + trace +
                          " --quiet";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::vector<std::string> lines = ReadLines(trace);

  // Each step must appear after the previous one, at its time.
  struct Step {
    const char* what;
    const char* needle;
  } steps[] = {
      {"patrol", "\"t\":1,\"rt\":1,\"frame\":50,\"ev\":\"probe\",\"target\":\"@chainsaw:ChainsawManScript\",\"field\":\"Patrolling\",\"value\":true"},
      {"alert", "\"t\":2,\"rt\":2,\"frame\":100,\"ev\":\"sound\",\"object\":\"chainsaw\",\"clip\":\"sounds/alert.wav\""},
      {"alert pose", "\"t\":2,\"rt\":2,\"frame\":100,\"ev\":\"anim\",\"object\":\"chainsaw\",\"param\":\"Chasing\",\"value\":true"},
      {"sprint after 4.6 s", "\"t\":6.6,\"rt\":6.6,\"frame\":330,\"ev\":\"sound\",\"object\":\"chainsaw\",\"clip\":\"sounds/sprint.wav\""},
      {"still chasing out of sight", "\"t\":8,\"rt\":8,\"frame\":400,\"ev\":\"probe\",\"target\":\"@chainsaw:ChainsawManScript\",\"field\":\"Chasing\",\"value\":true"},
      {"rest after the 5 s sprint", "\"t\":11.6,\"rt\":11.6,\"frame\":580,\"ev\":\"anim\",\"object\":\"chainsaw\",\"param\":\"Rest\",\"value\":true"},
      {"resting", "\"field\":\"Resting_after_Chase\",\"value\":true"},
      {"patrol after the 3 s rest", "\"t\":14.6,\"rt\":14.6,\"frame\":730,\"ev\":\"anim\",\"object\":\"chainsaw\",\"param\":\"Patrol\",\"value\":true"},
      {"second sighting", "\"t\":16,\"rt\":16,\"frame\":800,\"ev\":\"sound\",\"object\":\"chainsaw\",\"clip\":\"sounds/alert.wav\""},
      {"contact", "\"t\":17,\"rt\":17,\"frame\":850,\"ev\":\"sound\",\"object\":\"chainsaw\",\"clip\":\"sounds/contact.wav\""},
      {"kill clip", "\"t\":17,\"rt\":17,\"frame\":850,\"ev\":\"clip\",\"object\":\"cam\",\"clip\":\"CutHead\""},
      {"out of the game", "\"t\":20.9,\"rt\":20.9,\"frame\":1045,\"ev\":\"probe\",\"target\":\"@chainsaw:ChainsawManScript\",\"field\":\"in_game\",\"value\":false"},
      {"respawn 4 s later", "\"t\":21,\"rt\":21,\"frame\":1050,\"ev\":\"sound\",\"object\":\"chainsaw\",\"clip\":\"sounds/patrol.wav\""},
      {"back in the game", "\"field\":\"in_game\",\"value\":true"},
      {"patrolling again", "\"t\":23,\"rt\":23,\"frame\":1150,\"ev\":\"probe\",\"target\":\"@chainsaw:ChainsawManScript\",\"field\":\"Patrolling\",\"value\":true"},
  };
  // Not moved on after a match, so the next search begins at the matching line itself. Events of
  // the same frame must still appear in the order listed.
  size_t at = 0;
  for (const Step& s : steps) {
    while (at < lines.size() && lines[at].find(s.needle) == std::string::npos) ++at;
    ASSERT_LT(at, lines.size()) << "missing or out of order: " << s.what;
  }
  // The reappearance is at the spawn point (0, -35).
  bool atSpawn = false;
  // Starts again from the first line, because the ordered search has already gone past this probe.
  // Frame 1060 is 0.2 s after the respawn. If no such probe exists, atSpawn stays false and the
  // test fails.
  for (const std::string& l : lines) {
    if (l.find("\"frame\":1060,\"ev\":\"probe\",\"target\":\"@chainsaw\",\"field\":\"position\"") == std::string::npos)
      continue;
    const size_t v = l.find("\"value\":[");
    ASSERT_NE(v, std::string::npos);
    float x = 0, y = 0, z = 0;
    // The 9 skips the text of the needle, up to and including the bracket, so that reading starts
    // at the first number. All three numbers must be read, even though the height is not used.
    ASSERT_EQ(std::sscanf(l.c_str() + v + 9, "%f,%f,%f", &x, &y, &z), 3) << l;
    atSpawn = std::abs(x) < 1.0f && std::abs(z + 35) < 1.0f;
  }
  EXPECT_TRUE(atSpawn);
}

}  // namespace
