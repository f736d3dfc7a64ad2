/*
 * Start loads the stored number into the slider, and the slider's event calls Apply, which writes
 * a changed value back and refreshes the label through ShowValue. started_ separates the two:
 * Apply does nothing until Start has placed the initial value. Without a slider or a key neither
 * does anything.
 */
#include "flow/preference_slider.h"

#include <cmath>
#include <cstdio>

#include "platform/engine.h"

void PreferenceSlider::Reflect(eng::TypeBuilder<PreferenceSlider>& t) {
  t.field("slider", &PreferenceSlider::slider)
      .field("key", &PreferenceSlider::key)
      .field("defaultValue", &PreferenceSlider::defaultValue)
      .field("valueLabel", &PreferenceSlider::valueLabel)
      .field("decimals", &PreferenceSlider::decimals)
      .field("valueSuffix", &PreferenceSlider::valueSuffix)
      .field("displayScale", &PreferenceSlider::displayScale)
      .field("storeFloat", &PreferenceSlider::storeFloat);
  t.op("Apply", &PreferenceSlider::Apply);
}
ENG_REGISTER_COMPONENT(PreferenceSlider);

void PreferenceSlider::Start() {
  if (!slider || key.empty()) return;
  const eng::Prefs& prefs = engine().prefs();
  float v = defaultValue;
  if (prefs.HasKey(key)) {
    // Either number type, as a slider elsewhere may have stored it.
    const float f = prefs.GetFloat(key);
    v = f != 0 ? f : static_cast<float>(prefs.GetInt(key));
  }
  // A stored NaN or infinity falls back to the default.
  slider->SetValue(std::isfinite(v) ? v : defaultValue);
  // Set only after SetValue, or the event it raises would store the default under a key that was
  // absent.
  started_ = true;
  ShowValue(slider->value());
}

void PreferenceSlider::Apply() {
  // Setting the start value runs the slider's event: nothing to store then.
  if (!started_ || !slider || key.empty()) return;
  eng::Prefs& prefs = engine().prefs();
  const float v = slider->value();
  if (slider->wholeNumbers && !storeFloat) {
    const int i = static_cast<int>(std::lround(v));
    if (!prefs.HasKey(key) || prefs.GetInt(key) != i) prefs.SetInt(key, i);
  } else if (!prefs.HasKey(key) || prefs.GetFloat(key) != v) {
    prefs.SetFloat(key, v);
  }
  ShowValue(v);
}

void PreferenceSlider::ShowValue(float v) {
  if (!valueLabel) return;
  char number[32];
  const int digits = decimals < 0 ? 0 : decimals > 3 ? 3 : decimals;
  // With displayScale 100, no decimals and the suffix " %", 0.8 becomes "80 %".
  std::snprintf(number, sizeof number, "%.*f", digits, static_cast<double>(v * displayScale));
  valueLabel->SetText(number + valueSuffix);
}
