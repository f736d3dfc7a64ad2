// The content's primitive shapes as triangle meshes, and the merge of static
// meshes into world-space batches. Plain CPU data: no GL here.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/meshes.h"

namespace render {

struct Vertex {
  float pos[3];
  float normal[3];
  float uv[2];
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangles, wound so that cross(b - a, c - a) points outward
};

// The unit shape of a primitive (sizes in meshes.h).
Mesh MakePrimitive(eng::Primitive p);

// A batch vertex: the mesh vertex in world space with its material baked in.
struct BatchVertex {
  float pos[3];
  float normal[3];
  float uv[2];
  float color[4];
  float emission[3];
  float layer;  // of the scene's texture array
};

struct BatchMesh {
  std::vector<BatchVertex> vertices;
  std::vector<uint32_t> indices;
};

// Appends `mesh` placed by the object's world pose and scale.
void AppendToBatch(BatchMesh& batch, const Mesh& mesh, eng::Vec3 position, eng::Quat rotation, eng::Vec3 scale,
                   eng::Color color, eng::Color emission, float layer = 0);

}  // namespace render
