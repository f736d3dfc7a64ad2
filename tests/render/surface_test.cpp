// Textured surfaces on the CPU side: tiled texture coordinates in metres,
// textures resampled into the array's square layers, models merged into batches
// with their materials' tints and layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/model_mesh.h"
#include "render/texture_array.h"

namespace {

using eng::Vec3;

TEST(Surfaces, TilingRepeatsOncePerTileOnEveryFace) {
  // A 12 × 3 × 0.2 m wall with a 2 m tile: 6 repeats along, 1.5 up, 0.1 across its end.
  render::Mesh box = render::MakePrimitive(eng::Primitive::Box);
  render::TileUvs(box, eng::Primitive::Box, {12, 3, 0.2f}, 2);
  struct Face {
    Vec3 normal;
    float uSpan, vSpan;
  };
  const Face faces[] = {{{0, 0, -1}, 6, 1.5f}, {{0, 0, 1}, 6, 1.5f}, {{1, 0, 0}, 0.1f, 1.5f},
                        {{0, 1, 0}, 6, 0.1f}, {{0, -1, 0}, 6, 0.1f}};
  for (const Face& f : faces) {
    float u0 = 1e9f, u1 = -1e9f, v0 = 1e9f, v1 = -1e9f;
    for (const render::Vertex& v : box.vertices) {
      if (Vec3::Dot({v.normal[0], v.normal[1], v.normal[2]}, f.normal) < 0.99f) continue;
      u0 = std::min(u0, v.uv[0]);
      u1 = std::max(u1, v.uv[0]);
      v0 = std::min(v0, v.uv[1]);
      v1 = std::max(v1, v.uv[1]);
    }
    EXPECT_NEAR(u1 - u0, f.uSpan, 1e-4) << f.normal.x << f.normal.y << f.normal.z;
    EXPECT_NEAR(v1 - v0, f.vSpan, 1e-4) << f.normal.x << f.normal.y << f.normal.z;
  }
  // No tiling leaves the stretched mapping alone.
  render::Mesh plain = render::MakePrimitive(eng::Primitive::Box), kept = plain;
  render::TileUvs(kept, eng::Primitive::Box, {12, 3, 0.2f}, 0);
  for (size_t i = 0; i < plain.vertices.size(); ++i) EXPECT_EQ(plain.vertices[i].uv[0], kept.vertices[i].uv[0]);
  // A trunk 0.4 m across and 8 m tall (scale y 4) with a 1 m tile: about 1.26 repeats around, 8 along.
  render::Mesh trunk = render::MakePrimitive(eng::Primitive::Cylinder);
  render::TileUvs(trunk, eng::Primitive::Cylinder, {0.4f, 4, 0.4f}, 1);
  float uMax = 0, vMax = 0;
  for (const render::Vertex& v : trunk.vertices)
    if (std::fabs(v.normal[1]) < 0.5f) {
      uMax = std::max(uMax, v.uv[0]);
      vMax = std::max(vMax, v.uv[1]);
    }
  EXPECT_NEAR(uMax, eng::kPi * 0.4f, 1e-4);
  EXPECT_NEAR(vMax, 8, 1e-4);
}

TEST(Surfaces, ResamplingKeepsASquareImageAndPutsItsBottomRowFirst) {
  // 2 × 2: top row red, green; bottom row blue, white.
  const unsigned char img[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  std::vector<unsigned char> same = render::ResampleTile(img, 2, 2, 2);
  const unsigned char flipped[] = {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};
  EXPECT_TRUE(std::equal(same.begin(), same.end(), flipped));
  // A 1 × 1 image fills any size with its colour.
  const unsigned char grey[] = {90, 90, 90, 255};
  std::vector<unsigned char> big = render::ResampleTile(grey, 1, 1, 8);
  ASSERT_EQ(big.size(), 8u * 8 * 4);
  EXPECT_TRUE(std::all_of(big.begin(), big.end(), [i = 0](unsigned char c) mutable { return c == (i++ % 4 == 3 ? 255 : 90); }));
}

TEST(Surfaces, ModelsMergeIntoBatchesWithTintedMaterialsAndTheirLayers) {
  eng::ModelData m;
  m.materials = {{{1, 0.5f, 0.5f, 1}, ""}, {{0.5f, 0.5f, 1, 1}, "t.jpg"}};
  for (uint32_t k = 0; k < 2; ++k) {
    eng::ModelPart p;
    p.material = k;
    p.vertices = {{{0, 0, 0}, {0, 0, -1}, {0, 0}}, {{1, 0, 0}, {0, 0, -1}, {1, 0}}, {{0, 1, 0}, {0, 0, -1}, {0, 1}}};
    p.indices = {0, 1, 2};
    m.parts.push_back(p);
  }
  render::BatchMesh batch;
  render::AppendModelToBatch(batch, m, {10, 0, 0}, eng::Quat::Identity(), {2, 2, 2}, {0.5f, 1, 1, 1}, eng::Color::Black(),
                             {0, 7});
  ASSERT_EQ(batch.vertices.size(), 6u);
  ASSERT_EQ(batch.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_FLOAT_EQ(batch.vertices[1].pos[0], 12);
  EXPECT_FLOAT_EQ(batch.vertices[0].color[0], 0.5f);
  EXPECT_FLOAT_EQ(batch.vertices[3].color[0], 0.25f);
  EXPECT_EQ(batch.vertices[0].layer, 0);
  EXPECT_EQ(batch.vertices[3].layer, 7);
  std::vector<render::PartRange> ranges;
  render::Mesh one = render::ModelMesh(m, ranges);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[1].first, 3u);
  EXPECT_EQ(ranges[1].material, 1u);
  EXPECT_EQ(one.indices[3], 3u);
}

}  // namespace
