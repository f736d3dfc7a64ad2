// Skinned figures made of boxes, written as model files (version 2) for the
// render tests and the render benchmark: a figure on the 17 bones of the
// threat figures' skeleton, and a column on two bones.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "support/model_bytes.h"

namespace testing_eng {

struct FigureBox {
  std::string bone;   // the bone's path under the figure ("Hips/Spine")
  eng::Vec3 joint;    // its bind position, in the figure's space
  eng::Vec3 min, max;  // the box at rest
  int parent = -1;    // the parent bone's box; the box's end nearest its joint follows it half-way
  uint32_t material = 0;
};

// The boxes as a model: one part per material (`colors`, display space), each
// face of a box cut into `gu` × `gv` quads (12 × gu × gv triangles a box).
inline std::string BoxFigureBytes(const std::vector<FigureBox>& boxes, const std::vector<eng::Color>& colors, int gu = 1,
                                  int gv = 1) {
  struct Face {
    int n, u, v;  // axes: normal, and the two spans with cross(u, v) = n
    float sign;
  };
  const Face faces[] = {{0, 1, 2, 1}, {0, 2, 1, -1}, {1, 2, 0, 1}, {1, 0, 2, -1}, {2, 0, 1, 1}, {2, 1, 0, -1}};
  ModelBytes m;
  m.Header(static_cast<uint32_t>(colors.size()), static_cast<uint32_t>(colors.size()), 2);
  for (const eng::Color& c : colors) m.F32(c.r).F32(c.g).F32(c.b).F32(1).U16(0);
  struct Weight {
    uint8_t b0, b1;
    float w0, w1;
  };
  std::vector<Weight> weights;
  for (uint32_t mat = 0; mat < colors.size(); ++mat) {
    std::vector<float> verts;
    std::vector<uint16_t> indices;
    for (size_t bi = 0; bi < boxes.size(); ++bi) {
      const FigureBox& b = boxes[bi];
      if (b.material != mat) continue;
      const float lo[3] = {b.min.x, b.min.y, b.min.z}, hi[3] = {b.max.x, b.max.y, b.max.z};
      const float jointEnd = std::fabs(b.joint.y - lo[1]) < std::fabs(b.joint.y - hi[1]) ? lo[1] : hi[1];
      for (const Face& f : faces) {
        const auto base = static_cast<uint16_t>(verts.size() / 8);
        for (int j = 0; j <= gv; ++j)
          for (int i = 0; i <= gu; ++i) {
            float p[3], n[3] = {0, 0, 0};
            p[f.n] = f.sign > 0 ? hi[f.n] : lo[f.n];
            p[f.u] = lo[f.u] + (hi[f.u] - lo[f.u]) * static_cast<float>(i) / static_cast<float>(gu);
            p[f.v] = lo[f.v] + (hi[f.v] - lo[f.v]) * static_cast<float>(j) / static_cast<float>(gv);
            n[f.n] = f.sign;
            verts.insert(verts.end(), {p[0], p[1], p[2], n[0], n[1], n[2], 0, 0});
            const bool blend = b.parent >= 0 && std::fabs(p[1] - jointEnd) < 1e-5f;
            weights.push_back(blend ? Weight{static_cast<uint8_t>(bi), static_cast<uint8_t>(b.parent), 0.5f, 0.5f}
                                    : Weight{static_cast<uint8_t>(bi), 0, 1, 0});
          }
        for (int j = 0; j < gv; ++j)
          for (int i = 0; i < gu; ++i) {
            const auto a = static_cast<uint16_t>(base + j * (gu + 1) + i);
            const auto d = static_cast<uint16_t>(a + gu + 1);
            indices.insert(indices.end(), {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(d + 1), a,
                                           static_cast<uint16_t>(d + 1), d});
          }
      }
    }
    m.U32(mat).U32(static_cast<uint32_t>(verts.size() / 8)).U32(static_cast<uint32_t>(indices.size()));
    for (float f : verts) m.F32(f);
    for (uint16_t i : indices) m.U16(i);
  }
  m.U32(static_cast<uint32_t>(boxes.size()));
  for (const FigureBox& b : boxes) m.Bone(b.bone, b.joint);
  for (const Weight& w : weights) m.Weights(w.b0, w.w0, w.b1, w.w1);
  return m.b;
}

// A 1.8 m figure on the threat figures' 17 bones (their default joints),
// facing +Z: body and head in material 0, limbs in material 1.
inline std::vector<FigureBox> BlockFigure() {
  std::vector<FigureBox> f;
  auto add = [&](const std::string& path, eng::Vec3 joint, eng::Vec3 lo, eng::Vec3 hi, int parent, uint32_t mat) {
    f.push_back({path, joint, lo, hi, parent, mat});
    return static_cast<int>(f.size()) - 1;
  };
  const int hips = add("Hips", {0, 0.95f, 0}, {-0.17f, 0.86f, -0.1f}, {0.17f, 1.08f, 0.1f}, -1, 0);
  const int spine = add("Hips/Spine", {0, 1.08f, -0.01f}, {-0.15f, 1.08f, -0.1f}, {0.15f, 1.30f, 0.08f}, hips, 0);
  const int chest =
      add("Hips/Spine/Chest", {0, 1.30f, -0.01f}, {-0.2f, 1.30f, -0.12f}, {0.2f, 1.50f, 0.1f}, spine, 0);
  const int neck =
      add("Hips/Spine/Chest/Neck", {0, 1.50f, -0.02f}, {-0.05f, 1.50f, -0.07f}, {0.05f, 1.60f, 0.03f}, chest, 0);
  add("Hips/Spine/Chest/Neck/Head", {0, 1.60f, 0}, {-0.09f, 1.60f, -0.1f}, {0.09f, 1.82f, 0.11f}, neck, 0);
  for (float side : {-1.0f, 1.0f}) {
    const std::string s = side < 0 ? "L" : "R";
    const std::string upper = "Hips/Spine/Chest/UpperArm" + s, fore = upper + "/Forearm" + s;
    const int ua = add(upper, {0.19f * side, 1.45f, -0.02f}, {0.205f * side - 0.045f, 1.17f, -0.07f},
                       {0.205f * side + 0.045f, 1.45f, 0.02f}, chest, 1);
    const int fa = add(fore, {0.22f * side, 1.17f, -0.04f}, {0.23f * side - 0.04f, 0.92f, -0.08f},
                       {0.23f * side + 0.04f, 1.17f, 0.0f}, ua, 1);
    add(fore + "/Hand" + s, {0.24f * side, 0.92f, -0.02f}, {0.24f * side - 0.02f, 0.78f, -0.06f},
        {0.24f * side + 0.02f, 0.92f, 0.02f}, fa, 1);
    const std::string thigh = "Hips/Thigh" + s, shin = thigh + "/Shin" + s;
    const int th = add(thigh, {0.09f * side, 0.92f, 0}, {0.10f * side - 0.075f, 0.50f, -0.07f},
                       {0.10f * side + 0.075f, 0.92f, 0.07f}, hips, 1);
    const int sh = add(shin, {0.10f * side, 0.50f, 0}, {0.10f * side - 0.055f, 0.08f, -0.06f},
                       {0.10f * side + 0.055f, 0.50f, 0.05f}, th, 1);
    add(shin + "/Foot" + s, {0.10f * side, 0.08f, -0.03f}, {0.10f * side - 0.05f, 0, -0.08f},
        {0.10f * side + 0.05f, 0.08f, 0.17f}, sh, 1);
  }
  return f;
}

// A 2 m column 0.24 m square on "Hips" (its lower half) and "Hips/Knee" (its
// upper half, whose joint 1 m up follows the lower bone half-way).
inline std::vector<FigureBox> TwoBoneColumn() {
  return {{"Hips", {0, 0, 0}, {-0.12f, 0, -0.12f}, {0.12f, 1, 0.12f}, -1, 0},
          {"Hips/Knee", {0, 1, 0}, {-0.12f, 1, -0.12f}, {0.12f, 2, 0.12f}, 0, 0}};
}

}  // namespace testing_eng
