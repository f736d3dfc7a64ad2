#include "render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <map>
#include <tuple>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/lights.h"
#include "platform/model_file.h"
#include "render/model_mesh.h"
#include "platform/scene.h"

namespace render {

using eng::Vec3;

namespace {

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec3 aEmission;
layout(location = 5) in float aLayer;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
flat out float vLayer;  // one texture per triangle
invariant gl_Position;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMat * aNormal;
  vUv = aUv;
  vColor = aColor;
  vEmission = aEmission;
  vLayer = aLayer;
  gl_Position = uViewProj * (uModel * vec4(aPos, 1.0));
}
)";

const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
uniform mat4 uModel;
invariant gl_Position;
void main() { gl_Position = uViewProj * (uModel * vec4(aPos, 1.0)); }
)";

const char* kDepthFragment = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(0.0); }
)";

// Colours are authored in display space; lighting adds in (roughly) linear
// space and the result goes back with a gamma of 2, which keeps dark scenes
// readable without washing out the flashlight's pool.
const char* kFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
flat in float vLayer;
uniform mediump sampler2DArray uTex;  // the scene's textures, one layer each
uniform vec3 uCamPos;
uniform vec3 uAmbient;  // linear
uniform vec4 uFog;      // linear rgb, density (0: no fog)
uniform int uLightCount;
uniform vec4 uLightPos[16];    // position, range
uniform vec4 uLightColor[16];  // linear colour x intensity, type (0 point, 1 spot, 2 directional)
uniform vec4 uLightDir[16];    // direction, cosine of the half cone
out vec4 fragColor;
vec3 lin(vec3 c) { return c * c; }
void main() {
  vec4 tex = texture(uTex, vec3(vUv, vLayer));
  vec3 albedo = lin(vColor.rgb * tex.rgb);
  vec3 n = normalize(vNormal);
  vec3 toEye = uCamPos - vWorld;
  float dist = length(toEye);
  vec3 v = toEye / max(dist, 1e-4);
  vec3 diffuse = uAmbient;
  vec3 highlight = vec3(0.0);
  // A constant bound lets the compiler unroll the loop, so that the light
  // arrays are read at constant indices (software rasterisers gather otherwise).
  for (int i = 0; i < 16; ++i) {
    if (i >= uLightCount) break;
    vec4 c = uLightColor[i];
    vec3 l;
    float att = 1.0;
    if (c.w > 1.5) {
      l = -uLightDir[i].xyz;
    } else {
      vec3 d = uLightPos[i].xyz - vWorld;
      float len = length(d);
      if (len >= uLightPos[i].w) continue;
      l = d / max(len, 1e-4);
      float x = clamp(len / max(uLightPos[i].w, 1e-3), 0.0, 1.0);
      att = (1.0 - x * x);
      att = att * att / (1.0 + 8.0 * x * x);
      if (c.w > 0.5) {
        float cosOuter = uLightDir[i].w;
        float cosInner = mix(cosOuter, 1.0, 0.3);
        att *= smoothstep(cosOuter, cosInner, dot(-l, uLightDir[i].xyz));
      }
    }
    float ndl = max(dot(n, l), 0.0);
    vec3 radiance = c.rgb * att;
    diffuse += radiance * ndl;
    // A faint wet sheen: Blinn-Phong with exponent 32, by squaring (pow is
    // dear on software rasterisers).
    float s = max(dot(n, normalize(l + v)), 0.0);
    s *= s; s *= s; s *= s; s *= s; s *= s;
    highlight += radiance * (ndl > 0.0 ? s * 0.12 : 0.0);
  }
  vec3 color = albedo * diffuse + highlight + lin(vEmission);
  float fog = uFog.w > 0.0 ? exp(-uFog.w * dist) : 1.0;
  color = mix(uFog.rgb, color, fog);
  fragColor = vec4(sqrt(max(color, vec3(0.0))), 1.0);
}
)";

void Model(const Vec3& p, const eng::Quat& q, const Vec3& s, float* m) {
  Vec3 x = q * Vec3::Right() * s.x, y = q * Vec3::Up() * s.y, z = q * Vec3::Forward() * s.z;
  const float v[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, p.x, p.y, p.z, 1};
  std::copy(v, v + 16, m);
}

