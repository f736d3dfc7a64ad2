// Key bindings as the preference store keeps them: a new key becomes the
// action's first key and leaves every other action.
#include <gtest/gtest.h>

#include "platform/input_bindings.h"
#include "test_components.h"

using namespace testing_eng;

TEST(InputBindings, BindingAKeyMovesItToTheAction) {
  using B = eng::InputBindings;
  struct Case {
    const char* name;
    bool positive;
    const char* key;
    // What changes (every other entry keeps its default).
    std::vector<std::pair<const char*, const char*>> after;
  };
  const Case cases[] = {
      {"Interact", false, "H", {{"Interact", "H, E, F, Return"}}},
      {"Interact", false, "F", {{"Interact", "F, E, Return"}}},
      {"Pause", false, "W", {{"Pause", "W, Escape, P"}, {"Vertical", "S, Down / Up"}}},
      {"Vertical", true, "q", {{"Vertical", "S, Down / q, W, Up"}, {"Drop", "G"}}},
      {"Horizontal", false, "Return", {{"Horizontal", "Return, A, Left / D, Right"}, {"Interact", "E, F"}}},
      {"Nobody", false, "H", {}},
      {"Interact", false, "  ", {}},
  };
  for (const Case& c : cases) {
    TestEngine t;
    B::BindKey(t.engine.prefs(), c.name, c.positive, c.key);
    for (const char* name : {"Interact", "Crouch", "Drop", "Unhide", "Pause", "Horizontal", "Vertical"}) {
      std::string expected = B::DefaultKeys(name);
      for (const auto& [n, v] : c.after)
        if (std::string(n) == name) expected = v;
      EXPECT_EQ(B::Keys(t.engine.prefs(), name), expected) << c.name << " " << c.key << ": " << name;
    }
  }
  // An action keeps at most four keys: the oldest goes.
  TestEngine t;
  for (const char* k : {"1", "2", "3"}) B::BindKey(t.engine.prefs(), "Crouch", false, k);
  EXPECT_EQ(B::Keys(t.engine.prefs(), "Crouch"), "3, 2, 1, C");
}

// A key as the player's language names it on a keyboard; a list name by name.
TEST(InputBindings, KeyNamesInThePlayersLanguage) {
  using B = eng::InputBindings;
  using L = eng::Language;
  struct Case {
    const char* stored;
    L language;
    const char* shown;
  };
  const Case cases[] = {
      {"Space", L::English, "Space"},          {"Space", L::Portuguese, "Espaço"},
      {"Space", L::Spanish, "Espacio"},        {"Return", L::English, "Enter"},
      {"Return", L::Portuguese, "Enter"},      {"Return", L::Spanish, "Intro"},
      {"Escape", L::Spanish, "Esc"},           {"Left Ctrl", L::Portuguese, "Ctrl esquerdo"},
      {"Left Shift", L::Spanish, "Mayús izquierda"}, {"Up", L::Spanish, "Flecha arriba"},
      {"Space", L::Other, "Space"},            {"E", L::Spanish, "E"},
      {"Keypad 5", L::Portuguese, "Keypad 5"}, {"", L::Portuguese, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(B::DisplayName(c.stored, c.language), c.shown) << c.stored;
  EXPECT_EQ(B::DisplayList("E, F, Return", L::Spanish), "E, F, Intro");
  EXPECT_EQ(B::DisplayList("Space", L::Portuguese), "Espaço");
}
