// An on/off option stored in the preferences store under `key` (1 on, 0 off),
// for a button in the menu's options or the pause menu: `Toggle` flips and
// stores it; `OFF_ON` (off indicator, on indicator) shows it.
#pragma once

#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/registry.h"

class PrefToggle : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<PrefToggle>& t);

  std::string key;
  int defaultValue = 0;  // what an absent key means (not written until toggled)
  std::vector<eng::Ref<eng::GameObject>> OFF_ON;

  void OnEnable() override;
  void Toggle();
  int value() const;

 private:
  void Show();
};