void NormalMatrix(const eng::Quat& q, const Vec3& s, float* m) {
  auto inv = [](float a) { return a != 0 ? 1 / a : 0.0f; };
  Vec3 x = q * Vec3::Right() * inv(s.x), y = q * Vec3::Up() * inv(s.y), z = q * Vec3::Forward() * inv(s.z);
  const float v[9] = {x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
  std::copy(v, v + 9, m);
}

struct Frustum {
  float p[6][4];
  explicit Frustum(const Mat4& vp) {
    auto row = [&](int i, int k) { return vp.m[k * 4 + i]; };
    for (int i = 0; i < 3; ++i)
      for (int sign = 0; sign < 2; ++sign)
        for (int k = 0; k < 4; ++k) p[i * 2 + sign][k] = row(3, k) + (sign ? -row(i, k) : row(i, k));
  }
  bool Sphere(Vec3 c, float r) const {
    for (const auto& q : p) {
      float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
      if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r * len) return false;
    }
    return true;
  }
  bool Box(Vec3 mn, Vec3 mx) const {
    for (const auto& q : p) {
      Vec3 far{q[0] >= 0 ? mx.x : mn.x, q[1] >= 0 ? mx.y : mn.y, q[2] >= 0 ? mx.z : mn.z};
      if (q[0] * far.x + q[1] * far.y + q[2] * far.z + q[3] < 0) return false;
    }
    return true;
  }
};

// Static meshes are grouped by texture and by cells of this size, so that
// the camera's frustum skips the far parts of a level.
constexpr float kCell = 12.0f;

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
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  SetupAttributes(batched);
}

}  // namespace

