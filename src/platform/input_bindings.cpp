/*
 * Keeps the key lists of the game's actions: built-in defaults, overridden by what the preference
 * store holds. Keys picks the list in force, SplitKeys and JoinKeys turn it into names and back,
 * and BindKey rewrites the lists so that a key serves one action or axis direction at a time.
 * DisplayName and DisplayList only word the names for the player and never change what is stored.
 */
#include "platform/input_bindings.h"

#include <algorithm>
#include <cctype>

#include "platform/prefs.h"

namespace eng {

namespace {

struct Default {
  const char* name;
  const char* keys;
  const char* pad;
};
// An axis lists its negative keys, a slash, then its positive keys. The axes must stay behind the
// buttons, because BindKey tells them apart by their place in this table.
constexpr Default kDefaults[] = {
    {"Interact", "E, F, Return", "a"},   {"Crouch", "C, Left Ctrl", "b"},
    {"Drop", "Q, G", "y"},               {"Unhide", "Space", "x"},
    {"Pause", "Escape, P", "start"},     {"Torch", "T", "leftshoulder"},
    {"Horizontal", "A, Left / D, Right", "leftx"},
    {"Vertical", "S, Down / W, Up", "lefty"},
};

const Default* Find(std::string_view name) {
  for (const Default& d : kDefaults)
    if (name == d.name) return &d;
  return nullptr;
}

// The casts matter: std::isspace is undefined for a negative char, which a byte of a UTF-8 name
// can be.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool SameKey(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

const char* InputBindings::DefaultKeys(std::string_view name) {
  const Default* d = Find(name);
  return d ? d->keys : nullptr;
}

const char* InputBindings::DefaultPad(std::string_view name) {
  const Default* d = Find(name);
  return d ? d->pad : nullptr;
}

std::string InputBindings::Keys(const Prefs& prefs, std::string_view name) {
  const std::string key = KeysKey(name);
  // A stored empty list counts as a choice: an action that lost its last key stays without one
  // instead of regaining its defaults.
  if (prefs.HasKey(key)) return prefs.GetString(key);
  const char* d = DefaultKeys(name);
  return d ? d : "";
}

std::vector<std::string> InputBindings::SplitKeys(std::string_view text) {
  std::vector<std::string> out;
  text = Trim(text);
  // Blank text gives no names, but an empty place between commas is kept: "E, , F" gives "E", ""
  // and "F".
  if (text.empty()) return out;
  while (true) {
    size_t comma = text.find(',');
    out.emplace_back(Trim(text.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    text = text.substr(comma + 1);
  }
  return out;
}

std::string InputBindings::JoinKeys(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// Gives the key to one action and takes it from all others. With the defaults, binding "F" to
// "Crouch" leaves "Interact" with "E, Return" and puts "F" before "C" and "Left Ctrl". An unknown
// action or a blank key name changes nothing; `positive` matters only for an axis.
void InputBindings::BindKey(Prefs& prefs, std::string_view name, bool positive, std::string_view keyName) {
  if (!Find(name) || Trim(keyName).empty()) return;
  keyName = Trim(keyName);
  auto without = [&](std::string_view list) {
    std::vector<std::string> keys = SplitKeys(list);
    keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const std::string& k) { return SameKey(k, keyName); }),
               keys.end());
    return keys;
  };
  for (const Default& d : kDefaults) {
    const std::string before = Keys(prefs, d.name);
    const bool isAxis = &d - kDefaults >= kButtons;
    std::string after;
    if (!isAxis) {
      std::vector<std::string> keys = without(before);
      // The new key goes in front, so that cutting the list to kMaxKeys drops the oldest keys and
      // not the one just chosen.
      if (name == d.name) keys.insert(keys.begin(), std::string(keyName));
      if (keys.size() > static_cast<size_t>(kMaxKeys)) keys.resize(kMaxKeys);
      after = JoinKeys(keys);
    } else {
      const size_t slash = before.find('/');
      // The key leaves both halves before it joins one, so it cannot push an axis both ways.
      // Binding "D" to the negative side of "A, Left / D, Right" starts that half with "D" and
      // leaves "Right" alone in the other. Without a slash, the whole list is the negative half.
      std::vector<std::string> half[2] = {without(before.substr(0, slash)),
                                          without(slash == std::string::npos ? "" : before.substr(slash + 1))};
      std::vector<std::string>& mine = half[positive ? 1 : 0];
      if (name == d.name) mine.insert(mine.begin(), std::string(keyName));
      if (mine.size() > static_cast<size_t>(kMaxKeys)) mine.resize(kMaxKeys);
      after = JoinKeys(half[0]) + " / " + JoinKeys(half[1]);
    }
    // Actions whose list did not change are not written, so those the player never touched keep
    // following the defaults.
    if (after != before) prefs.SetString(KeysKey(d.name), after);
  }
}

std::string InputBindings::DisplayName(std::string_view key, Language language) {
  // English, Portuguese, Spanish; by the window's (SDL's) name of the key.
  static constexpr const char* kNames[][4] = {
      {"Space", "Space", "Espaço", "Espacio"},
      {"Return", "Enter", "Enter", "Intro"},
      {"Keypad Enter", "Keypad Enter", "Enter do teclado numérico", "Intro del teclado numérico"},
      {"Escape", "Esc", "Esc", "Esc"},
      {"Backspace", "Backspace", "Backspace", "Retroceso"},
      {"Tab", "Tab", "Tab", "Tabulador"},
      {"Left Ctrl", "Left Ctrl", "Ctrl esquerdo", "Ctrl izquierdo"},
      {"Right Ctrl", "Right Ctrl", "Ctrl direito", "Ctrl derecho"},
      {"Left Shift", "Left Shift", "Shift esquerdo", "Mayús izquierda"},
      {"Right Shift", "Right Shift", "Shift direito", "Mayús derecha"},
      {"Left Alt", "Left Alt", "Alt esquerdo", "Alt izquierdo"},
      {"Right Alt", "Right Alt", "Alt direito", "Alt derecho"},
      {"Up", "Up", "Seta para cima", "Flecha arriba"},
      {"Down", "Down", "Seta para baixo", "Flecha abajo"},
      {"Left", "Left", "Seta para a esquerda", "Flecha izquierda"},
      {"Right", "Right", "Seta para a direita", "Flecha derecha"},
      {"Delete", "Delete", "Delete", "Suprimir"},
      {"Insert", "Insert", "Insert", "Insertar"},
      {"Home", "Home", "Home", "Inicio"},
      {"End", "End", "End", "Fin"},
      {"PageUp", "Page Up", "Page Up", "Re Pág"},
      {"PageDown", "Page Down", "Page Down", "Av Pág"},
      {"CapsLock", "Caps Lock", "Caps Lock", "Bloq Mayús"},
  };
  const int column = language == Language::Portuguese ? 2 : language == Language::Spanish ? 3 : 1;
  // The match is exact, case included; a key without a row, such as a letter, shows under its own
  // name.
  for (const auto& n : kNames)
    if (key == n[0]) return n[column];
  return std::string(key);
}

// Splits at commas only, so an axis list must come one half at a time: in "A, Left / D, Right" the
// middle name would be "Left / D", which has no translation.
std::string InputBindings::DisplayList(std::string_view list, Language language) {
  std::vector<std::string> names = SplitKeys(list);
  for (std::string& n : names) n = DisplayName(n, language);
  return JoinKeys(names);
}

}  // namespace eng
