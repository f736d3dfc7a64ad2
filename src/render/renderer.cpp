#include "render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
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

// The view matrix of a pose (no scale): world to the pose's own axes.
Mat4 ViewOf(Vec3 position, const eng::Quat& rotation) {
  const eng::Quat inv = rotation.Inverse();
  Mat4 view;
  Model({0, 0, 0}, inv, Vec3::One(), view.m);
  const Vec3 t = inv * (-position);
  view.m[12] = t.x;
  view.m[13] = t.y;
  view.m[14] = t.z;
  return view;
}

// Shadow maps: a spot's square map, a point lamp's cube faces. A lamp's map
// is drawn again only when something moves in its range; the flashlight's every frame.
constexpr int kSpotMapSize = 256, kCubeMapSize = 256;
// Maps kept for lamps, so that walking between rooms does not redraw every lamp's.
constexpr size_t kKeptMaps = 8;
// The depth offset of the casters in a map (slope-scaled, and in depth steps),
// and how far a looked-up point moves off its surface (in texels at its distance).
constexpr float kOffsetSlope = 1.5f, kOffsetUnits = 2.0f, kNormalOffsetTexels = 1.5f;
// The first texture unit of the frame's shadow maps (0 holds the scene's textures).
constexpr int kShadowUnit = 1;

