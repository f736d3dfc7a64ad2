// CPU side of drawing models and textured surfaces: a model as one mesh with
// a draw range per part, models merged into static batches, and texture
// coordinates in metres for tiled walls and floors. No GL here.
#pragma once

#include <vector>

#include "platform/model_file.h"
#include "render/geometry.h"

namespace render {

struct PartRange {
  uint32_t first = 0;  // first index
  uint32_t count = 0;  // indices
  uint32_t material = 0;
};

// The model's parts one after the other in one mesh.
Mesh ModelMesh(const eng::ModelData& model, std::vector<PartRange>& ranges);

// Appends a model placed by the object's world pose and scale; each material's
// colour is tinted by `tint` and drawn from `layers[material]` of the texture array.
void AppendModelToBatch(BatchMesh& batch, const eng::ModelData& model, eng::Vec3 position, eng::Quat rotation,
                        eng::Vec3 scale, eng::Color tint, eng::Color emission, const std::vector<float>& layers);

// Texture coordinates from the scaled shape, one repeat per `tiling` metres, each
// face projected along its main axis: a 12 m wall repeats a 2 m tile six times
// instead of stretching it. A cylinder's side repeats around and along it.
// `scale` is the object's scale; only boxes, planes and cylinders are tiled.
void TileUvs(Mesh& mesh, eng::Primitive shape, eng::Vec3 scale, float tiling);

}  // namespace render
