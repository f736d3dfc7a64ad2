// The scene renderer: draws the current scene's MeshRenderers from its main
// camera with per-pixel point, spot and directional lights, shadows from the
// flashlight and the lamps that light the view most, exponential fog,
// emission and see-through surfaces. Every scene texture is a layer of one array texture, so static
// meshes of any material are merged into world-space batches per grid cell,
// rebuilt only when the set of static meshes changes. Models are uploaded on
// first use and drawn a part at a time; skinned figures are skinned in the
// vertex shader.
#pragma once

#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/handle.h"
#include "platform/meshes.h"
#include "platform/skinned_mesh.h"
#include "render/geometry.h"
#include "render/gl.h"
#include "render/model_mesh.h"
#include "render/scene_shaders.h"
#include "render/texture_array.h"
#include "render/textures.h"

namespace eng {
class Camera;
class Light;
class Engine;
class Scene;
struct DisplaySettings;
}  // namespace eng

namespace render {

struct FrameStats {
  int drawCalls = 0;      // 3D and interface together
  int staticBatches = 0;  // batches drawn this frame
  int dynamicMeshes = 0;
  int lights = 0;         // lights picked for the frame
  int shadedLights = 0;   // lights summed over the shaded draws (each draw gets at most kMaxDrawLights)
  int culled = 0;
  int renderScale = 100;  // percent of the screen's width and height the 3D view was drawn at
  double prepareSeconds = 0;  // CPU time to gather, cull, sort and pick lights (no GL once batches exist)
  int figures = 0;            // skinned figures drawn
  double skinSeconds = 0;     // CPU time posing the drawn figures: bone matrices, and their upload (or CPU skinning)
  int shadowLights = 0;       // lights that cast shadows this frame
  int shadowMapsDrawn = 0;    // of their maps, those drawn anew (the others were kept)
  int shadowDrawCalls = 0;    // draw calls into shadow maps (counted in drawCalls too)
  int translucent = 0;        // see-through draws (blended after the opaque ones)
};

class SceneRenderer {
 public:
  // Lights picked for a frame, and per draw: the flashlight (a light on the
  // camera) and the four others that light the draw's bounds most.
  static constexpr int kMaxLights = 16;
  static constexpr int kMaxDrawLights = SceneShaderKey::kMaxLights;

  SceneRenderer(TextureCache& textures) : textures_(textures) {}
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  // Needs a current context; false with `error` when the shaders fail.
  bool Init(std::string& error);
  // Frees the GL objects (context still current).
  void Release();

  // Clears to the camera's background colour (black without a camera) and
  // draws the scene into the bound framebuffer of `width` × `height` pixels,
  // at the stored render scale (eng::DisplaySettings) and brightness.
  void Render(eng::Engine& engine, int width, int height, FrameStats& stats);

  // Pipelined (the game's own loop): at a render scale below 100 %, a frame
  // draws its scene into one scaled target and enlarges the one the previous
  // frame drew, so no frame reads pixels it has just drawn. A software
  // rasteriser holds any read of a picture until the picture is finished:
  // reading this frame's would stop the CPU until the whole scene is
  // rasterised, where the previous frame's was rasterised while this one's
  // draws were being issued. The 3D view then shows one frame late (the
  // interface does not); the first frame at a size or scale shows its own.
  // Off (the default): every frame shows its own scene, as screenshots need.
  // Only under a software rasteriser (llvmpipe, softpipe, SwiftShader): a GPU
  // does not stop the CPU for such a read, and the frame would only be late.
  void SetPipelined(bool on);

  // Skinned figures are skinned in the vertex shader when the context has
  // the uniform space for their bones (kMaxSkinBones) and the skinned shaders
  // build; else, or when `SetCpuSkinning(true)`, on the CPU each frame.
  bool gpuSkinning() const { return gpuSkinning_ && !cpuSkinning_; }

  // The game's own loop (not a screenshot, a replay or a test): while the
  // player has stored no "Shadows" count, the default is lowered by one
  // light whenever the frames of the last second and a half came slower
  // than 45 a second (or 90 % of the target frame rate, if that is lower),
  // down to none; it starts again at the default with each scene.
  void SetAdaptiveShadows(bool on) { adaptive_ = on; }
  // The next count from `current` after frames that took `meanPeriod`
  // seconds on average, at the target frame rate `targetFps`.
  static int LoweredShadows(int current, double meanPeriod, int targetFps);
  int adaptedShadows() const { return autoShadows_; }
  void SetCpuSkinning(bool on) { cpuSkinning_ = on; }