// A cube face's projection around a point lamp at `at`, in GL's layout of
// cube faces (+X, -X, +Y, -Y, +Z, -Z): the face's s and t are x and y of the
// clip space and its major axis the depth, from `nearZ` to `farZ`.
Mat4 CubeFace(int face, Vec3 at, float nearZ, float farZ) {
  static const Vec3 kAxes[6][3] = {
      {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
      {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  const float a = (farZ + nearZ) / (farZ - nearZ), b = -2 * farZ * nearZ / (farZ - nearZ);
  Mat4 m;
  auto row = [&](int r, Vec3 c, float k) {
    m.m[r] = c.x;
    m.m[4 + r] = c.y;
    m.m[8 + r] = c.z;
    m.m[12 + r] = k;
  };
  const Vec3* axes = kAxes[face];
  row(0, axes[0], -Vec3::Dot(axes[0], at));
  row(1, axes[1], -Vec3::Dot(axes[1], at));
  row(2, axes[2] * a, -a * Vec3::Dot(axes[2], at) + b);
  row(3, axes[2], -Vec3::Dot(axes[2], at));
  return m;
}

// A surface that gives off light of its own casts no shadow.
bool Glows(const eng::Color& emission) { return emission.r + emission.g + emission.b > 0; }

// Neither does a lamp's own fitting (its shade, its bulb: the meshes under the
// light's object): the levels are lit as if their lamps shone from the
// fitting's mouth, and a shade around its light would darken the whole room.
bool LampFitting(const eng::GameObject& o) {
  for (const eng::GameObject* p = &o; p; p = p->parent())
    if (p->GetComponent<eng::Light>()) return true;
  return false;
}

// FNV-1a over raw bytes: what a shadow map was drawn from.
void Mix(uint64_t& h, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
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
  for (auto& [index, p] : programs_)
    if (p.id) glDeleteProgram(p.id);
  programs_.clear();
  programFailed_.clear();
  FreeShadows();
  if (depthProgram_) glDeleteProgram(depthProgram_);
  if (depthSkinProgram_) glDeleteProgram(depthSkinProgram_);
  if (upscaleProgram_) glDeleteProgram(upscaleProgram_);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
  depthProgram_ = depthSkinProgram_ = upscaleProgram_ = emptyVao_ = 0;
  gpuSkinning_ = false;
  FreeTarget();
  staticSet_.clear();
  staticScene_ = nullptr;
}

void SceneRenderer::RebuildStatic(eng::Engine& engine, const std::vector<eng::MeshRenderer*>& statics) {
  FreeBatches();
  staticSet_.clear();
  Mesh shapes[5];
  for (int i = 0; i < 5; ++i) shapes[i] = MakePrimitive(static_cast<eng::Primitive>(i));
  // Every texture is a layer of one array, so the batches split by place only.
  struct Key {
    int cx, cz;
    bool operator<(const Key& o) const { return std::tie(cx, cz) < std::tie(o.cx, o.cz); }
  };
  // Per cell, the surfaces that cast shadows and those that do not (Glows,
  // LampFitting); these go last in the batch, so that a shadow map draws the
  // batch's first indices only.
  std::map<Key, BatchMesh> casting, glowing;
  for (eng::MeshRenderer* mr : statics) {
    staticSet_.push_back({eng::Ref<eng::MeshRenderer>(mr), true});
    auto& groups = Glows(mr->emission) || LampFitting(mr->gameObject()) ? glowing : casting;
    const eng::Transform& t = mr->transform();
    const Vec3 p = t.position(), scale = t.lossyScale();
    const eng::Quat q = t.rotation();
    auto cell = [&](Vec3 at) {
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
    if (mr->primitive != eng::Primitive::Plane || (std::fabs(scale.x) <= kCell && std::fabs(scale.z) <= kCell)) {
      Mesh shape = shapes[static_cast<int>(mr->primitive)];
      if (tiled) TileUvs(shape, mr->primitive, scale, mr->tiling);
      AppendToBatch(groups[cell(p)], shape, p, q, scale, mr->color, mr->emission, layer);
      continue;
    }
    // A large floor goes into the cells it covers, so that each part is lit
    // by the lamps near it only. The tiles keep the plane's texture mapping.
    const int nx = static_cast<int>(std::ceil(std::fabs(scale.x) / kCell));
    const int nz = static_cast<int>(std::ceil(std::fabs(scale.z) / kCell));
    for (int ix = 0; ix < nx; ++ix)
      for (int iz = 0; iz < nz; ++iz) {
        Mesh tile = shapes[static_cast<int>(eng::Primitive::Plane)];
        for (Vertex& v : tile.vertices) {
          v.uv[0] = (v.uv[0] + ix) / nx;
          v.uv[1] = (v.uv[1] + iz) / nz;
          v.pos[0] = (v.pos[0] + 0.5f + ix) / nx - 0.5f;
          v.pos[2] = (v.pos[2] + 0.5f + iz) / nz - 0.5f;
        }
        if (tiled) TileUvs(tile, mr->primitive, scale, mr->tiling);
        Vec3 centre = p + q * Vec3::Scale({((ix + 0.5f) / nx - 0.5f), 0, ((iz + 0.5f) / nz - 0.5f)}, scale);
        // Tile vertices stay in the plane's unit frame: place them from the plane's origin.
        AppendToBatch(groups[cell(centre)], tile, p, q, scale, mr->color, mr->emission, layer);
      }
  }
  for (auto& [key, glow] : glowing) casting[key];  // a cell of glowing surfaces only
  for (auto& [key, mesh] : casting) {
    Batch b;
    b.castCount = static_cast<GLsizei>(mesh.indices.size());
    auto more = glowing.find(key);
    if (more != glowing.end()) {
      const auto base = static_cast<uint32_t>(mesh.vertices.size());
      mesh.vertices.insert(mesh.vertices.end(), more->second.vertices.begin(), more->second.vertices.end());
      for (uint32_t i : more->second.indices) mesh.indices.push_back(base + i);
    }
    b.min = {1e30f, 1e30f, 1e30f};
    b.max = {-1e30f, -1e30f, -1e30f};
    for (const BatchVertex& v : mesh.vertices) {
      b.min = {std::min(b.min.x, v.pos[0]), std::min(b.min.y, v.pos[1]), std::min(b.min.z, v.pos[2])};
      b.max = {std::max(b.max.x, v.pos[0]), std::max(b.max.y, v.pos[1]), std::max(b.max.z, v.pos[2])};
      b.textured = b.textured || v.layer != 0;
    }
    UploadMesh(mesh.vertices, mesh.indices, true, b.vao, b.vbo, b.ibo);
    b.count = static_cast<GLsizei>(mesh.indices.size());
    batches_.push_back(b);
  }
  glBindVertexArray(0);
}

bool SceneRenderer::LightSet::operator==(const LightSet& o) const {
  return count == o.count && sheen == o.sheen && cones == o.cones && shadowFlash == o.shadowFlash &&
         shadowCubes == o.shadowCubes && shadowSpots == o.shadowSpots && std::equal(index, index + count, o.index);
}

const SceneProgram* SceneRenderer::Program(const SceneShaderKey& key) {
  const uint32_t i = key.Index();
  auto found = programs_.find(i);
  if (found != programs_.end()) return &found->second;
  if (programFailed_.count(i)) return nullptr;
  std::string error;
  SceneProgram p;
  if (!BuildSceneProgram(key, p, error)) {
    programFailed_[i] = true;
    return nullptr;
  }
  return &(programs_[i] = p);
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

SceneRenderer::LightSet SceneRenderer::LightsFor(Vec3 mn, Vec3 mx) {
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
      float dx = std::max({mn.x - l.position.x, 0.0f, l.position.x - mx.x});
      float dy = std::max({mn.y - l.position.y, 0.0f, l.position.y - mx.y});
      float dz = std::max({mn.z - l.position.z, 0.0f, l.position.z - mx.z});
      float x2 = (dx * dx + dy * dy + dz * dz) / (l.range * l.range);
      if (x2 >= 1) continue;
      strength *= (1 - x2) * (1 - x2) / (1 + 8 * x2);
    }
    if (l.onCamera) {
      if (set.count == 0) {
        set.index[set.count++] = static_cast<uint8_t>(i);
        set.sheen = true;
      }
      continue;
    }
    // Keep the strongest `kOthers`, weakest last.
    int at = others < kOthers ? others++ : kOthers;
    if (at == kOthers && !(strength > best[kOthers - 1])) continue;
    if (at == kOthers) at = kOthers - 1;
    while (at > 0 && best[at - 1] < strength) {
      best[at] = best[at - 1];
      bestIndex[at] = bestIndex[at - 1];
      --at;
    }
    best[at] = strength;
    bestIndex[at] = static_cast<uint8_t>(i);
  }
  for (int k = 0; k < others; ++k) lights_[bestIndex[k]].lit += best[k];
  if (set.count > 0) lights_[set.index[0]].lit += 1;
  // In lights_'s order, so that neighbouring draws with the same lights share one upload.
  for (int k = 1; k < others; ++k)
    for (int j = k; j > 0 && bestIndex[j - 1] > bestIndex[j]; --j) std::swap(bestIndex[j - 1], bestIndex[j]);
  for (int k = 0; k < others; ++k) {
    set.cones = set.cones || lights_[bestIndex[k]].spot;
    set.index[set.count++] = bestIndex[k];
  }
  return set;
}

void SceneRenderer::OrderShadowed(LightSet& set) const {
  set.shadowFlash = false;
  set.shadowCubes = set.shadowSpots = 0;
  if (frameMapCount_ == 0) return;
  int at = 0;
  if (set.sheen) {
    set.shadowFlash = lights_[set.index[0]].shadow >= 0 && lights_[set.index[0]].spot;
    at = 1;
  }
  // Shadowed point lamps, shadowed spots, then the rest; each group keeps its order.
  uint8_t sorted[kMaxDrawLights];
  int n = 0;
  for (int pass = 0; pass < 3; ++pass)
    for (int i = at; i < set.count; ++i) {
      const LightPick& l = lights_[set.index[i]];
      const int group = l.shadow < 0 ? 2 : l.spot ? 1 : 0;
      if (group != pass) continue;
      sorted[n++] = set.index[i];
      if (group == 0) ++set.shadowCubes;
      if (group == 1) ++set.shadowSpots;
    }
  std::copy(sorted, sorted + n, set.index + at);
}

void SceneRenderer::Render(eng::Engine& engine, int width, int height, FrameStats& stats) {
  eng::Scene* scene = engine.scene();
  eng::Camera* cam = scene ? eng::Camera::Main(*scene) : nullptr;
  eng::DisplaySettings display = eng::DisplaySettings::FromPrefs(engine.prefs());
  if (!scene) staticScene_ = nullptr;
  AdaptShadows(engine, scene != drawnScene_);
  if (!display.shadowsStored && adaptive_) display.shadows = autoShadows_;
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
  const int sw = std::max(1, (width * display.renderScale + 50) / 100);
  const int sh = std::max(1, (height * display.renderScale + 50) / 100);
  GLint screenFbo = 0;
  if (display.renderScale < 100) glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screenFbo);
  if (display.renderScale >= 100 || !EnsureTarget(sw, sh)) {
    drawn_ = -1;
    DrawScene(engine, *scene, *cam, display, width, height, stats);
    return;
  }
  // Into a target that neither the last frame's picture nor its enlargement holds.
  int into = 0;
  while (into == drawn_ || into == shown_) ++into;
  DrawScaled(engine, *scene, *cam, display, into, sw, sh, stats);
  // The last frame's picture when pipelined (EnsureTarget kept it: the same size).
  shown_ = pipelined_ && drawn_ >= 0 ? drawn_ : into;
  drawn_ = into;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screenFbo));
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // The enlargement covers every pixel and the interface tests no depth:
  // the screen's depth is only dropped (a tiled GPU then neither loads nor
  // stores it), not cleared.
  if (canInvalidate_) {
    const GLenum screenDepth = screenFbo == 0 ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
    glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &screenDepth);
  }
  glUseProgram(upscaleProgram_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, targets_[shown_].color);
  glUniform1i(uUpTex_, 0);
  glUniform2f(uUpInvScale_, static_cast<float>(sw) / static_cast<float>(width),
              static_cast<float>(sh) / static_cast<float>(height));
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  glBindVertexArray(0);
}

