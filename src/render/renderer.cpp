/*
 * Draws the 3D scene of a frame. Render draws it straight to the bound framebuffer, or into a
 * smaller target that it then enlarges; either way DrawScene does the work. DrawScene sorts the
 * active components into static meshes, moving meshes, figures and lights, drops what the frustum
 * misses, gives each draw its own lights, and draws depth first and shading second. Merged static
 * batches, uploaded models, posed skins and shader variants are kept between frames. Init comes
 * first, and Release needs the same context still current.
 */
#include "render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <map>
#include <tuple>

#include "platform/camera.h"
#include "platform/display.h"
#include "platform/engine.h"
#include "platform/lights.h"
#include "platform/model_file.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "render/model_mesh.h"

namespace render {

using eng::Vec3;

namespace {

// Writes a column-major matrix: the rotated axes, each stretched by its scale, then the position
// as the fourth column.
void Model(const Vec3& p, const eng::Quat& q, const Vec3& s, float* m) {
  Vec3 x = q * Vec3::Right() * s.x, y = q * Vec3::Up() * s.y, z = q * Vec3::Forward() * s.z;
  const float v[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, p.x, p.y, p.z, 1};
  std::copy(v, v + 16, m);
}

// Rotation times the inverse scale, which keeps normals perpendicular to a surface stretched
// unevenly: a scale of (2, 1, 1) halves the x part of a normal. A zero scale yields a zero column
// instead of infinity. The result is not of unit length.
void NormalMatrix(const eng::Quat& q, const Vec3& s, float* m) {
  auto inv = [](float a) { return a != 0 ? 1 / a : 0.0f; };
  Vec3 x = q * Vec3::Right() * inv(s.x), y = q * Vec3::Up() * inv(s.y), z = q * Vec3::Forward() * inv(s.z);
  const float v[9] = {x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
  std::copy(v, v + 9, m);
}

// The six planes of a view-projection matrix, taken from its rows. A point is inside when w + x, w
// - x and the same for y and z are all at least 0; each entry of `p` holds the four factors of one
// such sum. The planes are not normalised, so a distance has to be weighed by the normal's length.
struct Frustum {
  float p[6][4];
  explicit Frustum(const Mat4& vp) {
    auto row = [&](int i, int k) { return vp.m[k * 4 + i]; };
    for (int i = 0; i < 3; ++i)
      for (int sign = 0; sign < 2; ++sign)
        for (int k = 0; k < 4; ++k) p[i * 2 + sign][k] = row(3, k) + (sign ? -row(i, k) : row(i, k));
  }
  // False only when the sphere lies wholly behind one plane. `r` is multiplied by the normal's
  // length because the left side carries that factor too.
  bool Sphere(Vec3 c, float r) const {
    for (const auto& q : p) {
      float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
      if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r * len) return false;
    }
    return true;
  }
  // Tests the corner farthest along each plane's normal: if even that one is behind, the whole box
  // is. A box near a corner of the frustum can pass without being visible, which costs a draw but
  // loses nothing.
  bool Box(Vec3 mn, Vec3 mx) const {
    for (const auto& q : p) {
      Vec3 far{q[0] >= 0 ? mx.x : mn.x, q[1] >= 0 ? mx.y : mn.y, q[2] >= 0 ? mx.z : mn.z};
      if (q[0] * far.x + q[1] * far.y + q[2] * far.z + q[3] < 0) return false;
    }
    return true;
  }
};

// Static meshes are grouped by cells of this size, so that the camera's
// frustum skips the far parts of a level and each part gets the lamps near it.
constexpr float kCell = 6.0f;

// Describes the vertex layout to the bound vertex array. Locations 0 to 2 are position, normal and
// texture coordinates, which both vertex types must hold first as eight packed floats. Locations 3
// to 5 (colour, emission, layer) are arrays in batches only; for other meshes they stay disabled
// and the shader reads the constants set by glVertexAttrib before each draw.
void SetupAttributes(bool batched) {
  GLsizei stride = batched ? sizeof(BatchVertex) : sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  if (batched) {
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, color)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, emission)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(BatchVertex, layer)));
  }
}

// A vertex array with its vertex and index buffers, bound and left bound.
template <class V>
void UploadMesh(const std::vector<V>& vertices, const std::vector<uint32_t>& indices, bool batched, GLuint& vao,
                GLuint& vbo, GLuint& ibo) {
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(V)), vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &ibo);
  // The index buffer's binding is stored in the vertex array, so it must be bound while `vao` is.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  SetupAttributes(batched);
}

}  // namespace

// Deleting name 0 does nothing in GL and the names are zeroed afterwards, so an empty or already
// freed model may be passed.
void SceneRenderer::FreeModel(GpuModel& gm) {
  glDeleteVertexArrays(1, &gm.vao);
  glDeleteBuffers(1, &gm.vbo);
  glDeleteBuffers(1, &gm.ibo);
  if (gm.weights) glDeleteBuffers(1, &gm.weights);
  gm.vao = gm.vbo = gm.ibo = gm.weights = 0;
}

