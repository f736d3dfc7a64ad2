// The controls screen of the settings: one row per action (the five buttons
// and the four directions of the move axes) showing its keys; choosing a row
// waits for the next key press and makes that key the action's first key,
// taking it from any other action. Escape gives up waiting. The bindings
// live in the preference store (platform/input_bindings.h); the window
// picks up a change at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class KeyBindingPanel : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<KeyBindingPanel>& t);

  static constexpr int kRows = 9;  // Interact, Crouch, Drop, Unhide, Pause, Forward, Back, Left, Right

  // Designer values.
  eng::Ref<eng::GameObject> screen;            // switched on while it shows
  std::vector<eng::Ref<eng::Label>> keyLabels;  // one per row, in the order above
  eng::Ref<eng::Label> hint;
  std::string hintText = "Choose an action, then press its new key.";
  std::string hintText_pt = "Escolha uma ação e aperte a nova tecla.";
  std::string hintText_es = "Elige una acción y pulsa su nueva tecla.";
  std::string waitText = "Press a key (Escape: keep the old one)";
  std::string waitText_pt = "Aperte uma tecla (Esc: manter a antiga)";
  std::string waitText_es = "Pulsa una tecla (Esc: mantener la anterior)";

  void Start() override;
  void Update() override;
  void Open();
  void Close();
  // Waits for the next key press for row `row` (0 to kRows - 1).
  void Listen(int row);
  // Forgets every stored key binding (pads too): the defaults again.
  void ResetDefaults();

 private:
  void Refresh();
  int listening_ = -1;
  uint64_t pressesAtListen_ = 0;
};
