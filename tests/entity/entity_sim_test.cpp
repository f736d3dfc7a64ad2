// The haunted level through the simulator binary with a fixed seed: the
// entity wakes, works a door, whispers, warns, appears at the far spawn
// point, hunts, kills and rests, in that order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include "platform/files.h"

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

TEST(EntitySimulation, AHauntedLevelRunsItsWholeCycle) {
  const std::string dir = std::string(HORROR_TEST_FIXTURES) + "/entity";
  const std::string trace = ::testing::TempDir() + "/entity_sim_" + std::to_string(getpid()) + ".jsonl";
  const std::string cmd = Quote(HORROR_BINARY) + " sim " + Quote(dir + "/haunted_level.json") + " --script " +
                          Quote(dir + "/haunted_level_script.json") + " --content " + Quote(dir) +
                          " --seconds 200 --quiet --trace " + Quote(trace);
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
  std::string text, err;
  ASSERT_TRUE(eng::Files::ReadText(trace, text, err)) << err;
  std::remove(trace.c_str());

  const char* expected[] = {
      R"("ev":"probe","target":"@entity:EntityControllerScript","field":"dif","value":2)",
      R"("ev":"entity","object":"entity","event":"awake")",
      R"("ev":"entity","object":"entity","event":"door-worked","door":"door")",
      R"("ev":"entity","object":"entity","event":"whisper")",
      R"("ev":"entity","object":"entity","event":"warning")",
      R"("ev":"entity","object":"entity","event":"appear","activity":10,"position":[-20,1,20])",
      R"("ev":"active","object":"ghost","value":true)",
      R"("ev":"entity","object":"ghost","event":"hunt")",
      R"("ev":"entity","object":"ghost","event":"kill")",
      R"("ev":"clip","object":"blood","clip":"BloodFade")",
      R"("ev":"active","object":"ghost","value":false)",
      R"("ev":"entity","object":"entity","event":"rest","activity":2)",
  };
  size_t from = 0;
  for (const char* e : expected) {
    size_t at = text.find(e, from);
    ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << e << "\n" << text.substr(0, 6000);
    from = at;
  }
  // The whisper is a sound on the player's source; the awakening comes 60 s in (hard).
  EXPECT_NE(text.find(R"("ev":"sound","object":"player","clip":"sounds/whisper)"), std::string::npos);
  EXPECT_NE(text.find(R"({"t":60.02,"rt":60.02,"frame":3001,"ev":"entity","object":"entity","event":"awake")"),
            std::string::npos);
}
