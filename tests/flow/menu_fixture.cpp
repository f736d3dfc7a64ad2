/*
 * Fills in a scene fixture's text and loads it into a test engine that was given its language and
 * stored options first, then runs one frame so that queries see a started menu.
 */
#include "tests/flow/menu_fixture.h"

#include <gtest/gtest.h>

#include "flow/level_manager_script.h"
#include "platform/files.h"

namespace flow_test {

std::string Fixture(const std::string& name, const std::string& levelManagerType) {
  std::string text, err;
  EXPECT_TRUE(eng::Files::ReadText(std::string(HORROR_TEST_FIXTURES) + "/flow/" + name, text, err)) << err;
  auto replace = [&text](const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement containing the token is not
    // expanded again.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  };
  replace("@LM@", levelManagerType);
  return text;
}

eng::EngineOptions Options() {
  eng::EngineOptions o = testing_eng::TestEngine::Defaults();
  o.contentDir = std::string(HORROR_TEST_FIXTURES) + "/flow";
  return o;
}

Menu::Menu(const std::string& language, std::vector<std::pair<std::string, Stored>> stored) {
  t.engine.device().SetLanguage(language);
  for (auto& [k, v] : stored) t.engine.prefs().Seed(k, v);
  EXPECT_EQ(t.LoadText(Fixture("menu.json")), 0);
  t.Frames(1);
}

int Menu::level() { return t.Get<LevelManagerScript>("lm")->level; }

}  // namespace flow_test
