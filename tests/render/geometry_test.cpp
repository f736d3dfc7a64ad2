// The primitive shapes: their extents, and triangles wound outward (the
// renderer culls by winding, so an inverted triangle would vanish).
#include <gtest/gtest.h>

#include <algorithm>

#include "render/geometry.h"

namespace {

using eng::Primitive;
using eng::Vec3;

// Checks triangle winding with the cross product of two edges, which for an outward triangle
// points away from the shape's centre. One test measures fresh primitives centred on the origin;
// the other puts a mirrored box through AppendToBatch, repeats the check around the box's new
// centre and compares stored normals with the faces. P turns a vertex position into a vector for
// the first test.
Vec3 P(const render::Vertex& v) { return {v.pos[0], v.pos[1], v.pos[2]}; }

TEST(Primitives, ExtentsAndOutwardWinding) {
  struct Case {
    Primitive p;
    Vec3 min, max;
  };
  const Case cases[] = {
      {Primitive::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {Primitive::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
      {Primitive::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {Primitive::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {Primitive::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
  };
  for (const Case& c : cases) {
    render::Mesh m = render::MakePrimitive(c.p);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // The bounds start inverted, so the first vertex replaces both.
    Vec3 mn{1e9f, 1e9f, 1e9f}, mx{-1e9f, -1e9f, -1e9f};
    for (const auto& v : m.vertices) {
      mn = {std::min(mn.x, v.pos[0]), std::min(mn.y, v.pos[1]), std::min(mn.z, v.pos[2])};
      mx = {std::max(mx.x, v.pos[0]), std::max(mx.y, v.pos[1]), std::max(mx.z, v.pos[2])};
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR((&mn.x)[k], (&c.min.x)[k], 1e-4f) << static_cast<int>(c.p);
      EXPECT_NEAR((&mx.x)[k], (&c.max.x)[k], 1e-4f) << static_cast<int>(c.p);
    }
    int inward = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      Vec3 a = P(m.vertices[m.indices[i]]), b = P(m.vertices[m.indices[i + 1]]), d = P(m.vertices[m.indices[i + 2]]);
      Vec3 face = Vec3::Cross(b - a, d - a);
      // The squared length is (2 × area)², so 1e-12 skips triangles with an area below 5e-7, too
      // thin to give a dependable direction.
      if (face.SqrLength() < 1e-12f) continue;  // the poles' slivers
      // Every shape is convex around its centre (the plane faces up).
      Vec3 out = c.p == Primitive::Plane ? Vec3{0, 1, 0} : (a + b + d) / 3.0f;
      if (Vec3::Dot(face, out) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0) << static_cast<int>(c.p);
  }
}

// One negative factor, -2 × 1 × 1 = -2, flips handedness: with the box's index order unchanged,
// the cross products would point inward. The batch must therefore hold each triangle in reversed
// order.
TEST(Batching, MirroredScaleKeepsTrianglesOutward) {
  render::Mesh box = render::MakePrimitive(Primitive::Box);
  render::BatchMesh batch;
  Vec3 centre{3, 1, -2};
  render::AppendToBatch(batch, box, centre, eng::Quat::Euler(0, 40, 0), {-2, 1, 1}, eng::Color::White(),
                        eng::Color::Black());
  ASSERT_EQ(batch.indices.size(), box.indices.size());
  for (size_t i = 0; i < batch.indices.size(); i += 3) {
    auto p = [&](size_t k) {
      const auto& v = batch.vertices[batch.indices[k]];
      return Vec3{v.pos[0], v.pos[1], v.pos[2]};
    };
    Vec3 face = Vec3::Cross(p(i + 1) - p(i), p(i + 2) - p(i));
    EXPECT_GT(Vec3::Dot(face, (p(i) + p(i + 1) + p(i + 2)) / 3.0f - centre), 0) << i;
    const auto& v = batch.vertices[batch.indices[i]];
    Vec3 n{v.normal[0], v.normal[1], v.normal[2]};
    EXPECT_GT(Vec3::Dot(n, face), 0) << i;  // normals agree with the faces
  }
}

}  // namespace
