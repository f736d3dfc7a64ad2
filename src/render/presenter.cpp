/*
 * Runs the scene, aim mark and interface renderers as one, stopping start-up at the first that
 * fails.
 */
#include "render/presenter.h"

namespace render {

bool Presenter::Init(std::string& error) {
  std::string e;
  if (!scene_.Init(e)) {
    error = "scene shaders: " + e;
    return false;
  }
  if (!ui_.Init(e)) {
    error = "interface shaders: " + e;
    return false;
  }
  if (!aim_.Init(e)) {
    error = "aim mark shaders: " + e;
    return false;
  }
  return true;
}

void Presenter::Release() {
  aim_.Release();
  ui_.Release();
  scene_.Release();
  // The caches go last: scene_ and ui_ were constructed with them.
  fonts_.Release();
  textures_.Release();
}

FrameStats Presenter::Draw(eng::Engine& engine, int width, int height) {
  FrameStats stats;
  // Must come first: it clears or covers the whole target.
  scene_.Render(engine, width, height, stats);
  if (aimShown_) aim_.Render(engine, width, height);
  ui_.Render(engine, width, height, stats);
  return stats;
}

}  // namespace render
