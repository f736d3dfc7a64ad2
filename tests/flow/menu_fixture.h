// The main menu fixture scene, loaded into a test engine with a chosen
// language and stored options.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "tests/platform/test_components.h"
#include "flow/main_menu_manager_script.h"

namespace flow_test {

// Reads a fixture under tests/fixtures/flow/, with "@LM@" the level
// manager's type. The files it names are in that folder: see Options().
std::string Fixture(const std::string& name, const std::string& levelManagerType = "LevelManagerScript");
// A test engine's options with tests/fixtures/flow/ as the content folder.
eng::EngineOptions Options();

struct Menu {
  using Stored = std::variant<int, float, std::string>;
  explicit Menu(const std::string& language = "en", std::vector<std::pair<std::string, Stored>> stored = {});
  testing_eng::TestEngine t{Options()};
  MainMenuManagerScript* menu() { return t.Get<MainMenuManagerScript>("menu"); }
  eng::Label* label(const char* id) { return t.Get<eng::Label>(id); }
  bool on(const char* id) { return t.Obj(id)->activeSelf(); }
  int level();
};

}  // namespace flow_test
