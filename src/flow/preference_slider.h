// A slider bound to one preference key: it starts at the stored value (or
// `defaultValue`), writes each change (an integer key with wholeNumbers unless
// `storeFloat`, a float otherwise) and shows the value on a label. The display
// settings (render scale, exposure) use it, the window reading the keys every
// frame; so do the volume and the look sensitivity, in the menu's settings and
// the pause menu (a chapter's game controller applies them).
#pragma once

#include <string>

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class PreferenceSlider : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<PreferenceSlider>& t);

  // Designer values.
  eng::Ref<eng::Slider> slider;
  std::string key;
  float defaultValue = 0;
  eng::Ref<eng::Label> valueLabel;  // optional
  int decimals = 0;                 // digits after the point on the label (0 to 3)
  std::string valueSuffix;          // after the number, for example " %"
  float displayScale = 1;           // the label shows the value times this (a volume of 0.8 as "80 %")
  bool storeFloat = false;          // a float key even for a slider of whole numbers

  void Start() override;
  // The slider's event: stores its value.
  void Apply();

 private:
  void ShowValue(float v);
  bool started_ = false;
};
