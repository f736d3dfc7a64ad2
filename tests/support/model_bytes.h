// Model files written field by field for tests, so that a case can break one field.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/math.h"

namespace testing_eng {

struct ModelBytes {
  std::string b;
  ModelBytes& Raw(const void* p, size_t n) {
    b.append(static_cast<const char*>(p), n);
    return *this;
  }
  ModelBytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return *this;
  }
  ModelBytes& U16(uint16_t v) {
    b.push_back(static_cast<char>(v & 0xff));
    b.push_back(static_cast<char>(v >> 8));
    return *this;
  }
  ModelBytes& F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return U32(u);
  }
  ModelBytes& Header(uint32_t materials, uint32_t parts, uint32_t version = 1) {
    b += "HMDL";
    return U32(version).U32(materials).U32(parts);
  }
  ModelBytes& Material(float r = 0.5f, const std::string& texture = "") {
    F32(r).F32(0.25f).F32(1).F32(1).U16(static_cast<uint16_t>(texture.size()));
    b += texture;
    return *this;
  }
  // One triangle (three vertices) with `bad` written into vertex 1's float `field`.
  ModelBytes& Triangle(uint32_t material = 0, int field = -1, float bad = 0, uint16_t lastIndex = 2) {
    U32(material).U32(3).U32(3);
    const float v[3][8] = {{0, 0, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 1, 0}, {0, 1, 0, 0, 0, -1, 0, 1}};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 8; ++k) F32(i == 1 && k == field ? bad : v[i][k]);
    return U16(0).U16(1).U16(lastIndex);
  }
  // The skin section: its bone count, then each bone's path and bind pose.
  ModelBytes& Bone(const std::string& path, eng::Vec3 at = {}, float qw = 1) {
    U16(static_cast<uint16_t>(path.size()));
    b += path;
    return F32(at.x).F32(at.y).F32(at.z).F32(0).F32(0).F32(0).F32(qw);
  }
  // One vertex's bones and weights.
  ModelBytes& Weights(uint8_t b0, float w0, uint8_t b1 = 0, float w1 = 0) {
    b.push_back(static_cast<char>(b0));
    b.push_back(static_cast<char>(b1));
    b.push_back(0);
    b.push_back(0);
    return F32(w0).F32(w1).F32(0).F32(0);
  }
};

}  // namespace testing_eng