void SceneRenderer::DrawScene(eng::Engine& engine, eng::Scene& scene, const eng::Camera& cam,
                              const eng::DisplaySettings& display, int width, int height, FrameStats& stats) {
  const auto prepStart = std::chrono::steady_clock::now();
  ++frame_;

  // ---- what the scene holds ----
  statics_.clear();
  dynamics_.clear();
  figures_.clear();
  lights_.clear();
  const eng::Transform& ct = cam.transform();
  const Vec3 camPos = ct.position();
  for (eng::Component* c : scene.components()) {
    if (!c || !c->isActiveAndEnabled()) continue;
    if (auto* mr = dynamic_cast<eng::MeshRenderer*>(c)) {
      if (!(mr->opacity > 0)) continue;  // wholly see-through
      // A see-through mesh is drawn on its own, after the opaque ones, even when static.
      (mr->isStatic && mr->opacity >= 1 ? statics_ : dynamics_).push_back(mr);
    } else if (auto* sk = dynamic_cast<eng::SkinnedMeshRenderer*>(c)) {
      if (sk->opacity > 0) figures_.push_back(sk);
    } else if (auto* l = dynamic_cast<eng::Light*>(c)) {
      if (!(l->intensity > 0)) continue;
      LightPick p{};
      Vec3 pos = l->transform().position(), dir = l->transform().forward();
      p.directional = l->type == eng::LightType::Directional;
      p.spot = l->type == eng::LightType::Spot;
      // The flashlight rides on the camera: it always gets a slot.
      for (const eng::GameObject* o = &l->gameObject(); o; o = o->parent())
        if (o == &cam.gameObject()) p.onCamera = true;
      p.score = p.onCamera ? -3e9f : p.directional ? -2e9f : Vec3::Distance(pos, camPos) - l->range;
      p.position = pos;
      p.rotation = l->transform().rotation();
      p.range = std::max(l->range, 1e-3f);
      p.angle = eng::Clamp(l->spotAngle, 1.0f, 179.0f);
      p.light = l;
      p.lit = 0;
      p.shadow = -1;
      const float k = l->intensity;
      const eng::Color lc = l->color;
      p.weight = (0.3f * lc.r * lc.r + 0.6f * lc.g * lc.g + 0.1f * lc.b * lc.b) * k;
      // A directional light shines from very far along its reverse direction, with no falloff.
      Vec3 at = p.directional ? camPos - dir * 1e6f : pos;
      float cone = 0, bias = 1;  // no cone: the factor is 1 everywhere
      if (l->type == eng::LightType::Spot) {
        // A soft edge over the outer 30 % of the cone.
        const float cosOuter = std::cos(p.angle * 0.5f * eng::kDeg2Rad);
        const float cosInner = cosOuter + (1 - cosOuter) * 0.3f;
        cone = -1 / (cosInner - cosOuter);
        bias = -cosOuter / (cosInner - cosOuter);
      }
      const float pos4[4] = {at.x, at.y, at.z, bias};
      const float col4[4] = {lc.r * lc.r * k, lc.g * lc.g * k, lc.b * lc.b * k,
                             p.directional ? 0.0f : 1 / (p.range * p.range)};
      const float dir4[4] = {dir.x, dir.y, dir.z, cone};
      std::copy(pos4, pos4 + 4, p.pos);
      std::copy(col4, col4 + 4, p.color);
      std::copy(dir4, dir4 + 4, p.dir);
      lights_.push_back(p);
    }
  }
  std::sort(lights_.begin(), lights_.end(), [](const LightPick& a, const LightPick& b) { return a.score < b.score; });
  if (lights_.size() > kMaxLights) lights_.resize(kMaxLights);

  // ---- static batches, rebuilt when the set changes ----
  bool same = staticScene_ == &scene && staticSet_.size() == statics_.size();
  for (size_t i = 0; same && i < statics_.size(); ++i) same = staticSet_[i].renderer.get() == statics_[i];
  if (!same) {
    RebuildStatic(engine, statics_);
    staticScene_ = &scene;
    ++staticGeneration_;
  }

  // ---- frame constants ----
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  float nearZ = std::max(cam.nearClipPlane, 0.001f);
  float farZ = std::max(cam.farClipPlane, nearZ + 0.01f);
  Mat4 proj = Mat4::Perspective(eng::Clamp(cam.fieldOfView, 1.0f, 179.0f), aspect, nearZ, farZ);
  Mat4 view = ViewOf(camPos, ct.rotation());
  Mat4 viewProj = proj * view;
  Frustum frustum(viewProj);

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
    b.lights = LightsFor(b.min, b.max);
  }
  std::sort(order_.begin(), order_.end());

  // Moving meshes one by one, grouped by model and shape to spare state changes.
  std::sort(dynamics_.begin(), dynamics_.end(), [](const eng::MeshRenderer* a, const eng::MeshRenderer* b) {
    return std::make_tuple(a->mesh().get(), a->primitive) < std::make_tuple(b->mesh().get(), b->primitive);
  });
  items_.clear();
  // What the camera carries (the arms, the torch, a held item) casts no shadow: the
  // flashlight would throw them over the whole view.
  auto onCamera = [&](const eng::GameObject& o) {
    for (const eng::GameObject* p = &o; p; p = p->parent())
      if (p == &cam.gameObject()) return true;
    return false;
  };
  // A draw by the object's pose; out of the view frustum (the sphere of
  // `radius`, unscaled, around it) it is kept for the shadow maps only.
  auto place = [&](const eng::Transform& tr, float radius, const GpuModel* gm, float opacity,
                   bool glows) -> DrawItem* {
    const Vec3 p = tr.position(), s = tr.lossyScale();
    const float r = radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    const bool inView = frustum.Sphere(p, r);
    const bool casts = opacity >= 1 && !glows && !onCamera(tr.gameObject()) && !LampFitting(tr.gameObject());
    if (!inView) ++stats.culled;
    if (!inView && !casts) return nullptr;
    DrawItem& it = items_.emplace_back();
    const eng::Quat q = tr.rotation();
    Model(p, q, s, it.model);
    NormalMatrix(q, s, it.normal);
    it.mirrored = s.x * s.y * s.z < 0;  // a mirroring scale turns the winding inside out
    it.gpuModel = gm;
    it.layer = 0;
    it.textured = gm && gm->textured;
    it.opacity = std::min(opacity, 1.0f);
    it.centre = p;
    it.radius = r;
    it.inView = inView;
    it.casts = casts;
    if (inView) it.lights = LightsFor(p - Vec3{r, r, r}, p + Vec3{r, r, r});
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
    DrawItem* it = place(mr->transform(), gm ? gm->radius : primitives_[static_cast<int>(mr->primitive)].radius, gm,
                         mr->opacity, Glows(mr->emission));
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
    DrawItem* it = skin ? place(sk->transform(), skin->radius, skin->model, sk->opacity, false) : nullptr;
    // Skinned on the CPU, a figure out of view casts no shadow (it is not skinned then).
    if (it && skin->cpu && !it->inView) {
      items_.pop_back();
      it = nullptr;
    }
    if (it) {
      if (skin->cpu) {
        SkinFigure(*skin);
      } else if (skin->model->weights) {
        // Each bone's map as the rows the vertex shader blends.
        skin->rows.resize(skin->bones.size() * 12);
        float* row = skin->rows.data();
        for (const eng::Affine& b : skin->bones) {
          const float r[12] = {b.axis[0].x, b.axis[1].x, b.axis[2].x, b.origin.x, b.axis[0].y, b.axis[1].y,
                               b.axis[2].y, b.origin.y, b.axis[0].z, b.axis[1].z, b.axis[2].z, b.origin.z};
          row = std::copy(r, r + 12, row);
        }
        it->bones = skin->rows.data();
        it->boneCount = static_cast<int>(skin->bones.size());
      }
      it->renderer = nullptr;
      it->color = sk->color;
      it->emission = sk->emission;
      if (it->inView) ++stats.figures;
    }
    skinTime += std::chrono::steady_clock::now() - t0;
  }
  FreeSkins(false);

  // See-through draws, farthest first.
  blended_.clear();
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].inView && items_[i].opacity < 1) blended_.push_back({-Vec3::Distance(items_[i].centre, camPos), i});
  std::sort(blended_.begin(), blended_.end());

  stats.prepareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - prepStart).count();

  // ---- shadows: which lights cast them this frame, and their maps ----
  GLint target = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
  PrepareShadows(display.shadows, stats);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  for (const auto& [dist, index] : order_) OrderShadowed(batches_[index].lights);
  for (DrawItem& it : items_)
    if (it.inView) OrderShadowed(it.lights);

  // The camera's background goes through the same brightness as the scene.
  const eng::Color bg = cam.backgroundColor;
  using D = eng::DisplaySettings;
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(display.Display(D::Linear(bg.r)), display.Display(D::Linear(bg.g)), display.Display(D::Linear(bg.b)), 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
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
    glUniform4fv(location, 3 * it.boneCount, it.bones);
    skinTime += std::chrono::steady_clock::now() - t0;
  };
  // A moving draw's geometry, in either pass (its uniforms already set).
  auto drawItem = [&](const DrawItem& it, bool depthOnly) {
    if (it.mirrored) glFrontFace(GL_CCW);
    if (it.gpuModel) {
      DrawModel(*it.gpuModel, it.color, depthOnly, stats, it.opacity < 1 ? it.opacity : -1);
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
    if (!it.inView || it.opacity < 1) continue;
    const bool skinned = it.bones != nullptr;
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
  glDepthMask(GL_FALSE);

  // ---- shading: each draw takes the variant for its lights and material ----
  const bool gammaCurve = std::fabs(display.gamma - eng::DisplaySettings::kDefaultGamma) > 1e-3f;
  const SceneProgram* current = nullptr;
  LightSet uploaded;
  bool uploadedValid = false;
  std::vector<uint32_t>& prepared = prepared_;
  prepared.clear();
  auto use = [&](const LightSet& lights, bool textured, bool skinned, bool translucent) -> const SceneProgram* {
    SceneShaderKey key;
    key.skinned = skinned;
    key.lights = lights.count;
    key.sheen = lights.sheen;
    key.cones = lights.cones;
    key.textured = textured;
    key.gammaCurve = gammaCurve;
    key.translucent = translucent;
    key.shadowFlash = lights.shadowFlash;
    key.shadowCubes = lights.shadowCubes;
    key.shadowSpots = lights.shadowSpots;
    const SceneProgram* p = Program(key);
    if (!p) return nullptr;
    if (p != current) {
      current = p;
      uploadedValid = false;
      glUseProgram(p->id);
      const uint32_t k = key.Index();
      if (std::find(prepared.begin(), prepared.end(), k) == prepared.end()) {
        prepared.push_back(k);
        glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, viewProj.m);
        glUniform3f(p->camPos, camPos.x, camPos.y, camPos.z);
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
      int slot = 0;
      for (int i = 0; i < lights.count; ++i) {
        const LightPick& l = lights_[lights.index[i]];
        std::copy(l.pos, l.pos + 4, pos + i * 4);
        std::copy(l.color, l.color + 4, col + i * 4);
        std::copy(l.dir, l.dir + 4, dir + i * 4);
        // The shadowed lights come first after the flashlight (OrderShadowed).
        const bool shadowed = (i == 0 && lights.shadowFlash) ||
                              (i >= (lights.sheen ? 1 : 0) &&
                               i < (lights.sheen ? 1 : 0) + lights.shadowCubes + lights.shadowSpots);
        if (shadowed && slot < kMaxShadowMaps) {
          const ShadowMap& m = *frameMaps_[l.shadow];
          glUniform1i(p->shadowMap[slot], kShadowUnit + l.shadow);
          glUniform4fv(p->shadowParams[slot], 1, m.params);
          if (!m.cube) glUniformMatrix4fv(p->shadowMat[slot], 1, GL_FALSE, m.matrix);
          ++slot;
        }
      }
      if (lights.count > 0) {
        glUniform4fv(p->lightPos, lights.count, pos);
        glUniform4fv(p->lightColor, lights.count, col);
        glUniform4fv(p->lightDir, lights.count, dir);
      }
    }
    stats.shadedLights += lights.count;
    return p;
  };
  for (const auto& [dist, index] : order_) {
    const Batch& b = batches_[index];
    const SceneProgram* p = use(b.lights, b.textured, false, false);
    if (!p) continue;
    glUniformMatrix4fv(p->model, 1, GL_FALSE, identity.m);
    glUniformMatrix3fv(p->normalMat, 1, GL_FALSE, identity3);
    glBindVertexArray(b.vao);
    glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    ++stats.staticBatches;
  }
  boundShape = -1;
  auto shade = [&](const DrawItem& it) {
    const bool translucent = it.opacity < 1;
    const SceneProgram* p = use(it.lights, it.textured, it.bones != nullptr, translucent);
    if (!p) return;
    glUniformMatrix4fv(p->model, 1, GL_FALSE, it.model);
    if (it.bones) uploadBones(p->bones, it);
    glUniformMatrix3fv(p->normalMat, 1, GL_FALSE, it.normal);
    glVertexAttrib4f(3, it.color.r, it.color.g, it.color.b, translucent ? it.opacity : it.color.a);
    glVertexAttrib3f(4, it.emission.r, it.emission.g, it.emission.b);
    glVertexAttrib1f(5, it.layer);
    drawItem(it, false);
  };
  for (const DrawItem& it : items_)
    if (it.inView && it.opacity >= 1) shade(it);
  // ---- see-through surfaces: blended over the opaque picture, farthest first ----
  if (!blended_.empty()) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    for (const auto& [dist, index] : blended_) {
      shade(items_[index]);
      ++stats.translucent;
    }
    glDisable(GL_BLEND);
  }
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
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

void SceneRenderer::DrawModel(const GpuModel& gm, eng::Color tint, bool depthOnly, FrameStats& stats, float alpha) {
  glBindVertexArray(gm.vao);
  for (const PartRange& r : gm.parts) {
    if (!depthOnly) {
      const eng::Color& m = gm.data->materials[r.material].color;
      glVertexAttrib4f(3, m.r * tint.r, m.g * tint.g, m.b * tint.b, alpha >= 0 ? alpha : m.a * tint.a);
      glVertexAttrib1f(5, gm.layers[r.material]);
    }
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

namespace render {

void SceneRenderer::FreeShadows() {
  for (ShadowMap& m : shadowMaps_) {
    if (m.fbo) glDeleteFramebuffers(1, &m.fbo);
    if (m.tex) glDeleteTextures(1, &m.tex);
  }
  shadowMaps_.clear();
  frameMapCount_ = 0;
}

SceneRenderer::ShadowMap* SceneRenderer::MapFor(const eng::Light* light, bool cube) {
  ShadowMap* pick = nullptr;
  for (ShadowMap& m : shadowMaps_) {
    if (m.light.get() == light && m.cube == cube) return &m;
    // Else the one unused longest (one gone first), never one this frame holds.
    if (m.usedFrame == frame_) continue;
    if (!pick || (!m.light && pick->light) || (!m.light == !pick->light && m.usedFrame < pick->usedFrame)) pick = &m;
  }
  // Room for every map up front: the frame's maps are held by address.
  shadowMaps_.reserve(kKeptMaps);
  if (shadowMaps_.size() < kKeptMaps) pick = &shadowMaps_.emplace_back();
  if (!pick) return nullptr;
  if (pick->tex && pick->cube != cube) {
    glDeleteFramebuffers(1, &pick->fbo);
    glDeleteTextures(1, &pick->tex);
    pick->fbo = pick->tex = 0;
  }
  pick->light.Reset(const_cast<eng::Light*>(light));
  pick->cube = cube;
  pick->drawn = false;
  if (pick->tex) return pick;
  // A depth texture that compares: a lookup returns the lit share, filtered over 2 x 2 texels.
  const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  const int size = cube ? kCubeMapSize : kSpotMapSize;
  glActiveTexture(GL_TEXTURE0 + kShadowUnit + kMaxShadowMaps);
  glGenTextures(1, &pick->tex);
  glBindTexture(target, pick->tex);
  for (int f = 0; f < (cube ? 6 : 1); ++f)
    glTexImage2D(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + f : GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(target, 0);
  glActiveTexture(GL_TEXTURE0);
  glGenFramebuffers(1, &pick->fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, pick->fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : GL_TEXTURE_2D,
                         pick->tex, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glDeleteFramebuffers(1, &pick->fbo);
    glDeleteTextures(1, &pick->tex);
    pick->fbo = pick->tex = 0;
    pick->light.Reset();
    return nullptr;
  }
  return pick;
}

void SceneRenderer::PrepareShadows(int count, FrameStats& stats) {
  frameMapCount_ = 0;
  count = std::clamp(count, 0, kMaxShadowMaps);
  if (count == 0) return;
  // The flashlight first, then the lamps that light the view most; a lamp
  // that had a map last frame keeps it until another lights the view half
  // again as much, so shadows do not flicker between two lamps.
  shadowOrder_.clear();
  for (size_t i = 0; i < lights_.size(); ++i)
    if (!lights_[i].directional && lights_[i].lit > 0) shadowOrder_.push_back(static_cast<int>(i));
  auto rank = [&](int i) {
    const LightPick& l = lights_[static_cast<size_t>(i)];
    if (l.onCamera) return 1e30f;
    for (const ShadowMap& m : shadowMaps_)
      if (m.light.get() == l.light && m.usedFrame + 1 == frame_) return l.lit * 1.5f;
    return l.lit;
  };
  std::stable_sort(shadowOrder_.begin(), shadowOrder_.end(), [&](int a, int b) { return rank(a) > rank(b); });
  if (shadowOrder_.size() > static_cast<size_t>(count)) shadowOrder_.resize(static_cast<size_t>(count));
  bool drew = false;
  for (int i : shadowOrder_) {
    LightPick& l = lights_[static_cast<size_t>(i)];
    ShadowMap* m = MapFor(l.light, !l.spot);
    if (!m) continue;
    m->usedFrame = frame_;
    // What the map shows: the light's pose and reach, the static batches, and
    // every caster in its range where it now stands (a figure by its bones).
    uint64_t h = 1469598103934665603ull;
    const float pose[9] = {l.position.x, l.position.y, l.position.z, l.rotation.x, l.rotation.y,
                           l.rotation.z, l.rotation.w, l.range, l.angle};
    Mix(h, pose, sizeof pose);
    Mix(h, &staticGeneration_, sizeof staticGeneration_);
    for (const DrawItem& it : items_) {
      if (!it.casts || Vec3::Distance(it.centre, l.position) > l.range + it.radius) continue;
      Mix(h, &it.gpuModel, sizeof it.gpuModel);
      Mix(h, &it.renderer, sizeof it.renderer);
      Mix(h, it.model, sizeof it.model);
      if (it.bones) Mix(h, it.bones, sizeof(float) * 12 * static_cast<size_t>(it.boneCount));
    }
    if (!m->drawn || m->signature != h) {
      DrawShadowMap(*m, l, stats);
      m->signature = h;
      m->drawn = true;
      drew = true;
      ++stats.shadowMapsDrawn;
    }
    l.shadow = frameMapCount_;
    frameMaps_[frameMapCount_++] = m;
  }
  if (drew) {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  for (int s = 0; s < frameMapCount_; ++s) {
    glActiveTexture(GL_TEXTURE0 + kShadowUnit + s);
    glBindTexture(frameMaps_[s]->cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, frameMaps_[s]->tex);
  }
  glActiveTexture(GL_TEXTURE0);
  stats.shadowLights = frameMapCount_;
}

void SceneRenderer::DrawShadowMap(ShadowMap& map, const LightPick& light, FrameStats& stats) {
  glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
  const int size = map.cube ? kCubeMapSize : kSpotMapSize;
  glViewport(0, 0, size, size);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Both sides cast: a plane (a floor, a ceiling) blocks light from either.
  glDisable(GL_CULL_FACE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(kOffsetSlope, kOffsetUnits);
  const float nearZ = std::max(0.05f, light.range * 0.01f), farZ = std::max(light.range, nearZ + 0.01f);
  if (!map.cube) {
    const float fov = std::min(light.angle + 8.0f, 170.0f);
    const Mat4 viewProj = Mat4::Perspective(fov, 1, nearZ, farZ) * ViewOf(light.position, light.rotation);
    glClear(GL_DEPTH_BUFFER_BIT);
    DrawCasters(viewProj, stats);
    // Clip space to the map's texture coordinates and depth (0 to 1).
    Mat4 toTexture;
    const float bias[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
    std::copy(bias, bias + 16, toTexture.m);
    const Mat4 m = toTexture * viewProj;
    std::copy(m.m, m.m + 16, map.matrix);
    const float texel = 2 * std::tan(fov * 0.5f * eng::kDeg2Rad) / static_cast<float>(size);
    const float params[4] = {kNormalOffsetTexels * texel, 0, 0, 0};
    std::copy(params, params + 4, map.params);
  } else {
    for (int f = 0; f < 6; ++f) {
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, map.tex, 0);
      glClear(GL_DEPTH_BUFFER_BIT);
      DrawCasters(CubeFace(f, light.position, nearZ, farZ), stats);
    }
    // The window depth a face stores for a distance d along its axis: a + b / d.
    const float a = (farZ + nearZ) / (farZ - nearZ), b = -2 * farZ * nearZ / (farZ - nearZ);
    const float texel = 2.0f / static_cast<float>(size);
    const float params[4] = {0.5f * a + 0.5f, 0.5f * b, kNormalOffsetTexels * texel, 0};
    std::copy(params, params + 4, map.params);
  }
  glEnable(GL_CULL_FACE);
}

void SceneRenderer::DrawCasters(const Mat4& viewProj, FrameStats& stats) {
  const Frustum frustum(viewProj);
  const Mat4 identity;
  glUseProgram(depthProgram_);
  glUniformMatrix4fv(uDepthViewProj_, 1, GL_FALSE, viewProj.m);
  glUniformMatrix4fv(uDepthModel_, 1, GL_FALSE, identity.m);
  for (const Batch& b : batches_) {
    if (b.castCount == 0 || !frustum.Box(b.min, b.max)) continue;
    glBindVertexArray(b.vao);
    glDrawElements(GL_TRIANGLES, b.castCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    ++stats.shadowDrawCalls;
  }
  bool skinnedBound = false, skinnedPrepared = false;
  for (const DrawItem& it : items_) {
    if (!it.casts || !frustum.Sphere(it.centre, it.radius)) continue;
    const bool skinned = it.bones != nullptr;
    if (skinned != skinnedBound) {
      skinnedBound = skinned;
      glUseProgram(skinned ? depthSkinProgram_ : depthProgram_);
      if (skinned && !skinnedPrepared) {
        skinnedPrepared = true;
        glUniformMatrix4fv(uDepthSkinViewProj_, 1, GL_FALSE, viewProj.m);
      }
    }
    glUniformMatrix4fv(skinned ? uDepthSkinModel_ : uDepthModel_, 1, GL_FALSE, it.model);
    if (skinned) glUniform4fv(uDepthSkinBones_, 3 * it.boneCount, it.bones);
    if (it.gpuModel) {
      const int before = stats.drawCalls;
      DrawModel(*it.gpuModel, it.color, true, stats);
      stats.shadowDrawCalls += stats.drawCalls - before;
    } else {
      const PrimitiveMesh& pm = primitives_[static_cast<int>(it.renderer->primitive)];
      glBindVertexArray(pm.vao);
      glDrawElements(GL_TRIANGLES, pm.count, GL_UNSIGNED_INT, nullptr);
      ++stats.drawCalls;
    ++stats.shadowDrawCalls;
    }
  }
}

}  // namespace render

namespace render {

int SceneRenderer::LoweredShadows(int current, double meanPeriod, int targetFps) {
  const double budget = std::max(1.0 / 45, 1.0 / (0.9 * std::max(targetFps, 1)));
  return meanPeriod > budget && current > 0 ? current - 1 : current;
}

void SceneRenderer::AdaptShadows(eng::Engine& engine, bool newScene) {
  const auto now = std::chrono::steady_clock::now();
  if (newScene || !adaptive_) {
    autoShadows_ = eng::DisplaySettings::kDefaultShadows;
    periodSum_ = 0;
    periods_ = 0;
    lastRender_ = {};
  }
  if (!adaptive_) return;
  if (lastRender_ != std::chrono::steady_clock::time_point{}) {
    const double period = std::chrono::duration<double>(now - lastRender_).count();
    if (period < 0.25) {  // a load or a stall says nothing of the drawing
      periodSum_ += period;
      ++periods_;
    }
  }
  lastRender_ = now;
  if (periods_ < 90) return;
  const double mean = periodSum_ / periods_;
  periodSum_ = 0;
  periods_ = 0;
  const int lowered = LoweredShadows(autoShadows_, mean, engine.time().targetFrameRate());
  if (lowered == autoShadows_) return;
  autoShadows_ = lowered;
  char line[120];
  std::snprintf(line, sizeof line, "shadows: %d light%s a frame (frames came at %.0f a second)", autoShadows_,
                autoShadows_ == 1 ? "" : "s", 1 / mean);
  engine.log().Info(line);
}

}  // namespace render
