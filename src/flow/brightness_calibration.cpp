/*
 * The stored gamma preference links the steps here: Open loads it into the slider, Apply writes it
 * back, and ShowMark reads it to colour the mark. With openOnFirstLaunch set, Start opens the
 * screen as long as the calibrated key is absent. Close writes that key, so leaving the game
 * without closing the screen does not count as calibrated.
 */
#include "flow/brightness_calibration.h"

#include <cmath>

#include "common/script_calls.h"
#include "platform/display.h"
#include "platform/engine.h"

void BrightnessCalibration::Reflect(eng::TypeBuilder<BrightnessCalibration>& t) {
  t.field("screen", &BrightnessCalibration::screen)
      .field("slider", &BrightnessCalibration::slider)
      .field("mark", &BrightnessCalibration::mark)
      .field("markLevel", &BrightnessCalibration::markLevel)
      .field("openOnFirstLaunch", &BrightnessCalibration::openOnFirstLaunch)
      .field("prompt", &BrightnessCalibration::prompt)
      .field("promptText", &BrightnessCalibration::promptText)
      .field("promptText_pt", &BrightnessCalibration::promptText_pt)
      .field("promptText_es", &BrightnessCalibration::promptText_es);
  t.op("Open", &BrightnessCalibration::Open)
      .op("Apply", &BrightnessCalibration::Apply)
      .op("Close", &BrightnessCalibration::Close);
}
ENG_REGISTER_COMPONENT(BrightnessCalibration);

void BrightnessCalibration::Start() {
  if (screen) screen->SetActive(false);
  if (openOnFirstLaunch && !engine().prefs().HasKey(eng::DisplaySettings::kCalibratedKey)) Open();
}

void BrightnessCalibration::Open() {
  if (screen) screen->SetActive(true);
  if (prompt) prompt->SetText(game::LocalizedText(engine(), promptText, promptText_pt, promptText_es));
  // Setting the slider runs its event, which stores the same value again: harmless.
  if (slider) slider->SetValue(eng::DisplaySettings::FromPrefs(engine().prefs()).gamma);
  ShowMark();
}

void BrightnessCalibration::Apply() {
  if (!slider) return;
  using D = eng::DisplaySettings;
  const float gamma = slider->value();
  // Rejected before clamping, because fmax ignores a NaN and would turn it into kMinGamma, and an
  // infinity would become one of the limits.
  if (!std::isfinite(gamma)) return;
  eng::Prefs& prefs = engine().prefs();
  const float clamped = std::fmin(std::fmax(gamma, D::kMinGamma), D::kMaxGamma);
  // Skips the write when the clamped value is already stored; the HasKey test gets a first choice
  // stored even if it equals what GetFloat returns for an absent key.
  if (!prefs.HasKey(D::kGammaKey) || prefs.GetFloat(D::kGammaKey) != clamped) prefs.SetFloat(D::kGammaKey, clamped);
  ShowMark();
}

void BrightnessCalibration::Close() {
  engine().prefs().SetInt(eng::DisplaySettings::kCalibratedKey, 1);
  if (screen) screen->SetActive(false);
}

void BrightnessCalibration::ShowMark() {
  if (!mark) return;
  // Reads the preference and not the slider, so Apply must store the gamma before calling this.
  const float v = eng::DisplaySettings::FromPrefs(engine().prefs()).Display(markLevel);
  mark->color = {v, v, v, 1};
}
