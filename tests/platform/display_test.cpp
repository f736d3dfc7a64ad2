// The display settings read from the preference store: defaults, ranges and
// either number type (a slider may store a float for an integer key).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/display.h"
#include "test_components.h"

using namespace testing_eng;

// Each row stores at most one key and checks three values, so it also proves that the settings it
// does not touch keep their defaults.
TEST(DisplaySettings, DefaultsRangesAndNumberTypes) {
  using D = eng::DisplaySettings;
  // value is a float for both number types; an Int row casts it just before storing, so 60 reaches
  // the store as the integer 60.
  struct Case {
    const char* key;
    enum { None, Int, Float } type;
    float value;
    int scale;
    float exposure, gamma;
  };
  // NaN compares false with both ends of a range, so a plain clamp could let it through; its row
  // expects the default exposure, not a limit.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Out-of-range numbers go to the nearest limit: a scale of 10 becomes 50 and 400 becomes 100. A
  // scale of 82.4 stored as a float reads as 82.
  const Case cases[] = {
      {D::kRenderScaleKey, Case::None, 0, D::kDefaultRenderScale, D::kDefaultExposure, D::kDefaultGamma},
      {D::kRenderScaleKey, Case::Int, 60, 60, D::kDefaultExposure, D::kDefaultGamma},
      {D::kRenderScaleKey, Case::Float, 82.4f, 82, D::kDefaultExposure, D::kDefaultGamma},
      {D::kRenderScaleKey, Case::Int, 10, 50, D::kDefaultExposure, D::kDefaultGamma},
      {D::kRenderScaleKey, Case::Int, 400, 100, D::kDefaultExposure, D::kDefaultGamma},
      {D::kExposureKey, Case::Float, 2.0f, D::kDefaultRenderScale, 2.0f, D::kDefaultGamma},
      {D::kExposureKey, Case::Int, 2, D::kDefaultRenderScale, 2.0f, D::kDefaultGamma},
      {D::kExposureKey, Case::Float, 0.0f, D::kDefaultRenderScale, D::kMinExposure, D::kDefaultGamma},
      {D::kExposureKey, Case::Float, nan, D::kDefaultRenderScale, D::kDefaultExposure, D::kDefaultGamma},
      {D::kGammaKey, Case::Float, 1.4f, D::kDefaultRenderScale, D::kDefaultExposure, 1.4f},
      {D::kGammaKey, Case::Float, 9.0f, D::kDefaultRenderScale, D::kDefaultExposure, D::kMaxGamma},
  };
  for (const Case& c : cases) {
    // A new engine for each row keeps a key stored by one row from reaching the next.
    TestEngine t;
    if (c.type == Case::Int) t.engine.prefs().SetInt(c.key, static_cast<int>(c.value));
    if (c.type == Case::Float) t.engine.prefs().SetFloat(c.key, c.value);
    D d = D::FromPrefs(t.engine.prefs());
    EXPECT_EQ(d.renderScale, c.scale) << c.key << " " << c.value;
    EXPECT_FLOAT_EQ(d.exposure, c.exposure) << c.key << " " << c.value;
    EXPECT_FLOAT_EQ(d.gamma, c.gamma) << c.key << " " << c.value;
  }
}
