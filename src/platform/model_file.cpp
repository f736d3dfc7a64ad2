/*
 * Turns the bytes of a model file into checked model data and caches the outcome by file name.
 * ModelCache::Get locates and reads the file, ParseModel parses it into a scratch model, and Parse
 * walks header, materials, parts and, for version 2, the skin, strictly in file order through one
 * Reader. Counts are checked against their limits before they size any storage. The first problem
 * ends the parse with a message saying where it lies.
 */
#include "platform/model_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

// Reads little-endian values off the front of the bytes; every read checks
// that the bytes are there.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Bytes(void* out, size_t n) {
    // pos_ never passes the end, so this subtraction cannot wrap, whereas pos_ + n might. A failed
    // read leaves the position and `out` as they were.
    if (bytes_.size() - pos_ < n) return false;
    std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool U32(uint32_t& v) {
    unsigned char b[4];
    if (!Bytes(b, 4)) return false;
    // Building the value from single bytes gives the same number on any host: 01 02 00 00 reads as
    // 513. The top byte is cast first because shifting it as an int could reach the sign bit.
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
  }
  bool U16(uint16_t& v) {
    unsigned char b[2];
    if (!Bytes(b, 2)) return false;
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
  }
  bool F32(float& v) {
    uint32_t u;
    if (!U32(u)) return false;
    // Copies the bit pattern, so NaN and infinity can come through; callers must check the range.
    std::memcpy(&v, &u, 4);
    return true;
  }
  size_t left() const { return bytes_.size() - pos_; }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// NaN and infinities fail whatever the bound is.
bool InRange(float v, float bound) { return std::isfinite(v) && std::fabs(v) <= bound; }

