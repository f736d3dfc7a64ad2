/*
 * Builds unit shapes as triangle meshes and merges placed meshes into world-space batches. The
 * generators care only about positions, outward normals and texture coordinates; MakePrimitive
 * then calls OrientOutward, which derives the winding from those normals and so has to come last.
 * Indices count from the start of the whole vertex list, so code that appends to a filled list
 * first takes its current size as a base.
 */
#include "render/geometry.h"

#include <cmath>
#include <utility>

namespace render {

using eng::Vec3;

namespace {

void Push(Mesh& m, Vec3 p, Vec3 n, float u, float v) {
  m.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {u, v}});
}

Vec3 PosOf(const Vertex& v) { return {v.pos[0], v.pos[1], v.pos[2]}; }
Vec3 NormalOf(const Vertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

// Generators below emit triangles in whatever order is natural; this puts
// every one in the outward winding the renderer's face culling expects.
void OrientOutward(Mesh& m) {
  // The sum of the corner normals stands for "outward"; a negative dot product means the triangle
  // faces inward, and swapping two corners turns it. Triangles without area, as at a sphere's
  // bottom pole, give 0 and stay as they are.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vertex& a = m.vertices[m.indices[i]];
    const Vertex& b = m.vertices[m.indices[i + 1]];
    const Vertex& c = m.vertices[m.indices[i + 2]];
    Vec3 face = Vec3::Cross(PosOf(b) - PosOf(a), PosOf(c) - PosOf(a));
    Vec3 n = NormalOf(a) + NormalOf(b) + NormalOf(c);
    if (Vec3::Dot(face, n) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
  }
}

// The corners must follow the outline in order, either way round, because the quad is split along
// a-c.
void Quad(Mesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

void Box(Mesh& m) {
  const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vec3 n : axes) {
    // t must not be parallel to n, so the top and bottom faces take x instead of y. For n = (1, 0,
    // 0), t is y and s is z, and the first corner is (0.5, -0.5, -0.5).
    Vec3 t = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 s = Vec3::Cross(n, t);
    auto base = static_cast<uint32_t>(m.vertices.size());
    Vec3 c = n * 0.5f;
    // Each face gets its own four vertices, 24 in all, because a shared corner could not hold
    // three different flat normals.
    Push(m, c - s * 0.5f - t * 0.5f, n, 0, 0);
    Push(m, c + s * 0.5f - t * 0.5f, n, 1, 0);
    Push(m, c + s * 0.5f + t * 0.5f, n, 1, 1);
    Push(m, c - s * 0.5f + t * 0.5f, n, 0, 1);
    Quad(m, base, base + 1, base + 2, base + 3);
  }
}

void Plane(Mesh& m) {
  Vec3 n{0, 1, 0};
  Push(m, {-0.5f, 0, -0.5f}, n, 0, 0);
  Push(m, {0.5f, 0, -0.5f}, n, 1, 0);
  Push(m, {0.5f, 0, 0.5f}, n, 1, 1);
  Push(m, {-0.5f, 0, 0.5f}, n, 0, 1);
  // The fixed indices require the mesh to be empty on entry.
  Quad(m, 0, 1, 2, 3);
}

// A surface of revolution about Y: `ring(k)` gives the radius, height and
// normal's vertical part of ring k (0..rings).
template <class Ring>
void Revolve(Mesh& m, int rings, int slices, Ring ring) {
  auto base = static_cast<uint32_t>(m.vertices.size());
  for (int k = 0; k <= rings; ++k) {
    float r, y, ny, nr;
    ring(k, r, y, nr, ny);
    // The first and last columns coincide in space but carry u = 0 and u = 1; sharing one column
    // would squeeze the whole texture backwards into the last slice.
    for (int s = 0; s <= slices; ++s) {
      float a = 2.0f * eng::kPi * s / slices;
      Vec3 dir{std::sin(a), 0, std::cos(a)};
      Push(m, {dir.x * r, y, dir.z * r}, Vec3{dir.x * nr, ny, dir.z * nr}.Normalized(), float(s) / slices,
           float(k) / rings);
    }
  }
  const auto row = static_cast<uint32_t>(slices + 1);
  for (int k = 0; k < rings; ++k)
    for (int s = 0; s < slices; ++s) {
      // With 20 slices a row has 21 vertices, so ring 1, slice 2 is base + 23 and the vertex on
      // the next ring is base + 44.
      uint32_t a = base + k * row + s;
      Quad(m, a, a + 1, a + row + 1, a + row);
    }
}

// The cap has its own rim vertices because its normal points along y while the side's points
// outward. `ny` is 1 or -1 and decides which way the cap faces.
void Disc(Mesh& m, float y, float radius, int slices, float ny) {
  auto centre = static_cast<uint32_t>(m.vertices.size());
  Vec3 n{0, ny, 0};
  Push(m, {0, y, 0}, n, 0.5f, 0.5f);
  for (int s = 0; s <= slices; ++s) {
    float a = 2.0f * eng::kPi * s / slices;
    Push(m, {std::sin(a) * radius, y, std::cos(a) * radius}, n, 0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a));
  }
  for (int s = 0; s < slices; ++s) m.indices.insert(m.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
}

constexpr int kSlices = 20;

void Sphere(Mesh& m) {
  const int rings = 12;
  Revolve(m, rings, kSlices, [&](int k, float& r, float& y, float& nr, float& ny) {
    // Ring 6 of 12 has phi = pi / 2, which gives radius 0.5 at height 0; the normal is simply the
    // position's direction.
    float phi = eng::kPi * k / rings;  // from the bottom pole
    nr = std::sin(phi);
    ny = -std::cos(phi);
    r = 0.5f * nr;
    y = 0.5f * ny;
  });
}

void Cylinder(Mesh& m) {
  Revolve(m, 1, kSlices, [](int k, float& r, float& y, float& nr, float& ny) {
    r = 0.5f;
    y = k == 0 ? -1.0f : 1.0f;
    nr = 1;
    ny = 0;
  });
  Disc(m, 1.0f, 0.5f, kSlices, 1);
  Disc(m, -1.0f, 0.5f, kSlices, -1);
}

void Capsule(Mesh& m) {
  // Two hemispheres of radius 0.5 centred at y = ±0.5, joined by the side.
  const int half = 6;
  Revolve(m, 2 * half + 1, kSlices, [&](int k, float& r, float& y, float& nr, float& ny) {
    bool top = k > half;
    // The equator appears twice: k = 6 and k = 7 both give j = 6 and radius 0.5, but at y = -0.5
    // and y = 0.5. The quads between them form the straight side.
    int j = top ? k - 1 : k;  // the side is the step between rings half and half + 1
    float phi = eng::kPi * j / (2 * half);
    nr = std::sin(phi);
    ny = -std::cos(phi);
    r = 0.5f * nr;
    y = 0.5f * ny + (top ? 0.5f : -0.5f);
  });
}

}  // namespace

