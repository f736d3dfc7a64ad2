/*
 * Builds GL programs from shader text and computes the renderer's matrices. BuildProgram passes
 * each source through ForContext, compiles it and links the pair; a failure returns 0, leaves the
 * driver's log in `error` and deletes the GL objects made up to then. It needs a current GL
 * context, while the Mat4 code is plain arithmetic.
 */
#include "render/gl.h"

#include <cmath>
#include <vector>

namespace render {

namespace {

GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // A driver may report a log length of 0, so the buffer keeps at least one zero byte and reads
    // as an empty string.
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    error = log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// A desktop core context that lacks ES 3 shader compatibility takes the same
// code as GLSL 3.30 (the languages agree on everything these shaders use).
std::string ForContext(const char* source) {
  std::string s = source;
  if (epoxy_is_desktop_gl() && !epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) {
    const std::string es = "#version 300 es";
    // The match is anchored at the first character: a source with a newline before its version
    // line passes through unchanged.
    if (s.compare(0, es.size(), es) == 0) s.replace(0, es.size(), "#version 330 core");
  }
  return s;
}

}  // namespace

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, ForContext(vertexSource), error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, ForContext(fragmentSource), error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // A shader attached to a program is only marked here; GL frees it together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float v = 0;
      // Element (row, column) sits at m[column * 4 + row], so a * b applies b first, then a.
      for (int k = 0; k < 4; ++k) v += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = v;
    }
  return r;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
  // Left-handed view (+Z forward) into GL's clip space.
  float f = 1.0f / std::tan(fovYDegrees * 3.14159265f / 360.0f);
  Mat4 r;
  r.m[0] = f / aspect;
  r.m[5] = f;
  r.m[10] = (farZ + nearZ) / (farZ - nearZ);
  r.m[11] = 1.0f;
  // With m[11] = 1 the clip w is the view z: z = nearZ gives -nearZ / nearZ = -1 and z = farZ
  // gives +1.
  r.m[14] = -2.0f * farZ * nearZ / (farZ - nearZ);
  r.m[15] = 0.0f;
  return r;
}

Mat4 Mat4::Ortho(float left, float right, float bottom, float top) {
  Mat4 r;
  r.m[0] = 2.0f / (right - left);
  r.m[5] = 2.0f / (top - bottom);
  r.m[10] = -1.0f;
  // Moves the middle to 0: left = 0 and right = 800 send x = 0 to -1 and x = 800 to +1.
  r.m[12] = -(right + left) / (right - left);
  r.m[13] = -(top + bottom) / (top - bottom);
  return r;
}

}  // namespace render