// Builds the programs, the primitive shapes and the facts about the driver that later choices rest
// on. A failed basic program stops it with `error` set; a failed skinned one only switches figures
// to the CPU path.
bool SceneRenderer::Init(std::string& error) {
  // The common variants up front, so that a broken driver fails here and
  // the first frames do not stall on compiles.
  for (int lights : {0, 1, 2, 3}) {
    SceneShaderKey k;
    k.lights = lights;
    // LightsFor sets sheen together with the camera's light, so these are the variants for that
    // light with none, one or two lamps beside it.
    k.sheen = lights > 0;
    if (!BuildSceneProgram(k, programs_[k.Index()], error)) return false;
  }
  depthProgram_ = BuildProgram(DepthVertexSource(false).c_str(), kDepthFragmentSource, error);
  if (!depthProgram_) return false;
  uDepthViewProj_ = glGetUniformLocation(depthProgram_, "uViewProj");
  uDepthModel_ = glGetUniformLocation(depthProgram_, "uModel");
  // Skinning on the GPU needs room for every bone's rows besides the other
  // vertex uniforms (two 4 x 4 and one 3 x 3 matrix); a context without it,
  // or whose compiler refuses the skinned shaders, skins on the CPU.
  GLint vectors = 0;
  if (epoxy_is_desktop_gl()) {
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &vectors);
    // Desktop GL counts single floats, ES counts vectors of four: 4096 components are 1024
    // vectors.
    vectors /= 4;
  } else {
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &vectors);
  }
  // Three vectors per bone; the matrices named above take 4 + 4 + 3 = 11 of the other 16.
  gpuSkinning_ = vectors >= 3 * kMaxSkinBones + 16;
  if (gpuSkinning_) {
    std::string skinError;
    depthSkinProgram_ = BuildProgram(DepthVertexSource(true).c_str(), kDepthFragmentSource, skinError);
    SceneShaderKey k;
    k.lights = 1;
    k.sheen = true;
    k.skinned = true;
    gpuSkinning_ = depthSkinProgram_ && BuildSceneProgram(k, programs_[k.Index()], skinError);
    if (depthSkinProgram_) {
      uDepthSkinViewProj_ = glGetUniformLocation(depthSkinProgram_, "uViewProj");
      uDepthSkinModel_ = glGetUniformLocation(depthSkinProgram_, "uModel");
      uDepthSkinBones_ = glGetUniformLocation(depthSkinProgram_, "uBones");
    }
  }
  upscaleProgram_ = BuildProgram(kUpscaleVertexSource, kUpscaleFragmentSource, error);
  if (!upscaleProgram_) return false;
  uUpTex_ = glGetUniformLocation(upscaleProgram_, "uTex");
  uUpInvScale_ = glGetUniformLocation(upscaleProgram_, "uInvScale");
  // A core context refuses to draw without a bound vertex array, even when the draw reads no
  // attributes.
  glGenVertexArrays(1, &emptyVao_);
  // Only a software rasteriser stops the CPU to read a picture it is still drawing (SetPipelined).
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = renderer ? renderer : "";
  softwareRaster_ = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
                    name.find("SwiftShader") != std::string::npos;
  // ES 3.0 and GL 4.3 have glInvalidateFramebuffer; an older desktop context does without.
  canInvalidate_ = !epoxy_is_desktop_gl() || epoxy_gl_version() >= 43 ||
                   epoxy_has_gl_extension("GL_ARB_invalidate_subdata");
  for (int i = 0; i < 5; ++i) {
    Mesh m = MakePrimitive(static_cast<eng::Primitive>(i));
    PrimitiveMesh& pm = primitives_[i];
    UploadMesh(m.vertices, m.indices, false, pm.vao, pm.vbo, pm.ibo);
    pm.count = static_cast<GLsizei>(m.indices.size());
    float r = 0;
    // The farthest vertex from the shape's own origin: the bounding sphere that `place` scales for
    // culling.
    for (const Vertex& v : m.vertices) r = std::max(r, Vec3{v.pos[0], v.pos[1], v.pos[2]}.Length());
    pm.radius = r;
  }
  glBindVertexArray(0);
  return true;
}

void SceneRenderer::FreeBatches() {
  for (Batch& b : batches_) {
    glDeleteVertexArrays(1, &b.vao);
    glDeleteBuffers(1, &b.vbo);
    glDeleteBuffers(1, &b.ibo);
  }
  batches_.clear();
}

// Frees the GL objects and resets the names, caches and failure marks, so that nothing refers to
// the old context if Init runs again.
void SceneRenderer::Release() {
  FreeBatches();
  for (auto* models : {&gpuModels_, &skinModels_}) {
    for (auto& [data, gm] : *models) FreeModel(gm);
    models->clear();
  }
  FreeSkins(true);
  layers_.Release();
  for (PrimitiveMesh& pm : primitives_) {
    if (!pm.vao) continue;
    glDeleteVertexArrays(1, &pm.vao);
    glDeleteBuffers(1, &pm.vbo);
    glDeleteBuffers(1, &pm.ibo);
    pm = {};
  }
  for (SceneProgram& p : programs_) {
    if (p.id) glDeleteProgram(p.id);
    p = {};
  }
  std::fill(std::begin(programFailed_), std::end(programFailed_), false);
  if (depthProgram_) glDeleteProgram(depthProgram_);
  if (depthSkinProgram_) glDeleteProgram(depthSkinProgram_);
  if (upscaleProgram_) glDeleteProgram(upscaleProgram_);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  depthProgram_ = depthSkinProgram_ = upscaleProgram_ = emptyVao_ = 0;
  gpuSkinning_ = false;
  FreeTarget();
  // An empty set with no scene makes the next DrawScene rebuild the batches.
  staticSet_.clear();
  staticScene_ = nullptr;
}