 private:
  struct LightPick {
    float score;           // lower first: the camera's light, directional ones, then by distance
    bool onCamera, directional, spot;
    eng::Vec3 position;
    eng::Quat rotation;
    float range, weight;   // weight: the light's brightness (luminance x intensity)
    float angle;           // a spot's full cone, degrees
    const eng::Light* light;
    float lit;             // how much it lights the draws in view this frame
    int shadow;            // its shadow map's slot this frame, -1 for none
    float pos[4], color[4], dir[4];  // as the shader takes them (scene_shaders.h)
  };
  // The lights of one draw, as indices into lights_: the camera's light
  // first when it reaches, then the others in lights_'s order.
  // With shadows, the shadowed ones come right after the camera's light:
  // point lamps first, then spots (SceneShaderKey).
  struct LightSet {
    uint8_t count = 0;
    bool sheen = false;  // the first is the camera's light
    bool cones = false;  // a light after the camera's is a spot
    bool shadowFlash = false;
    uint8_t shadowCubes = 0, shadowSpots = 0;
    uint8_t index[kMaxDrawLights] = {};
    bool operator==(const LightSet& o) const;
  };
  struct Batch {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    GLsizei castCount = 0;  // the first indices: the surfaces that cast shadows
    bool textured = false;  // a vertex samples a layer other than plain white
    eng::Vec3 min, max;
    LightSet lights;  // this frame's
  };
  struct PrimitiveMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    float radius = 1;  // bounding sphere of the unit shape
  };
  struct StaticEntry {
    eng::Ref<eng::MeshRenderer> renderer;
    bool visible;
  };
  // A model's buffers, uploaded on first use and kept while the renderer lives.
  struct GpuModel {
    std::shared_ptr<const eng::ModelData> data;
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<PartRange> parts;
    std::vector<float> layers;  // per material
    bool textured = false;      // a material has a layer other than plain white
    float radius = 1;
    GLuint weights = 0;         // a figure skinned on the GPU: its vertices' bones and weights
  };
  // A model's mesh into `gm`'s buffers (with its bones and weights as
  // attributes for the skinned shaders when `weights`).
  void UploadModel(eng::Engine& engine, const std::shared_ptr<const eng::ModelData>& model, bool weights, GpuModel& gm);
  static void FreeModel(GpuModel& gm);
  void RebuildStatic(eng::Engine& engine, const std::vector<eng::MeshRenderer*>& statics);
  // A model's buffers, uploaded on first use; `skinned`: with its bones and
  // weights, for the skinned shaders (kept apart from the plain ones).
  const GpuModel& Upload(eng::Engine& engine, const std::shared_ptr<const eng::ModelData>& model, bool skinned = false);
  std::vector<float> ModelLayers(eng::Engine& engine, const eng::ModelData& model);
  // Draws each part of a model (its material's colour and layer unless
  // `depthOnly`; `alpha` < 0: the materials' own, else this opacity).
  void DrawModel(const GpuModel& gm, eng::Color tint, bool depthOnly, FrameStats& stats, float alpha = -1);
  // A skinned figure: on the GPU it draws from its model's buffers (bones and
  // weights as vertex attributes, uploaded once per model) with this frame's
  // bone rows as uniforms; on the CPU it is skinned into its own vertex
  // buffer each frame it is drawn. Freed once the figure is gone or not drawn.
  struct GpuSkin {
    eng::Ref<eng::SkinnedMeshRenderer> owner;
    std::shared_ptr<const eng::ModelData> data;
    const GpuModel* model = nullptr;  // what it draws: a shared model, or `own`
    GpuModel own;                     // on the CPU: its streamed vertices
    bool cpu = false;
    std::vector<eng::Affine> bones;
    std::vector<float> rows;          // on the GPU: three vec4 rows a bone
    std::vector<eng::ModelVertex> skinned;
    std::vector<Vertex> vertices;
    std::vector<float> reach;         // eng::BoneReach
    float radius = 1;
    bool seen = false;
  };
  // The figure's buffers with this frame's bones and bounding radius (not yet
  // skinned); null when it has no mesh.
  GpuSkin* PoseFigure(eng::Engine& engine, eng::SkinnedMeshRenderer& figure);
  // Skins the posed figure's vertices into its vertex buffer (the CPU path).
  static void SkinFigure(GpuSkin& skin);
  void FreeSkins(bool all);
  void FreeBatches();

  void DrawScene(eng::Engine& engine, eng::Scene& scene, const eng::Camera& cam, const eng::DisplaySettings& display,
                 int width, int height, FrameStats& stats);
  // The lights of a draw with these bounds; adds each chosen lamp's strength
  // there to its `lit` (the frame's choice of shadowing lamps reads it).
  LightSet LightsFor(eng::Vec3 min, eng::Vec3 max);
  // Puts a set's shadowed lights in the order its shader variant expects.
  void OrderShadowed(LightSet& set) const;
  // The variant for a draw, built on first use (false when it fails to build).
  const SceneProgram* Program(const SceneShaderKey& key);

