// The scene's shader programs. One source, compiled into variants by the
// number of lights a draw gets, whether its first light is the flashlight
// (sheen and cone), whether others are spots, whether it samples the scene's
// texture array (a layer per vertex) and the display curve, so that a software
// rasteriser runs exactly the work a draw needs: no loop bounds, light-type
// branches or texture fetches decided per pixel.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace render {

// The bones a figure skinned on the GPU may have: its uniform array holds
// three vec4 rows per bone (192 of the 256 vectors GLES 3.0 promises a vertex shader).
constexpr int kMaxSkinBones = 64;
// Vertex attributes of a skinned figure: four bone numbers (unsigned bytes) and four weights.
constexpr GLuint kBonesAttribute = 6, kWeightsAttribute = 7;

struct SceneShaderKey {
  static constexpr int kMaxLights = 5;  // four lamps and the flashlight
  int lights = 0;                       // 0..kMaxLights
  bool sheen = false;                   // light 0 is the flashlight: a highlight, and its cone
  bool cones = false;                   // every light may be a spot (else only the flashlight is)
  bool textured = false;                // false: the material's colour alone (every layer is plain white)
  bool gammaCurve = false;              // a gamma other than the neutral one (pow instead of sqrt)
  bool skinned = false;                 // a figure skinned in the vertex shader (kMaxSkinBones)

  static constexpr int kCount = (kMaxLights + 1) * 32;
  int Index() const {
    return lights * 32 + (skinned ? 16 : 0) + (sheen ? 8 : 0) + (cones ? 4 : 0) + (textured ? 2 : 0) +
           (gammaCurve ? 1 : 0);
  }
};

std::string SceneVertexSource(const SceneShaderKey& key);
std::string SceneFragmentSource(const SceneShaderKey& key);

// The depth-only pass (skinned: the figure's vertices moved by uBones).
std::string DepthVertexSource(bool skinned);
extern const char* const kDepthFragmentSource;

// Light data, per light: uLightPos = (position, cone bias), uLightColor =
// (linear colour x intensity, 1 / range²), uLightDir = (spot axis, cone
// scale). A directional light sits very far along its reverse direction with
// 1 / range² = 0; a light without a cone has scale 0 and bias 1.
struct SceneProgram {
  GLuint id = 0;
  GLint viewProj = -1, model = -1, normalMat = -1, camPos = -1, ambient = -1, fog = -1, tone = -1, tex = -1,
        lightPos = -1, lightColor = -1, lightDir = -1, bones = -1;
};
// Compiles and links a variant and finds its uniforms; false with `error`.
bool BuildSceneProgram(const SceneShaderKey& key, SceneProgram& out, std::string& error);

// The upscale of a scene drawn at a lower resolution: each screen pixel
// takes the source pixel under it (sharp, no blur; a filtered enlargement
// costs a software rasteriser about twice as much).
extern const char* const kUpscaleVertexSource;
extern const char* const kUpscaleFragmentSource;

}  // namespace render
