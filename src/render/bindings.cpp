#include "render/bindings.h"

#include <algorithm>

#include "platform/prefs.h"

namespace render {

const char* const Bindings::kButtonNames[kButtons] = {"Interact", "Crouch", "Drop", "Unhide", "Pause"};
const char* const Bindings::kAxisNames[kAxes] = {"Horizontal", "Vertical"};

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

Bindings::Keys MakeKeys(std::initializer_list<SDL_Scancode> keys) {
  Bindings::Keys k;
  for (SDL_Scancode s : keys) k.key[k.count++] = s;
  return k;
}

void Remove(Bindings::Keys& keys, SDL_Scancode key) {
  int n = 0;
  for (int i = 0; i < keys.count; ++i)
    if (keys.key[i] != key) keys.key[n++] = keys.key[i];
  keys.count = n;
}

}  // namespace

bool Bindings::Keys::Has(SDL_Scancode k) const { return std::find(key, key + count, k) != key + count; }

bool Bindings::Keys::operator==(const Keys& o) const {
  return count == o.count && std::equal(key, key + count, o.key);
}

Bindings Bindings::Defaults() {
  Bindings b;
  b.buttonKeys[0] = MakeKeys({SDL_SCANCODE_E, SDL_SCANCODE_F, SDL_SCANCODE_RETURN});
  b.buttonKeys[1] = MakeKeys({SDL_SCANCODE_C, SDL_SCANCODE_LCTRL});
  b.buttonKeys[2] = MakeKeys({SDL_SCANCODE_Q, SDL_SCANCODE_G});
  b.buttonKeys[3] = MakeKeys({SDL_SCANCODE_SPACE});
  b.buttonKeys[4] = MakeKeys({SDL_SCANCODE_ESCAPE, SDL_SCANCODE_P});
  const int pads[kButtons] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_Y,
                              SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_START};
  std::copy(pads, pads + kButtons, b.buttonPad);
  b.axisKeys[0][0] = MakeKeys({SDL_SCANCODE_A, SDL_SCANCODE_LEFT});
  b.axisKeys[0][1] = MakeKeys({SDL_SCANCODE_D, SDL_SCANCODE_RIGHT});
  b.axisKeys[1][0] = MakeKeys({SDL_SCANCODE_S, SDL_SCANCODE_DOWN});
  b.axisKeys[1][1] = MakeKeys({SDL_SCANCODE_W, SDL_SCANCODE_UP});
  b.axisPad[0] = SDL_CONTROLLER_AXIS_LEFTX;
  b.axisPad[1] = SDL_CONTROLLER_AXIS_LEFTY;
  return b;
}

std::string Bindings::KeysText(const Keys& keys) {
  std::string s;
  for (int i = 0; i < keys.count; ++i) {
    if (i) s += ", ";
    s += SDL_GetScancodeName(keys.key[i]);
  }
  return s;
}

bool Bindings::ParseKeys(std::string_view text, Keys& out) {
  Keys k;
  text = Trim(text);
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string name(Trim(text.substr(0, comma)));
    text = comma == std::string_view::npos ? std::string_view() : Trim(text.substr(comma + 1));
    if (name.empty()) return false;
    SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
    if (sc == SDL_SCANCODE_UNKNOWN || k.count == kMaxKeys) return false;
    if (!k.Has(sc)) k.key[k.count++] = sc;
  }
  out = k;
  return true;
}

std::string Bindings::AxisKeysText(const Keys (&keys)[2]) { return KeysText(keys[0]) + " / " + KeysText(keys[1]); }

bool Bindings::ParseAxisKeys(std::string_view text, Keys (&out)[2]) {
  size_t slash = text.find('/');
  if (slash == std::string_view::npos || text.find('/', slash + 1) != std::string_view::npos) return false;
  Keys k[2];
  if (!ParseKeys(text.substr(0, slash), k[0]) || !ParseKeys(text.substr(slash + 1), k[1])) return false;
  out[0] = k[0];
  out[1] = k[1];
  return true;
}

Bindings Bindings::FromPrefs(const eng::Prefs& prefs, std::vector<std::string>* problems) {
  Bindings b = Defaults();
  auto read = [&](const std::string& key, auto&& parse) {
    if (!prefs.HasKey(key)) return;
    const std::string text = prefs.GetString(key);
    if (!parse(text) && problems) problems->push_back("\"" + key + "\" = \"" + text + "\"");
  };
  for (int i = 0; i < kButtons; ++i) {
    const std::string name = kButtonNames[i];
    read("Keys." + name, [&](const std::string& t) { return ParseKeys(t, b.buttonKeys[i]); });
    read("Pad." + name, [&](const std::string& t) {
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
  for (int a = 0; a < kAxes; ++a) {
    const std::string name = kAxisNames[a];
    read("Keys." + name, [&](const std::string& t) { return ParseAxisKeys(t, b.axisKeys[a]); });
    read("Pad." + name, [&](const std::string& t) {
      SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(t.c_str());
      if (axis < SDL_CONTROLLER_AXIS_LEFTX || axis > SDL_CONTROLLER_AXIS_RIGHTY) return false;
      b.axisPad[a] = axis;
      return true;
    });
  }
  return b;
}

void Bindings::Store(eng::Prefs& prefs) const {
  for (int i = 0; i < kButtons; ++i) {
    const std::string name = kButtonNames[i];
    prefs.SetString("Keys." + name, KeysText(buttonKeys[i]));
    const char* pad = buttonPad[i] == SDL_CONTROLLER_BUTTON_INVALID
                          ? ""
                          : SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(buttonPad[i]));
    prefs.SetString("Pad." + name, pad ? pad : "");
  }
  for (int a = 0; a < kAxes; ++a) {
    const std::string name = kAxisNames[a];
    prefs.SetString("Keys." + name, AxisKeysText(axisKeys[a]));
    const char* axis = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(axisPad[a]));
    prefs.SetString("Pad." + name, axis ? axis : "");
  }
}

int Bindings::ButtonIndex(std::string_view name) {
  for (int i = 0; i < kButtons; ++i)
    if (name == kButtonNames[i]) return i;
  return -1;
}

int Bindings::AxisIndex(std::string_view name) {
  for (int i = 0; i < kAxes; ++i)
    if (name == kAxisNames[i]) return i;
  return -1;
}

void Bindings::BindButtonKey(int button, SDL_Scancode key) {
  if (button < 0 || button >= kButtons || key == SDL_SCANCODE_UNKNOWN) return;
  for (Keys& k : buttonKeys) Remove(k, key);
  for (auto& axis : axisKeys)
    for (Keys& k : axis) Remove(k, key);
  buttonKeys[button] = MakeKeys({key});
}

}  // namespace render
