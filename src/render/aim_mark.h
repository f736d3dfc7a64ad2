// The aim mark: a small dot at the view's centre for a player who aims with a
// held mouse or a pad (a finger has the "Use" button instead). It grows and
// brightens while a press of "Interact" would use what lies there, as the
// game tells the device (Device::aiming, Device::aimOverUsable).
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace eng {
class Engine;
}

namespace render {

class AimMark {
 public:
  // The dot's radius in pixels and its colour (straight alpha), plain and over something usable.
  struct Look {
    float radius;
    float r, g, b, a;
  };
  // Sizes scale with the picture's height: these are for 720 pixels.
  static constexpr Look kPlain{3.0f, 0.9f, 0.88f, 0.82f, 0.8f};
  static constexpr Look kUsable{6.0f, 1.0f, 0.97f, 0.88f, 1.0f};
  // The dark ring around the dot that keeps it seen on a pale wall, in pixels at 720.
  static constexpr float kRing = 1.5f;

  AimMark() = default;
  AimMark(const AimMark&) = delete;
  AimMark& operator=(const AimMark&) = delete;
  bool Init(std::string& error);
  void Release();
  // Draws over the bound framebuffer of `width` × `height` pixels when the
  // game aims (nothing otherwise).
  void Render(eng::Engine& engine, int width, int height);

 private:
  GLuint program_ = 0, vao_ = 0;
  GLint uHalf_ = -1, uRadius_ = -1, uRing_ = -1, uColor_ = -1;
};

// Its shaders' sources (for the shader checks).
const char* AimMarkVertexSource();
const char* AimMarkFragmentSource();

}  // namespace render
