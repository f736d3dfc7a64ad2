#include "platform/display.h"

#include <algorithm>
#include <cmath>

#include "platform/prefs.h"

namespace eng {

namespace {

// A stored number of either type; `fallback` when absent or not finite.
float Number(const Prefs& prefs, const char* key, float fallback) {
  if (!prefs.HasKey(key)) return fallback;
  float f = prefs.GetFloat(key, fallback);
  if (f != 0) return std::isfinite(f) ? f : fallback;
  // Zero of either type reads back as zero from both getters (so does a
  // string, which then clamps to the range's low end).
  return static_cast<float>(prefs.GetInt(key, 0));
}

}  // namespace

float DisplaySettings::Display(float linear) const {
  const float v = std::pow(std::max(linear * exposure, 0.0f), 0.5f / gamma);
  return std::min(v, 1.0f);
}

DisplaySettings DisplaySettings::FromPrefs(const Prefs& prefs) {
  DisplaySettings s;
  s.renderScale = static_cast<int>(std::lround(std::clamp(
      Number(prefs, kRenderScaleKey, kDefaultRenderScale), float(kMinRenderScale), float(kMaxRenderScale))));
  s.exposure = std::clamp(Number(prefs, kExposureKey, kDefaultExposure), kMinExposure, kMaxExposure);
  s.gamma = std::clamp(Number(prefs, kGammaKey, kDefaultGamma), kMinGamma, kMaxGamma);
  s.shadowsStored = prefs.HasKey(kShadowsKey);
  s.shadows = static_cast<int>(std::lround(
      std::clamp(Number(prefs, kShadowsKey, kDefaultShadows), float(kMinShadows), float(kMaxShadows))));
  return s;
}

}  // namespace eng
