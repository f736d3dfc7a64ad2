// A hidden window with the game's presenter for the benchmarks that draw:
// SDL's offscreen driver unless the environment names another.
#pragma once

#include <cstdlib>
#include <string>

#include "render/presenter.h"
#include "render/window.h"

namespace bench {

inline bool OpenOffscreen(render::GameWindow& window, render::Presenter& presenter, int w, int h, std::string& err) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  render::WindowOptions o;
  o.width = w;
  o.height = h;
  o.hidden = true;
  return window.Open(o, err) && presenter.Init(err);
}

}  // namespace bench