bool SceneRenderer::Init(std::string& error) {
  program_ = BuildProgram(kVertex, kFragment, error);
  if (!program_) return false;
  uViewProj_ = glGetUniformLocation(program_, "uViewProj");
  uModel_ = glGetUniformLocation(program_, "uModel");
  uNormalMat_ = glGetUniformLocation(program_, "uNormalMat");
  uCamPos_ = glGetUniformLocation(program_, "uCamPos");
  uAmbient_ = glGetUniformLocation(program_, "uAmbient");
  uFog_ = glGetUniformLocation(program_, "uFog");
  uLightCount_ = glGetUniformLocation(program_, "uLightCount");
  uLightPos_ = glGetUniformLocation(program_, "uLightPos");
  uLightColor_ = glGetUniformLocation(program_, "uLightColor");
  uLightDir_ = glGetUniformLocation(program_, "uLightDir");
  uTex_ = glGetUniformLocation(program_, "uTex");
  depthProgram_ = BuildProgram(kDepthVertex, kDepthFragment, error);
  if (!depthProgram_) return false;
  uDepthViewProj_ = glGetUniformLocation(depthProgram_, "uViewProj");
  uDepthModel_ = glGetUniformLocation(depthProgram_, "uModel");
  for (int i = 0; i < 5; ++i) {
    Mesh m = MakePrimitive(static_cast<eng::Primitive>(i));
    PrimitiveMesh& pm = primitives_[i];
    UploadMesh(m.vertices, m.indices, false, pm.vao, pm.vbo, pm.ibo);
    pm.count = static_cast<GLsizei>(m.indices.size());
    float r = 0;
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
  for (auto& [data, gm] : gpuModels_) {
    glDeleteVertexArrays(1, &gm.vao);
    glDeleteBuffers(1, &gm.vbo);
    glDeleteBuffers(1, &gm.ibo);
  }
  gpuModels_.clear();
  layers_.Release();
  for (PrimitiveMesh& pm : primitives_) {
    if (!pm.vao) continue;
    glDeleteVertexArrays(1, &pm.vao);
    glDeleteBuffers(1, &pm.vbo);
    glDeleteBuffers(1, &pm.ibo);
    pm = {};
  }
  if (program_) glDeleteProgram(program_);
  if (depthProgram_) glDeleteProgram(depthProgram_);
  program_ = depthProgram_ = 0;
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
  std::map<Key, BatchMesh> groups;
  for (eng::MeshRenderer* mr : statics) {
    staticSet_.push_back({eng::Ref<eng::MeshRenderer>(mr), true});
    const eng::Transform& t = mr->transform();
    const Vec3 p = t.position(), scale = t.lossyScale();
    const eng::Quat q = t.rotation();
    auto cell = [&](Vec3 at) { return Key{static_cast<int>(std::floor(at.x / kCell)), static_cast<int>(std::floor(at.z / kCell))}; };
    if (!mr->model.empty()) {
      if (mr->mesh()) AppendModelToBatch(groups[cell(p)], *mr->mesh(), p, q, scale, mr->color, mr->emission, ModelLayers(engine, *mr->mesh()));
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
  for (auto& [key, mesh] : groups) {
    Batch b;
    b.min = {1e30f, 1e30f, 1e30f};
    b.max = {-1e30f, -1e30f, -1e30f};
    for (const BatchVertex& v : mesh.vertices) {
      b.min = {std::min(b.min.x, v.pos[0]), std::min(b.min.y, v.pos[1]), std::min(b.min.z, v.pos[2])};
      b.max = {std::max(b.max.x, v.pos[0]), std::max(b.max.y, v.pos[1]), std::max(b.max.z, v.pos[2])};
    }
    UploadMesh(mesh.vertices, mesh.indices, true, b.vao, b.vbo, b.ibo);
    b.count = static_cast<GLsizei>(mesh.indices.size());
    batches_.push_back(b);
  }
  glBindVertexArray(0);
}

void SceneRenderer::Render(eng::Engine& engine, int width, int height, FrameStats& stats) {
  eng::Scene* scene = engine.scene();
  eng::Camera* cam = scene ? eng::Camera::Main(*scene) : nullptr;
  eng::Color bg = cam ? cam->backgroundColor : eng::Color::Black();
  auto clear = [&] {
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  };
  if (!scene || !cam || width <= 0 || height <= 0) {
    if (!scene) staticScene_ = nullptr;
    clear();
    return;
  }
  const auto prepStart = std::chrono::steady_clock::now();

  // ---- what the scene holds ----
  statics_.clear();
  dynamics_.clear();
  lights_.clear();
  const eng::Transform& ct = cam->transform();
  const Vec3 camPos = ct.position();
  for (eng::Component* c : scene->components()) {
    if (!c || !c->isActiveAndEnabled()) continue;
    if (auto* mr = dynamic_cast<eng::MeshRenderer*>(c)) {
      (mr->isStatic ? statics_ : dynamics_).push_back(mr);
    } else if (auto* l = dynamic_cast<eng::Light*>(c)) {
      if (!(l->intensity > 0)) continue;
      LightPick p{};
      Vec3 pos = l->transform().position(), dir = l->transform().forward();
      float type = l->type == eng::LightType::Point ? 0.f : l->type == eng::LightType::Spot ? 1.f : 2.f;
      // The flashlight rides on the camera: it always gets a slot.
      bool onCamera = false;
      for (const eng::GameObject* o = &l->gameObject(); o; o = o->parent())
        if (o == &cam->gameObject()) onCamera = true;
      p.score = type == 2.f ? -2e9f : onCamera ? -1e9f : Vec3::Distance(pos, camPos) - l->range;
      const float k = l->intensity;
      float pos4[4] = {pos.x, pos.y, pos.z, l->range};
      float col4[4] = {l->color.r * l->color.r * k, l->color.g * l->color.g * k, l->color.b * l->color.b * k, type};
      float dir4[4] = {dir.x, dir.y, dir.z, std::cos(eng::Clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * eng::kDeg2Rad)};
      std::copy(pos4, pos4 + 4, p.pos);
      std::copy(col4, col4 + 4, p.color);
      std::copy(dir4, dir4 + 4, p.dir);
      lights_.push_back(p);
    }
  }
  if (lights_.size() > kMaxLights) {
    std::partial_sort(lights_.begin(), lights_.begin() + kMaxLights, lights_.end(),
                      [](const LightPick& a, const LightPick& b) { return a.score < b.score; });
    lights_.resize(kMaxLights);
  }

  // ---- static batches, rebuilt when the set changes ----
  bool same = staticScene_ == scene && staticSet_.size() == statics_.size();
  for (size_t i = 0; same && i < statics_.size(); ++i) same = staticSet_[i].renderer.get() == statics_[i];
  if (!same) {
    RebuildStatic(engine, statics_);
    staticScene_ = scene;
  }

  // ---- frame constants ----
  float aspect = static_cast<float>(width) / static_cast<float>(height);
  float nearZ = std::max(cam->nearClipPlane, 0.001f);
  float farZ = std::max(cam->farClipPlane, nearZ + 0.01f);
  Mat4 proj = Mat4::Perspective(eng::Clamp(cam->fieldOfView, 1.0f, 179.0f), aspect, nearZ, farZ);
  eng::Quat inv = ct.rotation().Inverse();
  Mat4 view;
  Model({0, 0, 0}, inv, Vec3::One(), view.m);
  Vec3 t = inv * (-camPos);
  view.m[12] = t.x;
  view.m[13] = t.y;
  view.m[14] = t.z;
  Mat4 viewProj = proj * view;
  Frustum frustum(viewProj);

  eng::Color ambient{0.05f, 0.05f, 0.06f, 1}, fogColor{0, 0, 0, 1};
  float fogDensity = 0;
  if (auto* lighting = scene->GetSystem<eng::SceneLighting>()) {
    ambient = lighting->ambient;
    fogColor = lighting->fogColor;
    fogDensity = lighting->fogEnabled ? std::max(lighting->fogDensity, 0.0f) : 0.0f;
  }

  const auto n = static_cast<GLsizei>(lights_.size());
  // Each draw gets only the lights that reach its bounds: the per-pixel
  // lighting is most of a frame's cost on a software rasteriser.
  uint32_t uploaded = ~0u;
  auto useLights = [&](uint32_t mask) {
    if (mask == uploaded) return;
    uploaded = mask;
    float pos[kMaxLights * 4], col[kMaxLights * 4], dir[kMaxLights * 4];
    GLsizei k = 0;
    for (GLsizei i = 0; i < n; ++i) {
      if (!(mask & (1u << i))) continue;
      std::copy(lights_[i].pos, lights_[i].pos + 4, pos + k * 4);
      std::copy(lights_[i].color, lights_[i].color + 4, col + k * 4);
      std::copy(lights_[i].dir, lights_[i].dir + 4, dir + k * 4);
      ++k;
    }
    glUniform1i(uLightCount_, k);
    if (k == 0) return;
    glUniform4fv(uLightPos_, k, pos);
    glUniform4fv(uLightColor_, k, col);
    glUniform4fv(uLightDir_, k, dir);
  };
  auto lightsForBox = [&](Vec3 mn, Vec3 mx) {
    uint32_t mask = 0;
    for (GLsizei i = 0; i < n; ++i) {
      const LightPick& l = lights_[i];
      if (l.color[3] > 1.5f) {  // directional: everywhere
        mask |= 1u << i;
        continue;
      }
      float dx = std::max({mn.x - l.pos[0], 0.0f, l.pos[0] - mx.x});
      float dy = std::max({mn.y - l.pos[1], 0.0f, l.pos[1] - mx.y});
      float dz = std::max({mn.z - l.pos[2], 0.0f, l.pos[2] - mx.z});
      if (dx * dx + dy * dy + dz * dz < l.pos[3] * l.pos[3]) mask |= 1u << i;
    }
    return mask;
  };
  stats.lights = n;

  const Mat4 identity;
  const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Nearest first, so that the depth test rejects hidden pixels early.
  order_.clear();
  for (size_t i = 0; i < batches_.size(); ++i) {
    const Batch& b = batches_[i];
    if (!frustum.Box(b.min, b.max)) {
      ++stats.culled;
      continue;
    }
    Vec3 c = (b.min + b.max) * 0.5f;
    order_.push_back({Vec3::Distance(c, camPos), i});
    batches_[i].lights = lightsForBox(b.min, b.max);
  }
  std::sort(order_.begin(), order_.end());

  // Moving meshes one by one, grouped by texture and shape to spare state changes.
  std::sort(dynamics_.begin(), dynamics_.end(), [](const eng::MeshRenderer* a, const eng::MeshRenderer* b) {
    return std::make_tuple(a->mesh().get(), a->primitive) < std::make_tuple(b->mesh().get(), b->primitive);
  });
  items_.clear();
  for (eng::MeshRenderer* mr : dynamics_) {
    const eng::Transform& tr = mr->transform();
    Vec3 p = tr.position(), s = tr.lossyScale();
    const PrimitiveMesh& pm = primitives_[static_cast<int>(mr->primitive)];
    const GpuModel* gm = nullptr;
    if (!mr->model.empty()) {
      if (!mr->mesh()) continue;  // a model that failed to load draws nothing
      gm = &Upload(engine, mr->mesh());
    }
    const float radius = gm ? gm->radius : pm.radius;
    float scaleMax = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    if (!frustum.Sphere(p, radius * scaleMax)) {
      ++stats.culled;
      continue;
    }
    DrawItem& it = items_.emplace_back();
    it.renderer = mr;
    eng::Quat q = tr.rotation();
    Model(p, q, s, it.model);
    NormalMatrix(q, s, it.normal);
    it.mirrored = s.x * s.y * s.z < 0;  // a mirroring scale turns the winding inside out
    it.gpuModel = gm;
    it.layer = gm ? 0.0f : static_cast<float>(layers_.Layer(engine, mr->texture));
    const float r = radius * scaleMax;
    it.lights = lightsForBox(p - Vec3{r, r, r}, p + Vec3{r, r, r});
  }

  stats.prepareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - prepStart).count();

  clear();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Outward triangles face away from a +Z-forward viewer in counter-clockwise order.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  glUseProgram(program_);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj.m);
  glUniform3f(uCamPos_, camPos.x, camPos.y, camPos.z);
  glUniform3f(uAmbient_, ambient.r * ambient.r, ambient.g * ambient.g, ambient.b * ambient.b);
  glUniform4f(uFog_, fogColor.r * fogColor.r, fogColor.g * fogColor.g, fogColor.b * fogColor.b, fogDensity);
  glUniform1i(uTex_, 0);
  glActiveTexture(GL_TEXTURE0);
  layers_.Bind();
  // Two passes: depth only, then shading with the depth already settled, so
  // every pixel runs the lighting once however the meshes overlap.
  auto pass = [&](bool depthOnly) {
    const GLint uModel = depthOnly ? uDepthModel_ : uModel_;
    glUniformMatrix4fv(uModel, 1, GL_FALSE, identity.m);
    if (!depthOnly) glUniformMatrix3fv(uNormalMat_, 1, GL_FALSE, identity3);
    for (const auto& [dist, index] : order_) {
      const Batch& b = batches_[index];
      if (!depthOnly) useLights(b.lights);
      glBindVertexArray(b.vao);
      glDrawElements(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr);
      ++stats.drawCalls;
      if (!depthOnly) ++stats.staticBatches;
    }
    int boundShape = -1;
    for (const DrawItem& it : items_) {
      const eng::MeshRenderer* mr = it.renderer;
      const PrimitiveMesh& pm = primitives_[static_cast<int>(mr->primitive)];
      glUniformMatrix4fv(uModel, 1, GL_FALSE, it.model);
      if (!depthOnly) {
        glUniformMatrix3fv(uNormalMat_, 1, GL_FALSE, it.normal);
        useLights(it.lights);
        glVertexAttrib4f(3, mr->color.r, mr->color.g, mr->color.b, mr->color.a);
        glVertexAttrib3f(4, mr->emission.r, mr->emission.g, mr->emission.b);
        glVertexAttrib1f(5, it.layer);
      }
      if (it.mirrored) glFrontFace(GL_CCW);
      if (it.gpuModel) {
        DrawModel(*it.gpuModel, *mr, depthOnly, stats);
        boundShape = -1;
      } else {
        if (static_cast<int>(mr->primitive) != boundShape) {
          boundShape = static_cast<int>(mr->primitive);
          glBindVertexArray(pm.vao);
        }
        glDrawElements(GL_TRIANGLES, pm.count, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        if (!depthOnly) ++stats.dynamicMeshes;
      }
      if (it.mirrored) glFrontFace(GL_CW);
    }
  };
  glUseProgram(depthProgram_);
  glUniformMatrix4fv(uDepthViewProj_, 1, GL_FALSE, viewProj.m);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  pass(true);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_FALSE);
  glUseProgram(program_);
  pass(false);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

const SceneRenderer::GpuModel& SceneRenderer::Upload(eng::Engine& engine, const std::shared_ptr<const eng::ModelData>& model) {
  auto it = gpuModels_.find(model.get());
  if (it != gpuModels_.end()) return it->second;
  GpuModel& gm = gpuModels_[model.get()];
  gm.data = model;
  Mesh mesh = ModelMesh(*model, gm.parts);
  UploadMesh(mesh.vertices, mesh.indices, false, gm.vao, gm.vbo, gm.ibo);
  glBindVertexArray(0);
  gm.radius = model->radius;
  gm.layers = ModelLayers(engine, *model);
  return gm;
}

std::vector<float> SceneRenderer::ModelLayers(eng::Engine& engine, const eng::ModelData& model) {
  std::vector<float> layers;
  for (const eng::ModelMaterial& m : model.materials) layers.push_back(static_cast<float>(layers_.Layer(engine, m.texture)));
  return layers;
}

void SceneRenderer::DrawModel(const GpuModel& gm, const eng::MeshRenderer& mr, bool depthOnly, FrameStats& stats) {
  glBindVertexArray(gm.vao);
  for (const PartRange& r : gm.parts) {
    if (!depthOnly) {
      const eng::Color& m = gm.data->materials[r.material].color;
      glVertexAttrib4f(3, m.r * mr.color.r, m.g * mr.color.g, m.b * mr.color.b, m.a * mr.color.a);
      glVertexAttrib1f(5, gm.layers[r.material]);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(r.first) * sizeof(uint32_t)));
    ++stats.drawCalls;
  }
  if (!depthOnly) ++stats.dynamicMeshes;
}

}  // namespace render
