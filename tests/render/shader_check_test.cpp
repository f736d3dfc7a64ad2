// Mobile truth: every shader the renderer can build compiles as GLSL ES 3.00 under the
// Khronos reference compiler (glslangValidator, Debian's glslang-tools), as a phone's driver
// would take it; and the renderer calls nothing that only desktop GL has.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/scene_shaders.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

TEST(ShaderCheck, EveryShaderCompilesAsGlslEs300) {
  int status = -1;
  testing_support::RunCommand("glslangValidator --version", status);
  ASSERT_EQ(status, 0) << "glslangValidator is missing: install glslang-tools (scripts/install-deps)";
  const std::vector<render::ShaderSource> shaders = render::AllShaderSources();
  // The scene's variants: with and without shadows of each kind, see-through, skinned.
  ASSERT_GT(shaders.size(), 200u);
  const fs::path dir = fs::path(::testing::TempDir()) / "shader_check";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<std::string> files;
  for (size_t i = 0; i < shaders.size(); ++i) {
    const render::ShaderSource& s = shaders[i];
    ASSERT_EQ(s.text.rfind("#version 300 es\n", 0), 0u) << s.name;
    const std::string file = (dir / (s.name + "_" + std::to_string(i) + (s.fragment ? ".frag" : ".vert"))).string();
    std::ofstream(file) << s.text;
    files.push_back(file);
  }
  // In batches, one process each: a file that fails is named with its errors.
  constexpr size_t kBatch = 200;
  for (size_t at = 0; at < files.size(); at += kBatch) {
    std::string command = "glslangValidator";
    for (size_t i = at; i < std::min(files.size(), at + kBatch); ++i) command += " " + files[i];
    const std::string out = testing_support::RunCommand(command + " 2>&1", status);
    EXPECT_EQ(status, 0) << out.substr(0, 4000);
  }
  fs::remove_all(dir);
}

// Entry points and names of desktop GL that GLES 3.0 lacks (the renderer must run on a phone
// and in a browser as it does on the desktop).
TEST(ShaderCheck, TheRendererCallsNoDesktopOnlyGl) {
  const char* desktopOnly[] = {
      "glPolygonMode", "glClearDepth(", "glDepthRange(", "glGetTexImage", "glDrawBuffer(", "glMapBuffer(",
      "glTexImage1D", "glTexImage2DMultisample", "glPrimitiveRestartIndex", "glPointSize", "glLineWidth(",
      "GL_TEXTURE_BORDER_COLOR", "GL_CLAMP_TO_BORDER", "GL_DEPTH_CLAMP", "GL_TEXTURE_1D", "GL_QUADS",
      "GL_TEXTURE_RECTANGLE", "glBindFragDataLocation", "GL_PROGRAM_POINT_SIZE", "glGetBufferSubData"};
  const fs::path root = fs::path(HORROR_TEST_FIXTURES).parent_path().parent_path() / "src" / "render";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
    ++files;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    for (const char* name : desktopOnly)
      EXPECT_EQ(text.str().find(name), std::string::npos) << entry.path().filename() << " uses " << name;
  }
  EXPECT_GT(files, 10);
}

}  // namespace