  // ---- shadows ----
  // A light's shadow map: a depth texture seen from a spot, or a depth cube
  // map around a point lamp. A lamp's map is kept while nothing in its range
  // moves (`signature`), so a still room's lamps cost nothing after the
  // first frame; the flashlight's is drawn every frame (it moves with the view).
  struct ShadowMap {
    eng::Ref<eng::Light> light;
    bool cube = false;
    GLuint tex = 0, fbo = 0;
    uint64_t signature = 0;
    bool drawn = false;
    uint64_t usedFrame = 0;
    float matrix[16] = {};  // a spot's world to map-texture matrix
    float params[4] = {};   // SceneProgram's uShadowParams
  };
  // Picks up to `count` shadowing lights, draws the maps that changed and
  // binds them; each LightPick's `shadow` is then its map's slot or -1.
  void PrepareShadows(int count, FrameStats& stats);
  ShadowMap* MapFor(const eng::Light* light, bool cube);
  void DrawShadowMap(ShadowMap& map, const LightPick& light, FrameStats& stats);
  // The depth of everything that casts shadows, seen by `viewProj` (no colour).
  void DrawCasters(const Mat4& viewProj, FrameStats& stats);
  void FreeShadows();
  // Draws the scene into a framebuffer of a share of the screen, then
  // enlarges it onto the bound one. Three targets, so that a frame never
  // draws into one that the last frame's enlargement or the next one's may
  // still read (a rasteriser would wait for that read first).
  bool EnsureTarget(int w, int h);
  void FreeTarget();
  // The scene into target `index` of sw × sh pixels; the bound framebuffer stays bound.
  void DrawScaled(eng::Engine& engine, eng::Scene& scene, const eng::Camera& cam, const eng::DisplaySettings& display,
                  int index, int sw, int sh, FrameStats& stats);

  TextureCache& textures_;
  TextureArray layers_;
  std::unordered_map<const eng::ModelData*, GpuModel> gpuModels_;
  std::unordered_map<const eng::SkinnedMeshRenderer*, GpuSkin> skins_;
  std::vector<eng::SkinnedMeshRenderer*> figures_;
  GLuint depthProgram_ = 0;
  GLint uDepthViewProj_ = -1, uDepthModel_ = -1;
  GLuint depthSkinProgram_ = 0;
  GLint uDepthSkinViewProj_ = -1, uDepthSkinModel_ = -1, uDepthSkinBones_ = -1;
  bool gpuSkinning_ = false, cpuSkinning_ = false;
  std::unordered_map<const eng::ModelData*, GpuModel> skinModels_;
  std::unordered_map<uint32_t, SceneProgram> programs_;  // by SceneShaderKey::Index
  std::unordered_map<uint32_t, bool> programFailed_;
  GLuint upscaleProgram_ = 0, emptyVao_ = 0;
  GLint uUpTex_ = -1, uUpInvScale_ = -1;
  struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
  };
  Target targets_[3];
  int targetW_ = 0, targetH_ = 0;
  int shown_ = -1;  // the target the last frame enlarged
  int drawn_ = -1;  // the target the last frame drew its scene into, -1 for none at this size
  bool pipelined_ = false;
  bool softwareRaster_ = false;
  const eng::Scene* drawnScene_ = nullptr;  // the scene of the last frame
  bool canInvalidate_ = false;
  PrimitiveMesh primitives_[5];
  std::vector<Batch> batches_;
  std::vector<StaticEntry> staticSet_;
  const eng::Scene* staticScene_ = nullptr;
  // Reused every frame so that drawing allocates nothing once warm.
  std::vector<eng::MeshRenderer*> statics_, dynamics_;
  std::vector<LightPick> lights_;
  std::vector<std::pair<float, size_t>> order_;
  struct DrawItem {
    const eng::MeshRenderer* renderer;  // null for a skinned figure
    eng::Color color, emission;
    float opacity;             // below 1: drawn in the blended pass, and casts no shadow
    eng::Vec3 centre;
    float radius;              // of its bounding sphere
    bool inView;               // else drawn only into shadow maps
    bool casts;                // into shadow maps (not what the camera carries, nor a see-through one)
    float model[16];
    float normal[9];
    bool mirrored;
    const GpuModel* gpuModel;  // null for a primitive
    float layer;               // a primitive's
    bool textured;
    LightSet lights;
    const float* bones;  // a figure skinned on the GPU: its bone rows, else null
    int boneCount;
  };
  std::vector<DrawItem> items_;
  std::vector<std::pair<float, size_t>> blended_;  // see-through items, farthest first
  std::vector<uint32_t> prepared_;                 // variants whose frame uniforms are set

  std::vector<ShadowMap> shadowMaps_;
  std::vector<int> shadowOrder_;  // candidates for this frame's maps (indices into lights_)
  ShadowMap* frameMaps_[kMaxShadowMaps] = {};
  int frameMapCount_ = 0;
  uint64_t frame_ = 0;
  uint64_t staticGeneration_ = 0;  // bumped at each rebuild of the static batches
  void AdaptShadows(eng::Engine& engine, bool newScene);
  bool adaptive_ = false;
  int autoShadows_ = 0;
  std::chrono::steady_clock::time_point lastRender_{};
  double periodSum_ = 0;
  int periods_ = 0;
};

}  // namespace render