Mesh MakePrimitive(eng::Primitive p) {
  Mesh m;
  switch (p) {
    case eng::Primitive::Box: Box(m); break;
    case eng::Primitive::Plane: Plane(m); break;
    case eng::Primitive::Cylinder: Cylinder(m); break;
    case eng::Primitive::Sphere: Sphere(m); break;
    case eng::Primitive::Capsule: Capsule(m); break;
  }
  OrientOutward(m);
  return m;
}

void AppendToBatch(BatchMesh& batch, const Mesh& mesh, Vec3 position, eng::Quat rotation, Vec3 scale,
                   eng::Color color, eng::Color emission, float layer) {
  // Taken before any vertex is added, since the mesh's indices start at 0 and must be moved past
  // what the batch already holds.
  auto base = static_cast<uint32_t>(batch.vertices.size());
  // Normals follow the inverse transpose: divide by the scale, then rotate.
  Vec3 inv{scale.x != 0 ? 1 / scale.x : 0, scale.y != 0 ? 1 / scale.y : 0, scale.z != 0 ? 1 / scale.z : 0};
  // For a scale of (2, 1, 1), a normal of (0.707, 0.707, 0) becomes (0.354, 0.707, 0) and,
  // normalized, (0.447, 0.894, 0): it leans away from the stretched axis.
  for (const Vertex& v : mesh.vertices) {
    // Scale comes first, in the mesh's own axes, then rotation, then translation; another order
    // would shear or displace the object.
    Vec3 p = position + rotation * Vec3::Scale(PosOf(v), scale);
    Vec3 n = (rotation * Vec3::Scale(NormalOf(v), inv)).Normalized();
    batch.vertices.push_back({{p.x, p.y, p.z},
                              {n.x, n.y, n.z},
                              {v.uv[0], v.uv[1]},
                              {color.r, color.g, color.b, color.a},
                              {emission.r, emission.g, emission.b},
                              layer});
  }
  for (uint32_t i : mesh.indices) batch.indices.push_back(base + i);
  // A mirroring scale turns the winding inside out.
  if (scale.x * scale.y * scale.z < 0) {
    // Starts at the first index just appended, so earlier meshes keep their winding. A scale of
    // (-1, 1, 1) needs the swap, while (-1, -1, 1) amounts to a half turn and does not.
    for (size_t i = batch.indices.size() - mesh.indices.size(); i + 2 < batch.indices.size(); i += 3)
      std::swap(batch.indices[i + 1], batch.indices[i + 2]);
  }
}

}  // namespace render
