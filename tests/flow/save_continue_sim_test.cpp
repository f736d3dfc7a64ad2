// The whole loop in the simulator, through the game's own boot and menu
// scenes: start a chapter from the menu, play, save, continue from the menu,
// and find the chapter as it was left.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <map>

#include "platform/files.h"
#include "platform/value.h"

namespace {

TEST(SaveAndContinue, InTheSimulatorFromTheMenuAndBack) {
  const std::string fix = std::string(HORROR_TEST_FIXTURES) + "/flow/";
  const std::string trace = ::testing::TempDir() + "/flow_save_continue_" + std::to_string(::getpid()) + ".jsonl";
  const std::string cmd = std::string(HORROR_BINARY) + " sim 0 --quiet --content " + fix + "sim_content --script " + fix +
                          "save_continue_script.json --trace " + trace;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string text, err;
  ASSERT_TRUE(eng::Files::ReadText(trace, text, err)) << err;
  std::remove(trace.c_str());

  std::vector<std::string> scenes;
  double menuAt = -1;
  std::map<std::string, std::string> probes;  // "target field" -> value
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    eng::Value v;
    std::string perr;
    if (eng::ParseJson(text.substr(start, end - start), v, perr)) {
      const std::string& ev = v.Find("ev")->AsString();
      if (ev == "scene") scenes.push_back(v.Find("name")->AsString());
      if (ev == "scene" && menuAt < 0 && v.Find("name")->AsString() == "MainMenu") menuAt = v.Find("t")->AsFloat();
      if (ev == "probe") probes[v.Find("target")->AsString() + " " + v.Find("field")->AsString()] = v.Find("value")->ToJson();
    }
    start = end + 1;
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"Boot", "MainMenu", "Game", "MainMenu", "Game"}));
  // The boot scene's wait starts in its first frame (t = 0.02) and lasts 1.5 s.
  EXPECT_NEAR(menuAt, 1.52, 1e-9);
  EXPECT_EQ(probes["@continueButton:Button interactable"], "true");
  EXPECT_EQ(probes["@gc:GameControll lifeCount"], "2");
  EXPECT_EQ(probes["@livesLabel:Label text"], "\"2\"");
  EXPECT_EQ(probes["@cup position"], "[3,1.25,-2]");
  EXPECT_EQ(probes["@door:Door state"], "2");
  EXPECT_EQ(probes["@door:Door locked"], "false");
  EXPECT_EQ(probes["@padlock:Lock isOpen"], "true");
}

}  // namespace
