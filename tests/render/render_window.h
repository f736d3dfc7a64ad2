// The hidden window and the engine a render test draws with.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "render/window.h"

namespace testrender {

// Opens `window` hidden at w × h (SDL's offscreen driver unless one is set).
inline bool OpenHiddenWindow(render::GameWindow& window, int w, int h, std::string& error) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  render::WindowOptions o;
  o.width = w;
  o.height = h;
  o.hidden = true;
  return window.Open(o, error);
}

// An engine for a w × h screen, quiet, its data in `dataDir` (content: the shipped one, or `contentDir`).
inline std::unique_ptr<eng::Engine> TestEngine(int w, int h, const std::string& dataDir,
                                               const std::string& contentDir = "") {
  eng::EngineOptions eo;
  eo.quietLog = true;
  eo.screenWidth = static_cast<float>(w);
  eo.screenHeight = static_cast<float>(h);
  eo.dataDir = dataDir;
  if (!contentDir.empty()) eo.contentDir = contentDir;
  return std::make_unique<eng::Engine>(eo);
}

// A test suite drawing into one hidden w × h window, opened once for the suite.
template <int W, int H>
class HiddenWindowSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window_ = std::make_unique<render::GameWindow>();
    std::string err;
    ASSERT_TRUE(OpenHiddenWindow(*window_, W, H, err)) << err;
  }
  static void TearDownTestSuite() { window_.reset(); }
  static inline std::unique_ptr<render::GameWindow> window_;
};

}  // namespace testrender
