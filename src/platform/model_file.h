// Model files (.hmdl, written by tools/make_models.py; layout in docs/content.md):
// triangle meshes in metres with a few materials (colour, diffuse texture).
// The reader checks every count and number against the documented ranges and
// refuses a file that breaks one, naming what was wrong. Plain CPU data: the
// simulator loads models headless, the renderer uploads them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace eng {

struct ModelLimits {
  static constexpr uint32_t kMaxMaterials = 16;
  static constexpr uint32_t kMaxParts = 16;
  static constexpr uint32_t kMaxPartVertices = 65535;
  static constexpr uint32_t kMaxPartIndices = 196605;
  static constexpr uint32_t kMaxVertices = 262144;  // the whole file
  static constexpr size_t kMaxTexturePath = 200;
  static constexpr size_t kMaxFileBytes = 8u << 20;
  static constexpr float kMaxCoordinate = 50;  // metres from the model's centre
  static constexpr float kMaxNormal = 1.01f;
  static constexpr float kMaxUv = 1000;
  static constexpr uint32_t kMaxBones = 64;
  static constexpr size_t kMaxBonePath = 200;
};

// A bone of a skinned model: the child object of the figure it follows (a
// slash-separated path of names, "Hips/Spine/Head") and its pose in the
// figure's space when the mesh was bound to it.
struct ModelBone {
  std::string path;
  Vec3 bindPosition;
  Quat bindRotation;
};

// Up to four bones move a vertex; the weights sum to 1 (unused slots weigh 0).
struct SkinWeights {
  uint8_t bone[4] = {0, 0, 0, 0};
  float weight[4] = {1, 0, 0, 0};
};

struct ModelVertex {
  float pos[3];
  float normal[3];
  float uv[2];
};

struct ModelMaterial {
  Color color = Color::White();
  std::string texture;  // content-relative image file, "" for plain colour
};

struct ModelPart {
  uint32_t material = 0;
  std::vector<ModelVertex> vertices;
  std::vector<uint16_t> indices;  // triangles, wound outward
  std::vector<SkinWeights> weights;  // one per vertex in a skinned model, else empty
};

struct ModelData {
  std::vector<ModelMaterial> materials;
  std::vector<ModelPart> parts;
  Vec3 min, max;  // bounds of all vertices
  float radius = 0;  // of the bounding sphere around the origin
  std::vector<ModelBone> bones;  // empty: not skinned
};

// Parses a whole file's bytes. False with `error` ("part 2: vertex 17: position
// is not finite") when the file breaks any rule; `out` is then left empty.
bool ParseModel(std::string_view bytes, ModelData& out, std::string& error);

// Content models loaded once per engine and shared by every renderer that
// shows them; a file that fails keeps its error, so it is read only once.
class ModelCache : public EngineService {
 public:
  explicit ModelCache(Engine& engine) : engine_(engine) {}
  // The model of a content-relative file, or null with `error`.
  std::shared_ptr<const ModelData> Get(const std::string& file, std::string& error);
  size_t size() const { return byName_.size(); }

 private:
  struct Entry {
    std::shared_ptr<const ModelData> model;
    std::string error;
  };
  Engine& engine_;
  std::unordered_map<std::string, Entry> byName_;
};

}  // namespace eng
