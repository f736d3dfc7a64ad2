// GL access for the renderer: libepoxy resolves the functions for both an
// OpenGL ES 3.x and a desktop core 3.3+ context. Shaders are GLSL ES 3.00;
// a desktop context without ES 3 compatibility gets them as GLSL 3.30.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace render {

// Compiles and links a program; 0 with `error` set on failure.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// A column-major 4 × 4 matrix.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Mat4 operator*(const Mat4& o) const;
  static Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
  static Mat4 Ortho(float left, float right, float bottom, float top);
};

}  // namespace render