// Merges the static meshes into one vertex buffer per cell. Pose, scale, colour, emission and
// texture layer are baked into the vertices, and DrawScene compares only which renderers are in
// the set. A static mesh that is moved or recoloured therefore keeps its old look until the set
// itself changes.
void SceneRenderer::RebuildStatic(eng::Engine& engine, const std::vector<eng::MeshRenderer*>& statics) {
  FreeBatches();
  staticSet_.clear();
  Mesh shapes[5];
  for (int i = 0; i < 5; ++i) shapes[i] = MakePrimitive(static_cast<eng::Primitive>(i));
  // Every texture is a layer of one array, so the batches split by place only.
  struct Key {
    // Height is not part of the key: a cell is a column through all storeys.
    int cx, cz;
    bool operator<(const Key& o) const { return std::tie(cx, cz) < std::tie(o.cx, o.cz); }
  };
  std::map<Key, BatchMesh> groups;
  for (eng::MeshRenderer* mr : statics) {
    // Recorded before the checks below, even for a model that has no mesh. DrawScene compares the
    // sizes, so leaving one out would cause a rebuild on every frame.
    staticSet_.push_back({eng::Ref<eng::MeshRenderer>(mr), true});
    const eng::Transform& t = mr->transform();
    const Vec3 p = t.position(), scale = t.lossyScale();
    const eng::Quat q = t.rotation();
    auto cell = [&](Vec3 at) {
      // Rounds down instead of towards zero: x = -1 belongs to cell -1, while a plain cast would
      // put it in cell 0 together with x = 1.
      return Key{static_cast<int>(std::floor(at.x / kCell)), static_cast<int>(std::floor(at.z / kCell))};
    };
    if (!mr->model.empty()) {
      if (mr->mesh())
        AppendModelToBatch(groups[cell(p)], *mr->mesh(), p, q, scale, mr->color, mr->emission,
                           ModelLayers(engine, *mr->mesh()));
      continue;
    }
    const auto layer = static_cast<float>(layers_.Layer(engine, mr->texture));
    const bool tiled = mr->tiling > 0 && (mr->primitive == eng::Primitive::Box || mr->primitive == eng::Primitive::Plane ||
                                          mr->primitive == eng::Primitive::Cylinder);
    // Anything but a large plane goes whole into the cell of its position, whatever its size.
    if (mr->primitive != eng::Primitive::Plane || (std::fabs(scale.x) <= kCell && std::fabs(scale.z) <= kCell)) {
      // A copy, because TileUvs changes the coordinates and the next renderer needs the untouched
      // shape.
      Mesh shape = shapes[static_cast<int>(mr->primitive)];
      if (tiled) TileUvs(shape, mr->primitive, scale, mr->tiling);
      AppendToBatch(groups[cell(p)], shape, p, q, scale, mr->color, mr->emission, layer);
      continue;
    }
    // A large floor goes into the cells it covers, so that each part is lit
    // by the lamps near it only. The tiles keep the plane's texture mapping.
    const int nx = static_cast<int>(std::ceil(std::fabs(scale.x) / kCell));
    // A floor of 15 by 4 m gives nx = 3 and nz = 1, that is three tiles of 5 by 4 m.
    const int nz = static_cast<int>(std::ceil(std::fabs(scale.z) / kCell));
    for (int ix = 0; ix < nx; ++ix)
      for (int iz = 0; iz < nz; ++iz) {
        Mesh tile = shapes[static_cast<int>(eng::Primitive::Plane)];
        for (Vertex& v : tile.vertices) {
          v.uv[0] = (v.uv[0] + ix) / nx;
          v.uv[1] = (v.uv[1] + iz) / nz;
          // Shrinks the unit plane to its share and shifts it into place. With nx = 3 and ix = 2,
          // the corners at -0.5 and 0.5 move to 0.167 and 0.5, so neighbouring tiles meet at their
          // edges.
          v.pos[0] = (v.pos[0] + 0.5f + ix) / nx - 0.5f;
          v.pos[2] = (v.pos[2] + 0.5f + iz) / nz - 0.5f;
        }
        // Runs after the positions are cut, because it derives the coordinates from them and
        // replaces the ones set above.
        if (tiled) TileUvs(tile, mr->primitive, scale, mr->tiling);
        // The tile's middle in the world; it only selects the cell.
        Vec3 centre = p + q * Vec3::Scale({((ix + 0.5f) / nx - 0.5f), 0, ((iz + 0.5f) / nz - 0.5f)}, scale);
        // Tile vertices stay in the plane's unit frame: place them from the plane's origin.
        AppendToBatch(groups[cell(centre)], tile, p, q, scale, mr->color, mr->emission, layer);
      }
  }
  for (auto& [key, mesh] : groups) {
    Batch b;
    // Starts inside out, so that the first vertex sets both corners.
    b.min = {1e30f, 1e30f, 1e30f};
    b.max = {-1e30f, -1e30f, -1e30f};
    for (const BatchVertex& v : mesh.vertices) {
      b.min = {std::min(b.min.x, v.pos[0]), std::min(b.min.y, v.pos[1]), std::min(b.min.z, v.pos[2])};
      b.max = {std::max(b.max.x, v.pos[0]), std::max(b.max.y, v.pos[1]), std::max(b.max.z, v.pos[2])};
      // Layer 0 means no texture. One textured vertex is enough to give the whole batch the
      // textured variant.
      b.textured = b.textured || v.layer != 0;
    }
    UploadMesh(mesh.vertices, mesh.indices, true, b.vao, b.vbo, b.ibo);
    b.count = static_cast<GLsizei>(mesh.indices.size());
    batches_.push_back(b);
  }
  glBindVertexArray(0);
}

// Only the first `count` indices are compared; the rest carry no meaning.
bool SceneRenderer::LightSet::operator==(const LightSet& o) const {
  return count == o.count && sheen == o.sheen && cones == o.cones && std::equal(index, index + count, o.index);
}

// Returns the shader variant for a key, compiling it at first use. A variant that failed is
// remembered and gives null from then on, so that a bad shader is not compiled again for each
// draw. Callers must skip the draw on null.
const SceneProgram* SceneRenderer::Program(const SceneShaderKey& key) {
  const int i = key.Index();
  if (programs_[i].id) return &programs_[i];
  if (programFailed_[i]) return nullptr;
  std::string error;
  if (!BuildSceneProgram(key, programs_[i], error)) {
    programFailed_[i] = true;
    return nullptr;
  }
  return &programs_[i];
}

bool SceneRenderer::EnsureTarget(int w, int h) {
  // The framebuffer is tested as well as the size: after a failure the size below is recorded too,
  // but the names are 0, so the next call tries again.
  if (targets_[0].fbo && targetW_ == w && targetH_ == h) return true;
  FreeTarget();
  bool ok = true;
  for (Target& t : targets_) {
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  // One incomplete target gives up all of them, and Render then draws at full size.
  if (!ok) FreeTarget();
  targetW_ = w;
  targetH_ = h;
  return ok;
}

void SceneRenderer::FreeTarget() {
  for (Target& t : targets_) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = {};
  }
  targetW_ = targetH_ = 0;
  // The pictures went with the textures, so no index may point at them any more.
  shown_ = drawn_ = -1;
}

// Takes effect only on the software renderers that Init recognises, so it has to be called after
// Init. Forgetting the drawn picture makes the next scaled frame show its own.
void SceneRenderer::SetPipelined(bool on) {
  pipelined_ = on && softwareRaster_;
  drawn_ = -1;
}

