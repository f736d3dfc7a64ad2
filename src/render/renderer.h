// The scene renderer: draws the current scene's MeshRenderers from its main
// camera with per-pixel point, spot and directional lights, exponential fog
// and emission. Static meshes are merged into world-space batches per texture
// and grid cell, rebuilt only when the set of static meshes changes.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/handle.h"
#include "platform/meshes.h"
#include "render/geometry.h"
#include "render/gl.h"
#include "render/model_mesh.h"
#include "render/texture_array.h"
#include "render/textures.h"

namespace eng {
class Engine;
class Scene;
}  // namespace eng

namespace render {

struct FrameStats {
  int drawCalls = 0;      // 3D and interface together
  int staticBatches = 0;  // batches drawn this frame
  int dynamicMeshes = 0;
  int lights = 0;
  int culled = 0;
  double prepareSeconds = 0;  // CPU time to gather, cull, sort and pick lights (no GL once batches exist)
};

class SceneRenderer {
 public:
  static constexpr int kMaxLights = 16;

  SceneRenderer(TextureCache& textures) : textures_(textures) {}
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  // Needs a current context; false with `error` when the shaders fail.
  bool Init(std::string& error);
  // Frees the GL objects (context still current).
  void Release();

  // Clears to the camera's background colour (black without a camera) and
  // draws the scene into the bound framebuffer of `width` × `height` pixels.
  void Render(eng::Engine& engine, int width, int height, FrameStats& stats);

 private:
  struct Batch {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    eng::Vec3 min, max;
    uint32_t lights = 0;  // this frame's lights that reach it (bits of lights_)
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
    float radius = 1;
  };
  void RebuildStatic(eng::Engine& engine, const std::vector<eng::MeshRenderer*>& statics);
  const GpuModel& Upload(eng::Engine& engine, const std::shared_ptr<const eng::ModelData>& model);
  std::vector<float> ModelLayers(eng::Engine& engine, const eng::ModelData& model);
  void DrawModel(const GpuModel& gm, const eng::MeshRenderer& mr, bool depthOnly, FrameStats& stats);
  void FreeBatches();

  TextureCache& textures_;
  TextureArray layers_;
  std::unordered_map<const eng::ModelData*, GpuModel> gpuModels_;
  GLuint program_ = 0, depthProgram_ = 0;
  GLint uDepthViewProj_ = -1, uDepthModel_ = -1;
  GLint uViewProj_ = -1, uModel_ = -1, uNormalMat_ = -1, uCamPos_ = -1, uAmbient_ = -1, uFog_ = -1,
        uLightCount_ = -1, uLightPos_ = -1, uLightColor_ = -1, uLightDir_ = -1, uTex_ = -1;
  PrimitiveMesh primitives_[5];
  std::vector<Batch> batches_;
  std::vector<StaticEntry> staticSet_;
  const eng::Scene* staticScene_ = nullptr;
  // Reused every frame so that drawing allocates nothing once warm.
  std::vector<eng::MeshRenderer*> statics_, dynamics_;
  struct LightPick {
    float score;
    float pos[4], color[4], dir[4];
  };
  std::vector<LightPick> lights_;
  std::vector<std::pair<float, size_t>> order_;
  struct DrawItem {
    const eng::MeshRenderer* renderer;
    float model[16];
    float normal[9];
    bool mirrored;
    const GpuModel* gpuModel;  // null for a primitive
    float layer;
    uint32_t lights;
  };
  std::vector<DrawItem> items_;
};

}  // namespace render