bool SafeRelativePath(const std::string& p) {
  // An empty path passes: it is a material without a texture.
  if (p.empty()) return true;
  if (p[0] == '/' || p.find('\\') != std::string::npos || p.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    // Whole path components are compared, so "a/../b" is refused while "a..b" is an ordinary name.
    if (p.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// The skin of a version 2 file, after its parts: the bone count (0 for none),
// each bone's path and bind pose, then for every vertex of every part, in
// order, four bone numbers (u8) and four weights.
bool ParseSkin(Reader& r, ModelData& m, std::string& error) {
  using L = ModelLimits;
  uint32_t bones = 0;
  if (!r.U32(bones)) {
    error = "skin: truncated bone count";
    return false;
  }
  if (bones > L::kMaxBones) {
    error = "skin: bone count " + std::to_string(bones) + " (at most " + std::to_string(L::kMaxBones) + ")";
    return false;
  }
  // With no bones the skin ends here: no weights follow in the file and each part's weights stay
  // empty.
  if (bones == 0) return true;
  for (uint32_t b = 0; b < bones; ++b) {
    const std::string at = "skin: bone " + std::to_string(b) + ": ";
    ModelBone bone;
    uint16_t len = 0;
    if (!r.U16(len)) {
      error = at + "truncated path";
      return false;
    }
    if (len == 0 || len > L::kMaxBonePath) {
      error = at + "path of " + std::to_string(len) + " bytes (allowed 1-" + std::to_string(L::kMaxBonePath) + ")";
      return false;
    }
    bone.path.resize(len);
    // Bind position in the first three, bind rotation as x, y, z, w in the last four.
    float f[7];
    bool read = r.Bytes(bone.path.data(), len);
    // After a failed read `read` stays false and the remaining reads are skipped, so one test
    // below covers the path and all seven numbers.
    for (float& x : f) read = read && r.F32(x);
    if (!read) {
      error = at + "truncated";
      return false;
    }
    // An empty component, from a slash at either end or a doubled one, names no child.
    if (bone.path.front() == '/' || bone.path.back() == '/' || bone.path.find("//") != std::string::npos ||
        bone.path.find('\0') != std::string::npos) {
      error = at + "path \"" + bone.path + "\" is not a path of child names";
      return false;
    }
    for (int k = 0; k < 3; ++k)
      if (!InRange(f[k], L::kMaxCoordinate)) {
        error = at + "bind position " + (std::isfinite(f[k]) ? "beyond 50 m" : "is not finite");
        return false;
      }
    // The squared length may be off by 0.02, about 1% in length; the rotation is normalised when
    // stored, which removes that error.
    const float len2 = f[3] * f[3] + f[4] * f[4] + f[5] * f[5] + f[6] * f[6];
    if (!(std::isfinite(len2) && std::fabs(len2 - 1) <= 0.02f)) {
      error = at + "bind rotation is not a unit quaternion";
      return false;
    }
    bone.bindPosition = {f[0], f[1], f[2]};
    bone.bindRotation = Quat{f[3], f[4], f[5], f[6]}.Normalized();
    m.bones.push_back(std::move(bone));
  }
  for (size_t p = 0; p < m.parts.size(); ++p) {
    ModelPart& part = m.parts[p];
    // A vertex takes 20 bytes here: four bone numbers of one byte and four floats. A part of 100
    // vertices needs 2000. Having tested this once, the loop below can ignore the results of its
    // reads.
    if (r.left() < part.vertices.size() * 20) {
      error = "skin: part " + std::to_string(p) + ": truncated weights";
      return false;
    }
    part.weights.resize(part.vertices.size());
    for (size_t v = 0; v < part.vertices.size(); ++v) {
      SkinWeights& w = part.weights[v];
      r.Bytes(w.bone, 4);
      float sum = 0;
      const std::string at = "skin: part " + std::to_string(p) + ": vertex " + std::to_string(v) + ": ";
      for (int k = 0; k < 4; ++k) {
        r.F32(w.weight[k]);
        if (!(std::isfinite(w.weight[k]) && w.weight[k] >= 0 && w.weight[k] <= 1)) {
          error = at + "weight outside 0-1";
          return false;
        }
        // A bone number matters only where its weight is above zero, so a stray number in an
        // unused slot is no error.
        if (w.weight[k] > 0 && w.bone[k] >= bones) {
          error = at + "bone " + std::to_string(w.bone[k]) + " of " + std::to_string(bones);
          return false;
        }
        if (w.weight[k] == 0) w.bone[k] = 0;  // an unused slot never reads past the bones
        sum += w.weight[k];
      }
      // The sum may miss 1 by a hundredth to allow for rounding in the file; the weights are
      // stored as read, not rescaled.
      if (std::fabs(sum - 1) > 0.01f) {
        error = at + "weights sum to " + std::to_string(sum) + " (not 1)";
        return false;
      }
    }
  }
  return true;
}

// Fills `m` as it goes, so after a failure it holds whatever was read up to then; ParseModel is
// what hides that from callers.
bool Parse(std::string_view bytes, ModelData& m, std::string& error) {
  using L = ModelLimits;
  if (bytes.size() > L::kMaxFileBytes) {
    error = "file of " + std::to_string(bytes.size()) + " bytes (at most " + std::to_string(L::kMaxFileBytes) + ")";
    return false;
  }
  Reader r(bytes);
  char magic[4];
  if (!r.Bytes(magic, 4) || std::memcmp(magic, "HMDL", 4) != 0) {
    error = "not a model file (no HMDL header)";
    return false;
  }
  uint32_t version = 0, materials = 0, parts = 0;
  if (!r.U32(version) || !r.U32(materials) || !r.U32(parts)) {
    error = "truncated header";
    return false;
  }
  if (version != 1 && version != 2) {
    error = "version " + std::to_string(version) + " (this game reads versions 1 and 2)";
    return false;
  }
  // Checks a count against an inclusive range and writes the error itself, so callers just return
  // false. Joining calls with || stops at the first bad count and keeps its message.
  auto count = [&](const char* what, uint32_t v, uint32_t lo, uint32_t hi) {
    if (v >= lo && v <= hi) return true;
    error = std::string(what) + " " + std::to_string(v) + " (allowed " + std::to_string(lo) + "-" + std::to_string(hi) + ")";
    return false;
  };
  if (!count("material count", materials, 1, L::kMaxMaterials) || !count("part count", parts, 1, L::kMaxParts))
    return false;
  for (uint32_t i = 0; i < materials; ++i) {
    const std::string at = "material " + std::to_string(i) + ": ";
    ModelMaterial mat;
    float c[4];
    for (float& v : c)
      if (!r.F32(v)) {
        error = at + "truncated colour";
        return false;
      }
    for (float v : c)
      if (!(std::isfinite(v) && v >= 0 && v <= 1)) {
        error = at + "colour component outside 0-1";
        return false;
      }
    mat.color = {c[0], c[1], c[2], c[3]};
    uint16_t len = 0;
    if (!r.U16(len)) {
      error = at + "truncated texture path";
      return false;
    }
    if (len > L::kMaxTexturePath) {
      error = at + "texture path of " + std::to_string(len) + " bytes (at most " + std::to_string(L::kMaxTexturePath) + ")";
      return false;
    }
    // The length has passed its limit, so a bad file cannot ask for a huge string. A length of 0
    // reads nothing and succeeds.
    mat.texture.resize(len);
    if (!r.Bytes(mat.texture.data(), len)) {
      error = at + "truncated texture path";
      return false;
    }
    if (!SafeRelativePath(mat.texture)) {
      error = at + "texture path \"" + mat.texture + "\" leaves the content folder";
      return false;
    }
    m.materials.push_back(std::move(mat));
  }
  uint32_t total = 0;
  // The box starts inside out so that the first vertex replaces both corners. At least one part
  // with at least three vertices is required, so a parsed model never keeps these values.
  m.min = {1e30f, 1e30f, 1e30f};
  m.max = {-1e30f, -1e30f, -1e30f};
  for (uint32_t i = 0; i < parts; ++i) {
    const std::string at = "part " + std::to_string(i) + ": ";
    ModelPart part;
    uint32_t vertices = 0, indices = 0;
    if (!r.U32(part.material) || !r.U32(vertices) || !r.U32(indices)) {
      error = at + "truncated header";
      return false;
    }
    // The materials are already read, so the number can be checked here and later used as an index
    // without another test.
    if (part.material >= materials) {
      error = at + "material " + std::to_string(part.material) + " of " + std::to_string(materials);
      return false;
    }
    if (!count((at + "vertex count").c_str(), vertices, 3, L::kMaxPartVertices) ||
        !count((at + "index count").c_str(), indices, 3, L::kMaxPartIndices))
      return false;
    // Indices come in threes, one triangle each; 7 would leave a triangle unfinished.
    if (indices % 3 != 0) {
      error = at + "index count " + std::to_string(indices) + " is not a multiple of 3";
      return false;
    }
    // The limit on each part does not bound the whole file, so the running total is tested as
    // well, before this part's storage is allocated.
    total += vertices;
    if (total > L::kMaxVertices) {
      error = at + "more than " + std::to_string(L::kMaxVertices) + " vertices in the file";
      return false;
    }
    // The counts must fit the bytes left before anything is allocated.
    if (r.left() < static_cast<size_t>(vertices) * sizeof(ModelVertex) + static_cast<size_t>(indices) * 2) {
      error = at + "truncated: " + std::to_string(vertices) + " vertices and " + std::to_string(indices) +
              " indices need more bytes than the file holds";
      return false;
    }
    part.vertices.resize(vertices);
    for (uint32_t v = 0; v < vertices; ++v) {
      ModelVertex& mv = part.vertices[v];
      float f[8];
      // The results can be ignored because the size test above has already found the bytes for
      // every vertex and index of this part.
      for (float& x : f) r.F32(x);
      const std::string vat = at + "vertex " + std::to_string(v) + ": ";
      for (int k = 0; k < 3; ++k)
        if (!InRange(f[k], L::kMaxCoordinate)) {
          error = vat + "position " + (std::isfinite(f[k]) ? "beyond 50 m" : "is not finite");
          return false;
        }
      for (int k = 3; k < 6; ++k)
        if (!InRange(f[k], L::kMaxNormal)) {
          error = vat + "normal outside -1-1";
          return false;
        }
      for (int k = 6; k < 8; ++k)
        if (!InRange(f[k], L::kMaxUv)) {
          error = vat + "texture coordinate outside +-1000";
          return false;
        }
      std::copy(f, f + 3, mv.pos);
      std::copy(f + 3, f + 6, mv.normal);
      std::copy(f + 6, f + 8, mv.uv);
      m.min = {std::min(m.min.x, f[0]), std::min(m.min.y, f[1]), std::min(m.min.z, f[2])};
      m.max = {std::max(m.max.x, f[0]), std::max(m.max.y, f[1]), std::max(m.max.z, f[2])};
      // The radius is measured from the model's origin, not from the middle of the box, so a model
      // built off to one side gets a large one.
      m.radius = std::max(m.radius, std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]));
    }
    part.indices.resize(indices);
    for (uint32_t k = 0; k < indices; ++k) {
      r.U16(part.indices[k]);
      // Indices count from the start of their own part: with 3 vertices only 0, 1 and 2 pass.
      if (part.indices[k] >= vertices) {
        error = at + "index " + std::to_string(k) + " is " + std::to_string(part.indices[k]) + " of " +
                std::to_string(vertices) + " vertices";
        return false;
      }
    }
    m.parts.push_back(std::move(part));
  }
  // The skin has to come after the parts, because it stores no vertex counts and takes them from
  // the parts just read.
  if (version == 2 && !ParseSkin(r, m, error)) return false;
  // Leftover bytes mean the counts and the contents disagree, so the file is refused; this also
  // catches a skin appended to a version 1 file.
  if (r.left() != 0) {
    error = std::to_string(r.left()) + " bytes after the " + (version == 2 ? "skin" : "last part");
    return false;
  }
  return true;
}

}  // namespace

