// Draws the scene's user interface from the UI model (platform/ui.h):
// canvases in sort order, each object's image or panel (colour, sprite, fill
// amount), label and slider, children over parents, scaled from the canvas's
// reference resolution to the screen size the engine was given. A button
// that cannot be pressed shows greyed with its labels; the control with the
// keyboard's and pad's focus is framed.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "platform/ui.h"
#include "render/font.h"
#include "render/renderer.h"
#include "render/textures.h"

namespace render {

class UiRenderer {
 public:
  UiRenderer(TextureCache& textures, FontCache& fonts) : textures_(textures), fonts_(fonts) {}
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;
  bool Init(std::string& error);
  void Release();
  // Draws over the bound framebuffer of `width` × `height` pixels.
  void Render(eng::Engine& engine, int width, int height, FrameStats& stats);

 private:
  struct V {
    float x, y, u, v, r, g, b, a;
  };
  void Use(GLuint texture, bool text);
  void Flush();
  void Quad(const eng::Rect& r, float u0, float v0, float u1, float v1, const eng::Color& c);
  void Tri(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, const eng::Color& col);
  void DrawTree(eng::Engine& engine, eng::GameObject& o);
  void DrawImage(eng::Engine& engine, const eng::Image& img, const eng::Rect& r, float scale);
  void DrawEllipse(const eng::Rect& r, const eng::Color& fill, const eng::Color& outline, float outlineWidth);
  void DrawLabel(eng::Engine& engine, const eng::Label& label, const eng::Rect& r, float scale);
  void DrawBlockText(const eng::Label& label, const eng::Rect& r, float pixels);
  void DrawSlider(const eng::Slider& s, const eng::Rect& r);
  void DrawFocus(const eng::Rect& r, float scale);

  TextureCache& textures_;
  FontCache& fonts_;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  GLint uProj_ = -1, uTex_ = -1, uText_ = -1;
  std::vector<V> verts_;
  GLuint texture_ = 0;
  bool text_ = false;
  FrameStats* stats_ = nullptr;
  std::vector<eng::Canvas*> canvases_;
  const eng::GameObject* focused_ = nullptr;  // the keyboard's and pad's focus, this frame
  bool dimming_ = false;                      // drawing under a button that cannot be pressed
};

// Its shaders' sources (for the shader checks).
const char* UiVertexSource();
const char* UiFragmentSource();

}  // namespace render
