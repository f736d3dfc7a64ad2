// The player's key and pad bindings as the preference store keeps them, in
// text: "Keys.<name>" lists key names (the window's names for places on the
// keyboard, comma-separated; an axis lists its negative keys, " / ", its
// positive keys) and "Pad.<name>" a pad button or stick axis name. The
// window turns the text into devices (render/bindings.h); menus edit it
// here, without knowing any device.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"

namespace eng {

class Prefs;

struct InputBindings {
  static constexpr int kButtons = 6, kAxes = 2;
  static constexpr int kMaxKeys = 4;  // per button, or per direction of an axis
  static constexpr const char* kButtonNames[kButtons] = {"Interact", "Crouch", "Drop", "Unhide", "Pause", "Torch"};
  static constexpr const char* kAxisNames[kAxes] = {"Horizontal", "Vertical"};

  // The defaults (the README's controls table).
  static const char* DefaultKeys(std::string_view name);  // nullptr for an unknown name
  static const char* DefaultPad(std::string_view name);

  static std::string KeysKey(std::string_view name) { return "Keys." + std::string(name); }
  static std::string PadKey(std::string_view name) { return "Pad." + std::string(name); }
  // The stored text, or the default when none is stored.
  static std::string Keys(const Prefs& prefs, std::string_view name);

  // Makes `keyName` the first key of a button, or of one direction of an
  // axis (`positive`), keeping its other keys, and takes it from every other
  // binding, so that one key does one thing. Writes the entries it changes.
  static void BindKey(Prefs& prefs, std::string_view name, bool positive, std::string_view keyName);

  // Splits "A, B" into names (trimmed; empty parts kept as "").
  static std::vector<std::string> SplitKeys(std::string_view text);
  static std::string JoinKeys(const std::vector<std::string>& names);

  // A key's name as a player of `language` reads it on the keyboard ("Space":
  // "Espaço", "Espacio"; "Return": "Enter", "Intro"); letters and names with
  // no word of their own stay as stored. A list ("E, Return") name by name.
  static std::string DisplayName(std::string_view key, Language language);
  static std::string DisplayList(std::string_view list, Language language);
};

}  // namespace eng