bool ParseModel(std::string_view bytes, ModelData& out, std::string& error) {
  // Parsing into a local means `out` ends up either complete or empty, never half filled.
  ModelData m;
  if (!Parse(bytes, m, error)) {
    out = {};
    return false;
  }
  out = std::move(m);
  return true;
}

// The limit on reading the file and the parser's own limit must stay equal; changing just one
// stops the build here.
static_assert(file_kinds::kModel.maxBytes == ModelLimits::kMaxFileBytes);

std::shared_ptr<const ModelData> ModelCache::Get(const std::string& file, std::string& error) {
  // Failures are remembered too: a broken file is read once, and later calls get the same null
  // model and error without touching the disk.
  if (auto it = byName_.find(file); it != byName_.end()) {
    error = it->second.error;
    return it->second.model;
  }
  // The entry is created before loading, so whichever step fails writes its message straight into
  // the cache and leaves the model null.
  Entry& e = byName_[file];
  std::string path, bytes;
  // The steps run in order and stop at the first failure: resolve the name, read the bytes within
  // the model size limit, then parse.
  if (engine_.files().ContentFile(file, path, e.error) &&
      Files::ReadText(path, bytes, e.error, file_kinds::kModel)) {
    auto m = std::make_shared<ModelData>();
    if (ParseModel(bytes, *m, e.error)) e.model = std::move(m);
  }
  error = e.error;
  return e.model;
}

}  // namespace eng
