/*
 * Turns model data into the vertex and index lists the renderer uploads or merges. Parts are
 * joined in file order, and their 16-bit indices, which count from 0 in each part, are widened and
 * shifted to match. TileUvs rewrites texture coordinates in place, before a shape is placed in the
 * world.
 */
#include "render/model_mesh.h"

#include <cmath>

namespace render {

Mesh ModelMesh(const eng::ModelData& model, std::vector<PartRange>& ranges) {
  Mesh mesh;
  ranges.clear();
  for (const eng::ModelPart& part : model.parts) {
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    // Taken before the part's indices are appended, so `first` is where they will start.
    ranges.push_back({static_cast<uint32_t>(mesh.indices.size()), static_cast<uint32_t>(part.indices.size()), part.material});
    for (const eng::ModelVertex& v : part.vertices)
      mesh.vertices.push_back({{v.pos[0], v.pos[1], v.pos[2]}, {v.normal[0], v.normal[1], v.normal[2]}, {v.uv[0], v.uv[1]}});
    // If earlier parts hold 100 vertices, index 3 of this part becomes 103.
    for (uint16_t i : part.indices) mesh.indices.push_back(base + i);
  }
  return mesh;
}

void AppendModelToBatch(BatchMesh& batch, const eng::ModelData& model, eng::Vec3 position, eng::Quat rotation,
                        eng::Vec3 scale, eng::Color tint, eng::Color emission, const std::vector<float>& layers) {
  Mesh part;
  for (const eng::ModelPart& p : model.parts) {
    const eng::ModelMaterial& m = model.materials[p.material];
    const eng::Color c{m.color.r * tint.r, m.color.g * tint.g, m.color.b * tint.b, m.color.a * tint.a};
    part.vertices.clear();
    for (const eng::ModelVertex& v : p.vertices)
      part.vertices.push_back({{v.pos[0], v.pos[1], v.pos[2]}, {v.normal[0], v.normal[1], v.normal[2]}, {v.uv[0], v.uv[1]}});
    part.indices.assign(p.indices.begin(), p.indices.end());
    // A material beyond the end of `layers` falls back to layer 0.
    AppendToBatch(batch, part, position, rotation, scale, c, emission, p.material < layers.size() ? layers[p.material] : 0);
  }
}

void TileUvs(Mesh& mesh, eng::Primitive shape, eng::Vec3 scale, float tiling) {
  // Written as a negation so that NaN is turned away as well as zero and negative sizes.
  if (!(tiling > 0)) return;
  for (Vertex& v : mesh.vertices) {
    const float x = v.pos[0] * scale.x / tiling, y = v.pos[1] * scale.y / tiling, z = v.pos[2] * scale.z / tiling;
    const float ax = std::fabs(v.normal[0]), ay = std::fabs(v.normal[1]), az = std::fabs(v.normal[2]);
    // The caps, whose normals point up or down, fall through to the flat projection.
    if (shape == eng::Primitive::Cylinder && ay < 0.5f) {
      // The side: around the circumference (the scale's x is the diameter), along the 2-unit height.
      v.uv[0] *= eng::kPi * std::fabs(scale.x) / tiling;
      v.uv[1] *= 2 * std::fabs(scale.y) / tiling;
    } else if (ax >= ay && ax >= az) {
      // The sign follows the normal, so that opposite faces show the texture the same way round.
      v.uv[0] = v.normal[0] > 0 ? -z : z;
      v.uv[1] = y;
    } else if (ay >= az) {
      v.uv[0] = x;
      v.uv[1] = v.normal[1] > 0 ? z : -z;
    } else {
      v.uv[0] = v.normal[2] > 0 ? x : -x;
      v.uv[1] = y;
    }
  }
}

}  // namespace render