// Draws the scene into one target and puts back the framebuffer that was bound on entry.
void SceneRenderer::DrawScaled(eng::Engine& engine, eng::Scene& scene, const eng::Camera& cam,
                               const eng::DisplaySettings& display, int index, int sw, int sh, FrameStats& stats) {
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  glBindFramebuffer(GL_FRAMEBUFFER, targets_[index].fbo);
  DrawScene(engine, scene, cam, display, sw, sh, stats);
  stats.renderScale = display.renderScale;
  // A depth buffer drawn at another size means nothing on the screen: drop it.
  const GLenum depth = GL_DEPTH_ATTACHMENT;
  if (canInvalidate_) glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

// Picks the lights for a draw from its world bounds. The result holds indices into lights_, so it
// is valid only until that list is filled again in the next frame.
SceneRenderer::LightSet SceneRenderer::LightsFor(Vec3 mn, Vec3 mx) const {
  // The camera's light (sorted first) when it reaches, then the four others
  // that light the bounds most: a lamp's weight fades as its falloff does.
  LightSet set;
  constexpr int kOthers = kMaxDrawLights - 1;
  float best[kOthers];
  uint8_t bestIndex[kOthers];
  int others = 0;
  for (size_t i = 0; i < lights_.size(); ++i) {
    const LightPick& l = lights_[i];
    float strength = l.weight;
    if (!l.directional) {
      // The gap between lamp and box along one axis, 0 when the lamp is within it: for a box from
      // 2 to 5, a lamp at 1 gives 1, at 3 gives 0 and at 7 gives 2.
      float dx = std::max({mn.x - l.position.x, 0.0f, l.position.x - mx.x});
      float dy = std::max({mn.y - l.position.y, 0.0f, l.position.y - mx.y});
      float dz = std::max({mn.z - l.position.z, 0.0f, l.position.z - mx.z});
      float x2 = (dx * dx + dy * dy + dz * dz) / (l.range * l.range);
      if (x2 >= 1) continue;
      // Fades to exactly 0 at the range, so a lamp does not pop when it drops out. At half the
      // range x2 is 0.25 and the factor is 0.5625 / 3 = 0.1875.
      strength *= (1 - x2) * (1 - x2) / (1 + 8 * x2);
    }
    if (l.onCamera) {
      // lights_ is sorted with camera lights first, so the first one that reaches takes slot 0.
      // Further camera lights are passed over.
      if (set.count == 0) {
        set.index[set.count++] = static_cast<uint8_t>(i);
        set.sheen = true;
      }
      continue;
    }
    // Keep the strongest `kOthers`, weakest last.
    int at = others < kOthers ? others++ : kOthers;
    // With the list full, a lamp must beat the weakest one kept; on a tie the earlier lamp stays.
    if (at == kOthers && !(strength > best[kOthers - 1])) continue;
    if (at == kOthers) at = kOthers - 1;
    // Moves weaker entries down until the new lamp's place is free. When the list was full, the
    // weakest is overwritten.
    while (at > 0 && best[at - 1] < strength) {
      best[at] = best[at - 1];
      bestIndex[at] = bestIndex[at - 1];
      --at;
    }
    best[at] = strength;
    bestIndex[at] = static_cast<uint8_t>(i);
  }
  // In lights_'s order, so that neighbouring draws with the same lights share one upload.
  for (int k = 1; k < others; ++k)
    for (int j = k; j > 0 && bestIndex[j - 1] > bestIndex[j]; --j) std::swap(bestIndex[j - 1], bestIndex[j]);
  for (int k = 0; k < others; ++k) {
    // Only the lamps beside the camera's light count here; a spotlight on the camera does not set
    // `cones`.
    set.cones = set.cones || lights_[bestIndex[k]].spot;
    set.index[set.count++] = bestIndex[k];
  }
  return set;
}

// Draws the frame for the given size, directly or scaled by the display settings. Without a scene,
// a camera or a real size it clears to black and forgets the last picture.
void SceneRenderer::Render(eng::Engine& engine, int width, int height, FrameStats& stats) {
  eng::Scene* scene = engine.scene();
  eng::Camera* cam = scene ? eng::Camera::Main(*scene) : nullptr;
  const eng::DisplaySettings display = eng::DisplaySettings::FromPrefs(engine.prefs());
  if (!scene) staticScene_ = nullptr;
  if (scene != drawnScene_) drawn_ = -1;  // a picture of another scene is never shown
  drawnScene_ = scene;
  if (!scene || !cam || width <= 0 || height <= 0) {
    drawn_ = -1;
    glViewport(0, 0, std::max(width, 0), std::max(height, 0));
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  stats.renderScale = 100;
  // Rounded to the nearest pixel and never 0: 75 % of 1366 is 1024.5 and gives 1025.
  const int sw = std::max(1, (width * display.renderScale + 50) / 100);
  const int sh = std::max(1, (height * display.renderScale + 50) / 100);
  GLint screenFbo = 0;
  // Read before EnsureTarget, which leaves one of its own framebuffers bound when it creates them.
  if (display.renderScale < 100) glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screenFbo);
  if (display.renderScale >= 100 || !EnsureTarget(sw, sh)) {
    // A frame drawn at full size leaves no picture in the targets for a later frame to show.
    drawn_ = -1;
    DrawScene(engine, *scene, *cam, display, width, height, stats);
    return;
  }
  // Into a target that neither the last frame's picture nor its enlargement holds.
  int into = 0;
  while (into == drawn_ || into == shown_) ++into;
  // With pipelining on, successive frames draw into targets 0, 1, 2, 0 and show 0, 0, 1, 2.
  // Without it each frame shows what it has just drawn.
  DrawScaled(engine, *scene, *cam, display, into, sw, sh, stats);
  // The last frame's picture when pipelined (EnsureTarget kept it: the same size).
  shown_ = pipelined_ && drawn_ >= 0 ? drawn_ : into;
  // Updated only now, since the choice of shown_ above needs the previous value.
  drawn_ = into;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFbo));
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // The enlargement covers every pixel and the interface tests no depth:
  // the screen's depth is only dropped (a tiled GPU then neither loads nor
  // stores it), not cleared.
  if (canInvalidate_) {
    // GL names the depth of the window's own framebuffer differently from an attachment of a
    // created one.
    const GLenum screenDepth = screenFbo == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
    glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &screenDepth);
  }
  glUseProgram(upscaleProgram_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, targets_[shown_].color);
  glUniform1i(uUpTex_, 0);
  // Uses the rounded sizes, not the percentage, so that the picture's edge meets the screen's:
  // 1025 / 1366 and not 0.75.
  glUniform2f(uUpInvScale_, static_cast<float>(sw) / static_cast<float>(width),
              static_cast<float>(sh) / static_cast<float>(height));
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  glBindVertexArray(0);
}

