// Which keys and pad buttons raise the five virtual buttons and drive the two
// axes, read from their text in the preference store (platform/input_bindings.h). Keys are SDL scancodes: positions on
// the keyboard, not letters, so W A S D stays a cluster on any layout. The
// stored text uses SDL's names ("E", "Left Ctrl", "Return"; pad "a",
// "start", "leftx"), readable and editable by hand:
//
//   "Keys.Interact"   = "E, F, Return"        "Pad.Interact"   = "a"
//   "Keys.Horizontal" = "A, Left / D, Right"  "Pad.Horizontal" = "leftx"
//
// (an axis lists its negative keys, a slash, its positive keys).
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_bindings.h"

namespace eng {
class Prefs;
}

namespace render {

struct Bindings {
  using Names = eng::InputBindings;
  static constexpr int kButtons = Names::kButtons, kAxes = Names::kAxes, kMaxKeys = Names::kMaxKeys;
  static constexpr const char* const* kButtonNames = Names::kButtonNames;
  static constexpr const char* const* kAxisNames = Names::kAxisNames;

  struct Keys {
    SDL_Scancode key[kMaxKeys] = {};
    int count = 0;
    bool Has(SDL_Scancode k) const;
    bool operator==(const Keys& o) const;
  };
  Keys buttonKeys[kButtons];
  int buttonPad[kButtons] = {};  // SDL_GameControllerButton, or SDL_CONTROLLER_BUTTON_INVALID for none
  Keys axisKeys[kAxes][2];       // [axis][0 negative, 1 positive]
  int axisPad[kAxes] = {};       // a stick axis (SDL_CONTROLLER_AXIS_LEFTX .. RIGHTY)

  // The README's controls table (eng::InputBindings's default texts).
  static Bindings Defaults();
  // The stored bindings over the defaults: a missing entry keeps its
  // default; one that does not parse keeps it too and adds a line to
  // `problems`.
  static Bindings FromPrefs(const eng::Prefs& prefs, std::vector<std::string>* problems);
  // Writes every entry.
  void Store(eng::Prefs& prefs) const;


  static std::string KeysText(const Keys& keys);
  static bool ParseKeys(std::string_view text, Keys& out);
  static std::string AxisKeysText(const Keys (&keys)[2]);
  static bool ParseAxisKeys(std::string_view text, Keys (&out)[2]);
};

}  // namespace render
