// The player's display settings, kept in the preference store: the render
// scale (the 3D view drawn at a share of the screen's pixels, then sharply
// enlarged) and the picture's brightness as an exposure and a gamma. Menus
// write the keys (sliders within the ranges below); the window reads them
// every frame, so a change shows at once.
#pragma once

namespace eng {

class Prefs;

struct DisplaySettings {
  static constexpr const char* kRenderScaleKey = "RenderScale";  // integer percent
  static constexpr int kMinRenderScale = 50, kMaxRenderScale = 100;
  // Three quarters of a phone's pixels look sharp at arm's length and cost
  // about half of the full resolution's shading.
  static constexpr int kDefaultRenderScale = 75;

  static constexpr const char* kExposureKey = "Exposure";  // float, light multiplier
  static constexpr float kMinExposure = 0.5f, kMaxExposure = 4.0f;
  static constexpr float kDefaultExposure = 1.0f;
  static constexpr const char* kGammaKey = "Gamma";  // float, 1 neutral; above 1 lifts the shadows
  static constexpr float kMinGamma = 0.5f, kMaxGamma = 2.5f;
  static constexpr float kDefaultGamma = 1.0f;

  // How many lights cast shadows a frame (integer, 0 for none): the
  // flashlight first, then the lamps that light the view most. Each costs a
  // shadow map's drawing when something in its range moves, and its lookups
  // on every pixel it lights (docs/render.md). Not stored: the default, which
  // the game's loop lowers while frames come too slowly.
  static constexpr const char* kShadowsKey = "Shadows";
  static constexpr int kMinShadows = 0, kMaxShadows = 4;
  static constexpr int kDefaultShadows = 1;

  // Set once the player has been through the brightness screen (integer 1).
  static constexpr const char* kCalibratedKey = "BrightnessCalibrated";

  int renderScale = kDefaultRenderScale;
  float exposure = kDefaultExposure;
  float gamma = kDefaultGamma;
  int shadows = kDefaultShadows;
  bool shadowsStored = false;  // the player chose a count (else the game's loop may lower it: SceneRenderer)

  // The display value (0 to 1) of a linear light level, as the renderer
  // shows it: exposure, then a curve of 1 / (2 x gamma).
  float Display(float linear) const;
  // The linear light level of a display-space colour channel (gamma 2).
  static float Linear(float display) { return display * display; }

  // The stored values, clamped to their ranges (a slider may store either
  // number type); missing or non-finite keys take the defaults. Allocates
  // nothing: the window reads it every frame.
  static DisplaySettings FromPrefs(const Prefs& prefs);
};

}  // namespace eng