// Draws the scene into the bound framebuffer at the given size. The order matters: the lights must
// be sorted and cut before a draw picks from them, the static batches must be current before they
// are culled, and the depth pass must cover the same draws as the shading pass.
void SceneRenderer::DrawScene(eng::Engine& engine, eng::Scene& scene, const eng::Camera& cam,
                              const eng::DisplaySettings& display, int width, int height, FrameStats& stats) {
  const auto prepStart = std::chrono::steady_clock::now();

  // ---- what the scene holds ----
  statics_.clear();
  // The lists are members, cleared and refilled each frame so that their memory is reused.
  dynamics_.clear();
  figures_.clear();
  lights_.clear();
  const eng::Transform& ct = cam.transform();
  const Vec3 camPos = ct.position();
  for (eng::Component* c : scene.components()) {
    // Inactive components are left out of the lists, so switching a static mesh on or off changes
    // the set and rebuilds the batches.
    if (!c || !c->isActiveAndEnabled()) continue;
    if (auto* mr = dynamic_cast<eng::MeshRenderer*>(c)) {
      (mr->isStatic ? statics_ : dynamics_).push_back(mr);
    } else if (auto* sk = dynamic_cast<eng::SkinnedMeshRenderer*>(c)) {
      figures_.push_back(sk);
    } else if (auto* l = dynamic_cast<eng::Light*>(c)) {
      if (!(l->intensity > 0)) continue;
      LightPick p{};
      Vec3 pos = l->transform().position(), dir = l->transform().forward();
      p.directional = l->type == eng::LightType::Directional;
      p.spot = l->type == eng::LightType::Spot;
      // The flashlight rides on the camera: it always gets a slot.
      for (const eng::GameObject* o = &l->gameObject(); o; o = o->parent())
        if (o == &cam.gameObject()) p.onCamera = true;
      // The sort key: camera lights, then directional ones, then lamps by how far the camera is
      // from the edge of their reach. A lamp 10 m away with range 8 scores 2 and comes after one
      // 12 m away with range 11, which scores 1. Inside the reach the score is negative.
      p.score = p.onCamera ? -3e9f : p.directional ? -2e9f : Vec3::Distance(pos, camPos) - l->range;
      p.position = pos;
      // Kept above 0 because the falloff divides by its square.
      p.range = std::max(l->range, 1e-3f);
      const float k = l->intensity;
      const eng::Color lc = l->color;
      // Brightness from the squared colour, as the shading uses it below, with green counted most.
      // LightsFor ranks by this.
      p.weight = (0.3f * lc.r * lc.r + 0.6f * lc.g * lc.g + 0.1f * lc.b * lc.b) * k;
      // A directional light shines from very far along its reverse direction, with no falloff.
      Vec3 at = p.directional ? camPos - dir * 1e6f : pos;
      float cone = 0, bias = 1;  // no cone: the factor is 1 everywhere
      if (l->type == eng::LightType::Spot) {
        // A soft edge over the outer 30 % of the cone.
        const float cosOuter = std::cos(eng::Clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * eng::kDeg2Rad);
        const float cosInner = cosOuter + (1 - cosOuter) * 0.3f;
        // For a direction at angle a from the axis, bias - cone * cos(a) runs from 0 at the outer
        // edge to 1 at the inner one. A 60 degree spot has cosOuter 0.866 and cosInner 0.906,
        // which gives a cone of about -24.9 and a bias of about -21.5.
        cone = -1 / (cosInner - cosOuter);
        bias = -cosOuter / (cosInner - cosOuter);
      }
      const float pos4[4] = {at.x, at.y, at.z, bias};
      // The fourth values are spare room put to use: the cone's bias with the position, the
      // inverse squared range with the colour, the cone's slope with the direction. An inverse
      // range of 0 means no falloff.
      const float col4[4] = {lc.r * lc.r * k, lc.g * lc.g * k, lc.b * lc.b * k,
                             p.directional ? 0.0f : 1 / (p.range * p.range)};
      const float dir4[4] = {dir.x, dir.y, dir.z, cone};
      std::copy(pos4, pos4 + 4, p.pos);
      std::copy(col4, col4 + 4, p.color);
      std::copy(dir4, dir4 + 4, p.dir);
      lights_.push_back(p);
    }
  }
  // Must come before the first LightsFor call: sorting afterwards would leave the stored indices
  // pointing at other lights.
  std::sort(lights_.begin(), lights_.end(), [](const LightPick& a, const LightPick& b) { return a.score < b.score; });
  // Drops the lights least likely to matter. LightSet keeps indices as uint8_t, so kMaxLights must
  // not exceed 256.
  if (lights_.size() > kMaxLights) lights_.resize(kMaxLights);

  // ---- static batches, rebuilt when the set changes ----
  bool same = staticScene_ == &scene && staticSet_.size() == statics_.size();
  // Compares the renderers one by one in scene order; a different order alone also counts as a
  // change.
  for (size_t i = 0; same && i < statics_.size(); ++i) same = staticSet_[i].renderer.get() == statics_[i];
  if (!same) {
    RebuildStatic(engine, statics_);
    staticScene_ = &scene;
  }

  // ---- frame constants ----
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  float nearZ = std::max(cam.nearClipPlane, 0.001f);
  // Kept beyond the near plane, since the projection divides by their difference.
  float farZ = std::max(cam.farClipPlane, nearZ + 0.01f);
  Mat4 proj = Mat4::Perspective(eng::Clamp(cam.fieldOfView, 1.0f, 179.0f), aspect, nearZ, farZ);
  eng::Quat inv = ct.rotation().Inverse();
  Mat4 view;
  // The view is the inverse of the camera's pose: the inverse rotation here, then the camera's
  // position, negated and rotated the same way, as the translation.
  Model({0, 0, 0}, inv, Vec3::One(), view.m);
  Vec3 t = inv * (-camPos);
  view.m[12] = t.x;
  view.m[13] = t.y;
  view.m[14] = t.z;
  Mat4 viewProj = proj * view;
  Frustum frustum(viewProj);

  // Used when the scene has no lighting settings: a dim ambient light and no fog.
  eng::Color ambient{0.05f, 0.05f, 0.06f, 1}, fogColor{0, 0, 0, 1};
  float fogDensity = 0;
  if (auto* lighting = scene.GetSystem<eng::SceneLighting>()) {
    ambient = lighting->ambient;
    fogColor = lighting->fogColor;
    fogDensity = lighting->fogEnabled ? std::max(lighting->fogDensity, 0.0f) : 0.0f;
  }
  stats.lights = static_cast<int>(lights_.size());

  // Nearest first, so that the depth test rejects hidden pixels early.
  order_.clear();
  for (size_t i = 0; i < batches_.size(); ++i) {
    Batch& b = batches_[i];
    if (!frustum.Box(b.min, b.max)) {
      ++stats.culled;
      continue;
    }
    Vec3 c = (b.min + b.max) * 0.5f;
    order_.push_back({Vec3::Distance(c, camPos), i});
    // Only batches that passed the cull get fresh lights; the others keep stale ones, which is
    // harmless because only order_ is drawn.
    b.lights = LightsFor(b.min, b.max);
  }
  std::sort(order_.begin(), order_.end());

  // Moving meshes one by one, grouped by model and shape to spare state changes.
  std::sort(dynamics_.begin(), dynamics_.end(), [](const eng::MeshRenderer* a, const eng::MeshRenderer* b) {
    // Plain shapes have no mesh, so they come together under a null pointer and are then grouped
    // by shape.
    return std::make_tuple(a->mesh().get(), a->primitive) < std::make_tuple(b->mesh().get(), b->primitive);
  });
  items_.clear();
  // A draw by the object's pose, unless the frustum misses the sphere of `radius` (unscaled) around it.
  auto place = [&](const eng::Transform& tr, float radius, const GpuModel* gm) -> DrawItem* {
    const Vec3 p = tr.position(), s = tr.lossyScale();
    // The largest scale in absolute value, so that the sphere still encloses an unevenly stretched
    // or mirrored mesh.
    const float r = radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    if (!frustum.Sphere(p, r)) {
      ++stats.culled;
      return nullptr;
    }
    // The caller fills in the rest through the returned pointer before it calls `place` again,
    // which may move the items.
    DrawItem& it = items_.emplace_back();
    const eng::Quat q = tr.rotation();
    Model(p, q, s, it.model);
    NormalMatrix(q, s, it.normal);
    // One or three negative scales mirror the mesh; two amount to a rotation and cancel out.
    it.mirrored = s.x * s.y * s.z < 0;  // a mirroring scale turns the winding inside out
    it.gpuModel = gm;
    it.layer = 0;
    it.textured = gm && gm->textured;
    it.lights = LightsFor(p - Vec3{r, r, r}, p + Vec3{r, r, r});
    it.bones = nullptr;
    it.boneCount = 0;
    return &it;
  };
  for (eng::MeshRenderer* mr : dynamics_) {
    const GpuModel* gm = nullptr;
    if (!mr->model.empty()) {
      if (!mr->mesh()) continue;  // a model that failed to load draws nothing
      gm = &Upload(engine, mr->mesh());
    }
    DrawItem* it = place(mr->transform(), gm ? gm->radius : primitives_[static_cast<int>(mr->primitive)].radius, gm);
    if (!it) continue;
    it->renderer = mr;
    it->color = mr->color;
    it->emission = mr->emission;
    if (!gm) {
      it->layer = static_cast<float>(layers_.Layer(engine, mr->texture));
      it->textured = it->layer != 0;
    }
  }

  // Skinned figures: their vertices are in the figure's space, so they draw by its pose.
  for (auto& [key, skin] : skins_) skin.seen = false;
  std::chrono::steady_clock::duration skinTime{};
  for (eng::SkinnedMeshRenderer* sk : figures_) {
    const auto t0 = std::chrono::steady_clock::now();
    GpuSkin* skin = PoseFigure(engine, *sk);
    // Posing comes before culling because the radius depends on the pose: an outstretched arm may
    // be in view when the body is not.
    DrawItem* it = skin ? place(sk->transform(), skin->radius, skin->model) : nullptr;
    if (it) {
      // The costly vertex work on the CPU is done only for figures that passed the cull.
      if (skin->cpu) {
        SkinFigure(*skin);
      } else if (skin->model->weights) {
        // Each bone's map as the rows the vertex shader blends.
        skin->rows.resize(skin->bones.size() * 12);
        float* row = skin->rows.data();
        for (const eng::Affine& b : skin->bones) {
          // The axes are the columns of the map, so each row takes one component of all three axes
          // and then of the origin.
          const float r[12] = {b.axis[0].x, b.axis[1].x, b.axis[2].x, b.origin.x, b.axis[0].y, b.axis[1].y,
                               b.axis[2].y, b.origin.y, b.axis[0].z, b.axis[1].z, b.axis[2].z, b.origin.z};
          row = std::copy(r, r + 12, row);
        }
        // Points into the skin's own storage, which must stay unchanged until both passes have
        // drawn. A non-null pointer is also what marks the item as skinned.
        it->bones = skin->rows.data();
        it->boneCount = static_cast<int>(skin->bones.size());
      }
      // A figure has a gpuModel, so drawItem never looks at the renderer.
      it->renderer = nullptr;
      it->color = sk->color;
      it->emission = sk->emission;
      ++stats.figures;
    }
    skinTime += std::chrono::steady_clock::now() - t0;
  }
  // Frees the figures that were not posed this frame. One that was merely culled has been marked
  // as seen and keeps its buffers.
  FreeSkins(false);

  stats.prepareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - prepStart).count();

  // The camera's background goes through the same brightness as the scene.
  const eng::Color bg = cam.backgroundColor;
  using D = eng::DisplaySettings;
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(display.Display(D::Linear(bg.r)), display.Display(D::Linear(bg.g)), display.Display(D::Linear(bg.b)), 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  // Equality has to pass, since the second pass draws the same surfaces at the depths the first
  // one stored; GL_LESS would reject them.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Outward triangles face away from a +Z-forward viewer in counter-clockwise order.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  layers_.Bind();

  // Two passes: depth only, then shading with the depth already settled, so
  // every pixel runs the lighting once however the meshes overlap.
  const Mat4 identity;
  const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int boundShape = -1;
  glUseProgram(depthProgram_);
  glUniformMatrix4fv(uDepthViewProj_, 1, GL_FALSE, viewProj.m);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // Batch vertices are already in world space.
  glUniformMatrix4fv(uDepthModel_, 1, GL_FALSE, identity.m);
  for (const auto& [dist, index] : order_) {
    const Batch& b = batches_[index];
    glBindVertexArray(b.vao);
    glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
  }
  // A figure's bone rows, counted with its posing.
  auto uploadBones = [&](GLint location, const DrawItem& it) {
    const auto t0 = std::chrono::steady_clock::now();
    // Three vectors of four floats per bone, matching the twelve floats packed above.
    glUniform4fv(location, 3 * it.boneCount, it.bones);
    skinTime += std::chrono::steady_clock::now() - t0;
  };
  // A moving draw's geometry, in either pass (its uniforms already set).
  auto drawItem = [&](const DrawItem& it, bool depthOnly) {
    // Switches the winding for this draw only; otherwise the culling would remove the outside of a
    // mirrored mesh.
    if (it.mirrored) glFrontFace(GL_CCW);
    if (it.gpuModel) {
      DrawModel(*it.gpuModel, it.color, depthOnly, stats);
      // DrawModel binds its own vertex array, so the next plain shape has to bind again.
      boundShape = -1;
    } else {
      const int shape = static_cast<int>(it.renderer->primitive);
      if (shape != boundShape) glBindVertexArray(primitives_[boundShape = shape].vao);
      glDrawElements(GL_TRIANGLES, primitives_[shape].count, GL_UNSIGNED_INT, nullptr);
      ++stats.drawCalls;
      if (!depthOnly) ++stats.dynamicMeshes;
    }
    if (it.mirrored) glFrontFace(GL_CW);
  };
  bool depthSkinned = false, depthSkinPrepared = false;
  for (const DrawItem& it : items_) {
    const bool skinned = it.bones != nullptr;
    // Changes program only where skinned and plain items meet. A program keeps its uniforms, so
    // the view matrix is sent to the skinned one just once.
    if (skinned != depthSkinned) {
      depthSkinned = skinned;
      glUseProgram(skinned ? depthSkinProgram_ : depthProgram_);
      if (skinned && !depthSkinPrepared) {
        depthSkinPrepared = true;
        glUniformMatrix4fv(uDepthSkinViewProj_, 1, GL_FALSE, viewProj.m);
      }
    }
    glUniformMatrix4fv(skinned ? uDepthSkinModel_ : uDepthModel_, 1, GL_FALSE, it.model);
    if (skinned) uploadBones(uDepthSkinBones_, it);
    drawItem(it, true);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The depth is final now: the shading pass tests against it and writes colour only.
  glDepthMask(GL_FALSE);

  // ---- shading: each draw takes the variant for its lights and material ----
  const bool gammaCurve = std::fabs(display.gamma - eng::DisplaySettings::kDefaultGamma) > 1e-3f;
  // What the GL currently holds, so that draws with the same variant and lights skip the uploads.
  const SceneProgram* current = nullptr;
  LightSet uploaded;
  bool uploadedValid = false;
  // One bit per variant, set once its frame constants are sent: key 37 is bit 5 of word 1.
  uint32_t prepared[(SceneShaderKey::kCount + 31) / 32] = {};
  auto use = [&](const LightSet& lights, bool textured, bool skinned) -> const SceneProgram* {
    SceneShaderKey key;
    key.skinned = skinned;
    key.lights = lights.count;
    key.sheen = lights.sheen;
    key.cones = lights.cones;
    key.textured = textured;
    key.gammaCurve = gammaCurve;
    const SceneProgram* p = Program(key);
    if (!p) return nullptr;
    if (p != current) {
      current = p;
      // Uniforms belong to a program, so after a switch the light arrays of this one may be from
      // an earlier draw.
      uploadedValid = false;
      glUseProgram(p->id);
      const int k = key.Index();
      if (!(prepared[k / 32] & (1u << (k % 32)))) {
        prepared[k / 32] |= 1u << (k % 32);
        glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, viewProj.m);
        glUniform3f(p->camPos, camPos.x, camPos.y, camPos.z);
        // Colours are squared to bring them close to linear light, the same way as the lamps'
        // colours.
        glUniform3f(p->ambient, ambient.r * ambient.r, ambient.g * ambient.g, ambient.b * ambient.b);
        glUniform4f(p->fog, fogColor.r * fogColor.r, fogColor.g * fogColor.g, fogColor.b * fogColor.b, fogDensity);
        glUniform2f(p->tone, display.exposure, 0.5f / display.gamma);
        glUniform1i(p->tex, 0);
      }
    }
    if (!uploadedValid || !(lights == uploaded)) {
      uploaded = lights;
      uploadedValid = true;
      float pos[kMaxDrawLights * 4], col[kMaxDrawLights * 4], dir[kMaxDrawLights * 4];
      for (int i = 0; i < lights.count; ++i) {
        const LightPick& l = lights_[lights.index[i]];
        std::copy(l.pos, l.pos + 4, pos + i * 4);
        std::copy(l.color, l.color + 4, col + i * 4);
        std::copy(l.dir, l.dir + 4, dir + i * 4);
      }
      if (lights.count > 0) {
        glUniform4fv(p->lightPos, lights.count, pos);
        glUniform4fv(p->lightColor, lights.count, col);
        glUniform4fv(p->lightDir, lights.count, dir);
      }
    }
    // Summed over the draws: a lamp that lights three draws counts three times.
    stats.shadedLights += lights.count;
    return p;
  };
  for (const auto& [dist, index] : order_) {
    const Batch& b = batches_[index];
    const SceneProgram* p = use(b.lights, b.textured, false);
    if (!p) continue;
    glUniformMatrix4fv(p->model, 1, GL_FALSE, identity.m);
    glUniformMatrix3fv(p->normalMat, 1, GL_FALSE, identity3);
    glBindVertexArray(b.vao);
    glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    ++stats.staticBatches;
  }
  // The batches have bound their own vertex arrays since the depth pass last noted a shape.
  boundShape = -1;
  for (const DrawItem& it : items_) {
    const SceneProgram* p = use(it.lights, it.textured, it.bones != nullptr);
    if (!p) continue;
    glUniformMatrix4fv(p->model, 1, GL_FALSE, it.model);
    if (it.bones) uploadBones(p->bones, it);
    glUniformMatrix3fv(p->normalMat, 1, GL_FALSE, it.normal);
    // Constants for the attributes that non-batched meshes have no arrays for. A model replaces
    // the colour and the layer for each part in DrawModel; the emission set here holds for all its
    // parts.
    glVertexAttrib4f(3, it.color.r, it.color.g, it.color.b, it.color.a);
    glVertexAttrib3f(4, it.emission.r, it.emission.g, it.emission.b);
    glVertexAttrib1f(5, it.layer);
    drawItem(it, false);
  }
  // Depth clears obey the mask too, so leaving it off would make a later clear keep the old depth.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  // Covers posing, CPU skinning and the bone uploads of both passes. The part before the first
  // draw is also contained in prepareSeconds.
  stats.skinSeconds += std::chrono::duration<double>(skinTime).count();
}

