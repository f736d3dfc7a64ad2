// What draws a frame of the windowed game: the scene, then its interface.
#pragma once

#include <string>

#include "render/aim_mark.h"
#include "render/font.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "render/ui_draw.h"

namespace eng {
class Engine;
}

namespace render {

// Everything that draws a frame: the scene, the aim mark, then the interface.
class Presenter {
 public:
  Presenter() : scene_(textures_), ui_(textures_, fonts_) {}
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;
  // Needs a current GL context.
  bool Init(std::string& error);
  // Frees the GL objects while the context is still current.
  void Release();
  FrameStats Draw(eng::Engine& engine, int width, int height);
  // The game's own loop shows a scaled scene a frame late (SceneRenderer::SetPipelined);
  // a frame that is read back (a screenshot) shows its own.
  void SetPipelined(bool on) { scene_.SetPipelined(on); }
  // The game's own loop, playing by the clock: the default shadow count
  // follows the frame rate (SceneRenderer::SetAdaptiveShadows).
  void SetAdaptiveShadows(bool on) { scene_.SetAdaptiveShadows(on); }
  // The aim mark over the scene, under the interface: for a held mouse or a
  // pad, never for a finger (InputDevices::ShowsAimMark). Off until told.
  void SetAimMarkShown(bool on) { aimShown_ = on; }
  FontCache& fonts() { return fonts_; }
  SceneRenderer& scene() { return scene_; }

 private:
  TextureCache textures_;
  FontCache fonts_;
  SceneRenderer scene_;
  UiRenderer ui_;
  AimMark aim_;
  bool aimShown_ = false;
};

}  // namespace render
