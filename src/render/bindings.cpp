/*
 * Converts key and pad bindings between SDL codes and editable text. Defaults and FromPrefs both
 * go through Read and differ only in where the text comes from; Read parses each entry and turns
 * to the default text when parsing fails. Store writes under the same names that FromPrefs looks
 * up.
 */
#include "render/bindings.h"

#include <algorithm>

#include "platform/prefs.h"

namespace render {

// Searches only the first `count` slots, since the rest of the array holds no bound keys.
bool Bindings::Keys::Has(SDL_Scancode k) const { return std::find(key, key + count, k) != key + count; }

// Order counts: "E, F" and "F, E" compare unequal although they name the same keys.
bool Bindings::Keys::operator==(const Keys& o) const {
  return count == o.count && std::equal(key, key + count, o.key);
}

std::string Bindings::KeysText(const Keys& keys) {
  std::string s;
  for (int i = 0; i < keys.count; ++i) {
    if (i) s += ", ";
    s += SDL_GetScancodeName(keys.key[i]);
  }
  return s;
}

// Works on a local copy, so `out` is untouched when any name is empty or unknown, or when there
// are too many keys.
bool Bindings::ParseKeys(std::string_view text, Keys& out) {
  Keys k;
  for (const std::string& name : eng::InputBindings::SplitKeys(text)) {
    if (name.empty()) return false;
    SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
    if (sc == SDL_SCANCODE_UNKNOWN) return false;
    // Repeats are dropped before the capacity test, so a full list still accepts a key it already
    // has.
    if (k.Has(sc)) continue;
    if (k.count == kMaxKeys) return false;
    k.key[k.count++] = sc;
  }
  out = k;
  return true;
}

std::string Bindings::AxisKeysText(const Keys (&keys)[2]) { return KeysText(keys[0]) + " / " + KeysText(keys[1]); }

// Needs exactly one slash. "A, Left / D, Right" splits at offset 8 into the negative and the
// positive list, and both must parse before `out` changes.
bool Bindings::ParseAxisKeys(std::string_view text, Keys (&out)[2]) {
  size_t slash = text.find('/');
  if (slash == std::string_view::npos || text.find('/', slash + 1) != std::string_view::npos) return false;
  Keys k[2];
  if (!ParseKeys(text.substr(0, slash), k[0]) || !ParseKeys(text.substr(slash + 1), k[1])) return false;
  out[0] = k[0];
  out[1] = k[1];
  return true;
}

namespace {

// Reads every entry through `text(key, name, fallback)`: the stored text or
// the default's.
template <class Text>
Bindings Read(Text&& text, std::vector<std::string>* problems) {
  Bindings b;
  // The result of the second parse is ignored, so the default texts must themselves parse. The
  // rejected text is reported before the default replaces it.
  auto read = [&](const std::string& key, const char* fallback, auto&& parse) {
    std::string t = text(key, fallback);
    if (parse(t)) return;
    if (problems) problems->push_back("\"" + key + "\" = \"" + t + "\"");
    parse(std::string(fallback));
  };
  using Names = eng::InputBindings;
  for (int i = 0; i < Bindings::kButtons; ++i) {
    const char* name = Bindings::kButtonNames[i];
    read(Names::KeysKey(name), Names::DefaultKeys(name),
         [&](const std::string& t) { return Bindings::ParseKeys(t, b.buttonKeys[i]); });
    read(Names::PadKey(name), Names::DefaultPad(name), [&](const std::string& t) {
      // Empty text means no button on purpose. It is handled before the lookup because SDL answers
      // an unknown name with the same INVALID value, which must count as a failure.
      if (t.empty()) {
        b.buttonPad[i] = SDL_CONTROLLER_BUTTON_INVALID;
        return true;
      }
      SDL_GameControllerButton pad = SDL_GameControllerGetButtonFromString(t.c_str());
      if (pad == SDL_CONTROLLER_BUTTON_INVALID) return false;
      b.buttonPad[i] = pad;
      return true;
    });
  }
  for (int a = 0; a < Bindings::kAxes; ++a) {
    const char* name = Bindings::kAxisNames[a];
    read(Names::KeysKey(name), Names::DefaultKeys(name),
         [&](const std::string& t) { return Bindings::ParseAxisKeys(t, b.axisKeys[a]); });
    read(Names::PadKey(name), Names::DefaultPad(name), [&](const std::string& t) {
      SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(t.c_str());
      // INVALID is -1 and the triggers come after RIGHTY in SDL's enum, so this range rejects both
      // unknown names and triggers.
      if (axis < SDL_CONTROLLER_AXIS_LEFTX || axis > SDL_CONTROLLER_AXIS_RIGHTY) return false;
      b.axisPad[a] = axis;
      return true;
    });
  }
  return b;
}

}  // namespace

Bindings Bindings::Defaults() {
  return Read([](const std::string&, const char* fallback) { return std::string(fallback); }, nullptr);
}

Bindings Bindings::FromPrefs(const eng::Prefs& prefs, std::vector<std::string>* problems) {
  return Read(
      [&](const std::string& key, const char* fallback) {
        // HasKey tells a missing entry from a stored empty one, so a pad button unbound by the
        // user stays unbound instead of regaining its default.
        return prefs.HasKey(key) ? prefs.GetString(key) : std::string(fallback);
      },
      problems);
}

void Bindings::Store(eng::Prefs& prefs) const {
  for (int i = 0; i < kButtons; ++i) {
    const char* name = kButtonNames[i];
    prefs.SetString(Names::KeysKey(name), KeysText(buttonKeys[i]));
    const char* pad = buttonPad[i] == SDL_CONTROLLER_BUTTON_INVALID
                          ? ""
                          : SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(buttonPad[i]));
    // SDL returns null for a value it has no name for; empty text is stored in that case.
    prefs.SetString(Names::PadKey(name), pad ? pad : "");
  }
  for (int a = 0; a < kAxes; ++a) {
    const char* name = kAxisNames[a];
    prefs.SetString(Names::KeysKey(name), AxisKeysText(axisKeys[a]));
    const char* axis = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(axisPad[a]));
    prefs.SetString(Names::PadKey(name), axis ? axis : "");
  }
}

}  // namespace render