// Returns the model's GPU copy, uploading it at first use. Copies with and without bone weights
// live in separate maps. The key is the bare address, which stays unambiguous because the entry's
// `data` shares ownership of the model.
const SceneRenderer::GpuModel& SceneRenderer::Upload(eng::Engine& engine, const std::shared_ptr<const eng::ModelData>& model,
                                                      bool skinned) {
  auto& models = skinned ? skinModels_ : gpuModels_;
  auto it = models.find(model.get());
  if (it != models.end()) return it->second;
  GpuModel& gm = models[model.get()];
  UploadModel(engine, model, skinned, gm);
  return gm;
}

// Fills `gm` with the buffers, part ranges and texture layers of a model, and with a weight buffer
// on request. PoseFigure also calls it directly, for a figure that needs vertices of its own.
void SceneRenderer::UploadModel(eng::Engine& engine, const std::shared_ptr<const eng::ModelData>& model, bool weights,
                                GpuModel& gm) {
  gm.data = model;
  Mesh mesh = ModelMesh(*model, gm.parts);
  UploadMesh(mesh.vertices, mesh.indices, false, gm.vao, gm.vbo, gm.ibo);
  if (weights) {
    // Every vertex of a skinned model has its weights (the model file's rule), in the parts' order.
    std::vector<eng::SkinWeights> w;
    w.reserve(mesh.vertices.size());
    for (const eng::ModelPart& part : model->parts) w.insert(w.end(), part.weights.begin(), part.weights.end());
    // Makes the count match the vertices, so that a draw cannot read past the end of the weight
    // buffer.
    w.resize(mesh.vertices.size());
    glGenBuffers(1, &gm.weights);
    glBindBuffer(GL_ARRAY_BUFFER, gm.weights);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(w.size() * sizeof(eng::SkinWeights)), w.data(),
                 GL_STATIC_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(eng::SkinWeights));
    // UploadMesh left the vertex array bound, so these attributes are recorded in it.
    glEnableVertexAttribArray(kBonesAttribute);
    // The integer form hands the bone numbers to the shader as they are; the plain call would
    // convert them to floats.
    glVertexAttribIPointer(kBonesAttribute, 4, GL_UNSIGNED_BYTE, stride,
                           reinterpret_cast<void*>(offsetof(eng::SkinWeights, bone)));
    glEnableVertexAttribArray(kWeightsAttribute);
    glVertexAttribPointer(kWeightsAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(eng::SkinWeights, weight)));
  }
  // Unbound so that later buffer work does not alter this vertex array.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  gm.radius = model->radius;
  gm.layers = ModelLayers(engine, *model);
  gm.textured = std::any_of(gm.layers.begin(), gm.layers.end(), [](float l) { return l != 0; });
}

