/*
 * Draws a round dot with a dark ring at the centre of the picture, computed in the fragment shader
 * on a single quad. Init must succeed before Render draws, and both it and Release need the GL
 * context current. Render picks the look from the device's aiming state and converts it to pixels
 * for the shaders.
 */
#include "render/aim_mark.h"

#include <algorithm>

#include "platform/engine.h"
#include "render/gl.h"

namespace render {

namespace {

// One quad around the centre, made from the vertex index (no buffer).
const char* kVertex = R"(#version 300 es
uniform vec2 uHalf;     // half the picture, pixels
uniform float uRadius;  // dot plus ring, pixels
out vec2 vPixel;
const vec2 kCorners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0),
                                 vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
void main() {
  vPixel = kCorners[gl_VertexID] * (uRadius + 1.0);
  gl_Position = vec4(vPixel / uHalf, 0.0, 1.0);
}
)";

// The ring is black, so it adds to the alpha but not to the colour. Dividing by the combined alpha
// gives straight alpha, as the blend function in Render expects; the discard also keeps that
// division away from zero.
const char* kFragment = R"(#version 300 es
precision highp float;
uniform float uRadius;
uniform float uRing;
uniform vec4 uColor;
in vec2 vPixel;
out vec4 fragColor;
void main() {
  float d = length(vPixel);
  // The dot over a half-dark ring, each edge smoothed over a pixel.
  float dotAlpha = uColor.a * clamp(uRadius - uRing - d + 0.5, 0.0, 1.0);
  float ringAlpha = 0.45 * clamp(uRadius - d + 0.5, 0.0, 1.0);
  float a = dotAlpha + ringAlpha * (1.0 - dotAlpha);
  if (a <= 0.0) discard;
  fragColor = vec4(uColor.rgb * dotAlpha / a, a);
}
)";

}  // namespace

const char* AimMarkVertexSource() { return kVertex; }
const char* AimMarkFragmentSource() { return kFragment; }

bool AimMark::Init(std::string& error) {
  program_ = BuildProgram(kVertex, kFragment, error);
  if (!program_) return false;
  uHalf_ = glGetUniformLocation(program_, "uHalf");
  uRadius_ = glGetUniformLocation(program_, "uRadius");
  uRing_ = glGetUniformLocation(program_, "uRing");
  uColor_ = glGetUniformLocation(program_, "uColor");
  glGenVertexArrays(1, &vao_);
  return true;
}

// Zeroing the names makes a second call do nothing and makes Render return early until Init runs
// again.
void AimMark::Release() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
  vao_ = program_ = 0;
}

void AimMark::Render(eng::Engine& engine, int width, int height) {
  const eng::Device& device = engine.device();
  if (!program_ || !device.aiming() || width <= 0 || height <= 0) return;
  const Look& look = device.aimOverUsable() ? kUsable : kPlain;
  // At a height of 1440 the scale is 2, so the usable look has a dot of 12 pixels and a ring of 3,
  // an outer radius of 15. Below 720 the scale stays 1, so the mark does not shrink further.
  const float scale = std::max(1.0f, height / 720.0f);
  const float ring = kRing * scale;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the framebuffer accumulates coverage instead of multiplying
  // the source alpha by itself.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniform2f(uHalf_, width / 2.0f, height / 2.0f);
  glUniform1f(uRadius_, look.radius * scale + ring);
  glUniform1f(uRing_, ring);
  glUniform4f(uColor_, look.r, look.g, look.b, look.a);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  glBindVertexArray(0);
  // Only blending is switched back off; depth testing and face culling stay disabled for whatever
  // draws next.
  glDisable(GL_BLEND);
}

}  // namespace render
