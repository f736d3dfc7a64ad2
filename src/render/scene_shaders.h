// The scene's shader programs. One source, compiled into variants by the
// number of lights a draw gets, whether its first light is the flashlight
// (sheen and cone), whether others are spots, which of them cast shadows,
// whether it samples the scene's texture array (a layer per vertex), whether
// it is see-through and the display curve, so that a software rasteriser runs
// exactly the work a draw needs: no loop bounds, light-type branches or
// texture fetches decided per pixel.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace render {

// The bones a figure skinned on the GPU may have: its uniform array holds
// three vec4 rows per bone (192 of the 256 vectors GLES 3.0 promises a vertex shader).
constexpr int kMaxSkinBones = 64;
// Vertex attributes of a skinned figure: four bone numbers (unsigned bytes) and four weights.
constexpr GLuint kBonesAttribute = 6, kWeightsAttribute = 7;

// The shadow maps a frame may use (the player's "Shadows" setting is at most this).
constexpr int kMaxShadowMaps = 4;

struct SceneShaderKey {
  static constexpr int kMaxLights = 5;  // four lamps and the flashlight
  int lights = 0;                       // 0..kMaxLights
  bool sheen = false;                   // light 0 is the flashlight: a highlight, and its cone
  bool cones = false;                   // every light may be a spot (else only the flashlight is)
  bool textured = false;                // false: the material's colour alone (every layer is plain white)
  bool gammaCurve = false;              // a gamma other than the neutral one (pow instead of sqrt)
  bool skinned = false;                 // a figure skinned in the vertex shader (kMaxSkinBones)
  bool translucent = false;             // blended by its opacity (the colour's alpha), else opaque
  // Shadowed lights, in the draw's light order: the flashlight (light 0, with
  // `sheen`) when `shadowFlash`, then `shadowCubes` point lamps (a cube map
  // each), then `shadowSpots` spot lamps (a map each); the rest unshadowed.
  bool shadowFlash = false;
  int shadowCubes = 0;
  int shadowSpots = 0;

  int ShadowCount() const { return (shadowFlash ? 1 : 0) + shadowCubes + shadowSpots; }
  // Whether a renderer could ask for it: the shadowed lights fit among the
  // draw's lights and the frame's maps, and shadowed spots come with `cones`.
  bool Valid() const;
  // A number per variant (for the program table).
  uint32_t Index() const {
    return static_cast<uint32_t>(lights * 64 + (translucent ? 32 : 0) + (skinned ? 16 : 0) + (sheen ? 8 : 0) +
                                 (cones ? 4 : 0) + (textured ? 2 : 0) + (gammaCurve ? 1 : 0)) *
               64 +
           static_cast<uint32_t>((shadowFlash ? 32 : 0) + shadowCubes * 5 + shadowSpots);
  }
};

// Every variant the renderer can build (each valid key), for the shader checks.
std::vector<SceneShaderKey> AllSceneShaderKeys();

// A shader the renderer compiles: its name, stage and GLSL ES 3.00 source.
struct ShaderSource {
  std::string name;
  bool fragment = false;
  std::string text;
};
// Every shader source the renderer can build, each once: the scene's variants
// (AllSceneShaderKeys; variants that share a stage's source share it), the
// depth, enlargement, interface and aim-mark programs.
std::vector<ShaderSource> AllShaderSources();

std::string SceneVertexSource(const SceneShaderKey& key);
std::string SceneFragmentSource(const SceneShaderKey& key);

// The depth-only pass (skinned: the figure's vertices moved by uBones), also
// the shadow maps' pass.
std::string DepthVertexSource(bool skinned);
extern const char* const kDepthFragmentSource;

// Light data, per light: uLightPos = (position, cone bias), uLightColor =
// (linear colour x intensity, 1 / range²), uLightDir = (spot axis, cone
// scale). A directional light sits very far along its reverse direction with
// 1 / range² = 0; a light without a cone has scale 0 and bias 1.
//
// Shadows, per shadowed light k (0.. in the key's order): uShadowMap[k] (a
// sampler2DShadow for a spot, samplerCubeShadow for a point lamp), uShadowMat[k]
// (a spot's world to map-texture matrix) and uShadowParams[k]: for a spot
// (normal offset per metre of distance, -, -, -); for a point lamp (depth
// scale a, depth offset b: window depth = a + b / major axis; normal offset
// per metre, -).
struct SceneProgram {
  GLuint id = 0;
  GLint viewProj = -1, model = -1, normalMat = -1, camPos = -1, ambient = -1, fog = -1, tone = -1, tex = -1,
        lightPos = -1, lightColor = -1, lightDir = -1, bones = -1;
  GLint shadowMap[kMaxShadowMaps] = {-1, -1, -1, -1}, shadowMat[kMaxShadowMaps] = {-1, -1, -1, -1},
        shadowParams[kMaxShadowMaps] = {-1, -1, -1, -1};
};
// Compiles and links a variant and finds its uniforms; false with `error`.
bool BuildSceneProgram(const SceneShaderKey& key, SceneProgram& out, std::string& error);

// The upscale of a scene drawn at a lower resolution: each screen pixel
// takes the source pixel under it (sharp, no blur; a filtered enlargement
// costs a software rasteriser about twice as much).
extern const char* const kUpscaleVertexSource;
extern const char* const kUpscaleFragmentSource;

}  // namespace render