// One layer per material, in the order of the materials, so that a part's material number indexes
// the result.
std::vector<float> SceneRenderer::ModelLayers(eng::Engine& engine, const eng::ModelData& model) {
  std::vector<float> layers;
  for (const eng::ModelMaterial& m : model.materials) layers.push_back(static_cast<float>(layers_.Layer(engine, m.texture)));
  return layers;
}

// Draws a model part by part from one vertex array. The depth pass skips colours and layers, and
// only the shading pass counts the mesh, so it is counted once a frame.
void SceneRenderer::DrawModel(const GpuModel& gm, eng::Color tint, bool depthOnly, FrameStats& stats) {
  glBindVertexArray(gm.vao);
  for (const PartRange& r : gm.parts) {
    if (!depthOnly) {
      const eng::Color& m = gm.data->materials[r.material].color;
      glVertexAttrib4f(3, m.r * tint.r, m.g * tint.g, m.b * tint.b, m.a * tint.a);
      glVertexAttrib1f(5, gm.layers[r.material]);
    }
    // GL wants a byte offset into the bound index buffer: a part starting at index 300 begins at
    // byte 1200.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(r.first) * sizeof(uint32_t)));
    ++stats.drawCalls;
  }
  if (!depthOnly) ++stats.dynamicMeshes;
}

// Finds or creates a figure's skin, takes its current bones and updates its radius; null when
// there is no mesh. Skinless models and models skinned on the GPU share uploaded buffers, while a
// CPU-skinned figure gets its own, because its vertices are rewritten.
SceneRenderer::GpuSkin* SceneRenderer::PoseFigure(eng::Engine& engine, eng::SkinnedMeshRenderer& figure) {
  const std::shared_ptr<const eng::ModelData>& data = figure.mesh();
  if (!data) return nullptr;
  // A model without a skin draws as modelled, from the shared buffers.
  const bool skinless = data->bones.empty();
  const bool cpu = !skinless && !(gpuSkinning() && data->bones.size() <= static_cast<size_t>(kMaxSkinBones));
  auto found = skins_.find(&figure);
  if (found != skins_.end() &&
      (found->second.owner.get() != &figure || found->second.data != data || found->second.cpu != cpu)) {
    // Another figure at a freed one's address, or the other path: start afresh.
    FreeModel(found->second.own);
    skins_.erase(found);
    found = skins_.end();
  }
  if (found == skins_.end()) {
    GpuSkin& fresh = skins_[&figure];
    fresh.owner.Reset(&figure);
    fresh.data = data;
    fresh.cpu = cpu;
    // Depends on the model alone, so it is computed once and combined with the pose each frame
    // below.
    fresh.reach = eng::BoneReach(*data);
    if (skinless) {
      fresh.model = &Upload(engine, data);
    } else if (!cpu) {
      fresh.model = &Upload(engine, data, true);
    } else {
      UploadModel(engine, data, false, fresh.own);
      // Points into the entry itself, so the entry must not be copied or moved to another address.
      fresh.model = &fresh.own;
    }
    found = skins_.find(&figure);
  }
  GpuSkin& skin = found->second;
  skin.seen = true;
  figure.CurrentBones(skin.bones);
  skin.radius = eng::SkinnedRadius(*data, skin.reach, skin.bones);
  return &skin;
}

// Computes the posed vertices and replaces the figure's vertex buffer. The parts follow the order
// ModelMesh used, so the index buffer uploaded earlier still fits.
void SceneRenderer::SkinFigure(GpuSkin& skin) {
  skin.vertices.clear();
  for (const eng::ModelPart& part : skin.data->parts) {
    eng::SkinVertices(part, skin.bones, skin.skinned);
    for (const eng::ModelVertex& v : skin.skinned)
      skin.vertices.push_back({{v.pos[0], v.pos[1], v.pos[2]}, {v.normal[0], v.normal[1], v.normal[2]}, {v.uv[0], v.uv[1]}});
  }
  glBindBuffer(GL_ARRAY_BUFFER, skin.own.vbo);
  // Giving the buffer new storage lets the driver finish draws that still read the old one. The
  // buffer's name stays the same, so the vertex array needs no change.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.vertices.size() * sizeof(Vertex)), skin.vertices.data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Removes every skin when `all` is set, otherwise those whose `seen` mark was not renewed this
// frame.
void SceneRenderer::FreeSkins(bool all) {
  for (auto it = skins_.begin(); it != skins_.end();) {
    if (!all && it->second.seen) {
      ++it;
      continue;
    }
    FreeModel(it->second.own);  // a shared model stays
    // erase returns the next entry; advancing the erased iterator would be invalid.
    it = skins_.erase(it);
  }
}

}  // namespace render
