/*
 * Moves the vertices of a model with the bones of a figure in the scene. Awake fetches the model
 * from the engine's cache and ties each of its bones to a child transform. CurrentBones then reads
 * those transforms and has BoneMatrices turn them into one map per bone, from the modelled pose to
 * the current one, in the figure's own space. SkinVertices blends these maps for each vertex,
 * while BoneReach and SkinnedRadius bound the result without visiting the vertices again. If the
 * bones cannot be bound, the figure keeps its bind pose.
 */
#include "platform/skinned_mesh.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/model_file.h"
#include "platform/scene.h"

namespace eng {

// Each axis is the image of a unit vector, scaled along the figure's own axes before it is
// rotated.
Affine Affine::Pose(Vec3 position, Quat rotation, Vec3 scale) {
  Affine a;
  a.axis[0] = rotation * Vec3::Right() * scale.x;
  a.axis[1] = rotation * Vec3::Up() * scale.y;
  a.axis[2] = rotation * Vec3::Forward() * scale.z;
  a.origin = position;
  return a;
}

// The product applies the right-hand map first, then this one.
Affine Affine::operator*(const Affine& o) const {
  Affine r;
  for (int i = 0; i < 3; ++i) r.axis[i] = Direction(o.axis[i]);
  r.origin = Point(o.origin);
  return r;
}

Affine Affine::Inverse() const {
  const Vec3 &a = axis[0], &b = axis[1], &c = axis[2];
  const Vec3 bc = Vec3::Cross(b, c), ca = Vec3::Cross(c, a), ab = Vec3::Cross(a, b);
  const float det = Vec3::Dot(a, bc);
  // A flattened or nearly flattened map has no usable inverse and gives the default Affine. A
  // uniform scale of 0.00001 has a determinant of about 1e-15 and ends here; the negation also
  // catches NaN.
  if (!(std::fabs(det) > 1e-12f)) return {};
  // The rows of the inverse are the cross products over the determinant.
  const Vec3 r0 = bc * (1 / det), r1 = ca * (1 / det), r2 = ab * (1 / det);
  Affine inv;
  // The rows are spread over the axes, because an Affine stores columns.
  inv.axis[0] = {r0.x, r1.x, r2.x};
  inv.axis[1] = {r0.y, r1.y, r2.y};
  inv.axis[2] = {r0.z, r1.z, r2.z};
  // Needs the inverse axes set above: undoing the move means taking the origin back through them.
  inv.origin = -inv.Direction(origin);
  return inv;
}

void BoneMatrices(const ModelData& model, const Affine& figureWorld, const std::vector<Affine>& boneWorld,
                  std::vector<Affine>& out) {
  out.assign(model.bones.size(), Affine{});
  // An incomplete set of bones leaves all maps at their default, which is how CurrentBones asks
  // for the bind pose.
  if (boneWorld.size() != model.bones.size()) return;
  const Affine toFigure = figureWorld.Inverse();
  for (size_t i = 0; i < out.size(); ++i) {
    const ModelBone& b = model.bones[i];
    // Read from right to left: out of the bind pose into the bone's space, out to the world, back
    // into the figure. Without rotation or scale, take a bone bound at height 1 and now at height
    // 2 in a figure standing at x = 5: a vertex at (0, 1.5, 0) becomes (0, 0.5, 0), then (5, 2.5,
    // 0), then (0, 2.5, 0).
    out[i] = toFigure * boneWorld[i] * Affine::Pose(b.bindPosition, b.bindRotation).Inverse();
  }
}

void SkinVertices(const ModelPart& part, const std::vector<Affine>& bones, std::vector<ModelVertex>& out) {
  out.resize(part.vertices.size());
  const bool skinned = part.weights.size() == part.vertices.size() && !bones.empty();
  for (size_t i = 0; i < part.vertices.size(); ++i) {
    const ModelVertex& v = part.vertices[i];
    ModelVertex& o = out[i];
    // Copies the whole vertex, so whatever skinning does not touch is carried over, and an
    // unskinned part comes out unchanged.
    o = v;
    if (!skinned) continue;
    // Blend the bones' maps first, then move the vertex once.
    const SkinWeights& w = part.weights[i];
    // Starts from zero because the weighted maps are summed. The weights are used as given, so
    // they have to add up to 1; a smaller sum pulls the vertex towards the figure's origin.
    Affine m{{Vec3{}, Vec3{}, Vec3{}}, Vec3{}};
    for (int k = 0; k < 4; ++k) {
      if (w.weight[k] == 0 || w.bone[k] >= bones.size()) continue;
      const Affine& b = bones[w.bone[k]];
      const float f = w.weight[k];
      for (int a = 0; a < 3; ++a) m.axis[a] += b.axis[a] * f;
      m.origin += b.origin * f;
    }
    const Vec3 sp = m.Point({v.pos[0], v.pos[1], v.pos[2]});
    Vec3 sn = m.Direction({v.normal[0], v.normal[1], v.normal[2]});
    const Vec3 n{v.normal[0], v.normal[1], v.normal[2]};
    const float len = sn.Length();
    // Blending and scaling change the length, so the normal is made unit again. Where opposed
    // bones cancel it out, the modelled normal stands in and a division by almost zero is avoided.
    if (len > 1e-6f) sn = sn * (1 / len);
    else sn = n;
    o.pos[0] = sp.x, o.pos[1] = sp.y, o.pos[2] = sp.z;
    o.normal[0] = sn.x, o.normal[1] = sn.y, o.normal[2] = sn.z;
  }
}

// For each bone, the distance in the bind pose from the bone to the farthest vertex it has a
// weight on. It depends on the model alone, not on the current pose; a bone without vertices has
// reach 0.
std::vector<float> BoneReach(const ModelData& model) {
  std::vector<float> reach(model.bones.size(), 0.0f);
  for (const ModelPart& part : model.parts)
    for (size_t i = 0; i < part.weights.size() && i < part.vertices.size(); ++i) {
      const ModelVertex& v = part.vertices[i];
      const SkinWeights& w = part.weights[i];
      for (int k = 0; k < 4; ++k) {
        if (w.weight[k] == 0 || w.bone[k] >= reach.size()) continue;
        const float d = Vec3::Distance({v.pos[0], v.pos[1], v.pos[2]}, model.bones[w.bone[k]].bindPosition);
        reach[w.bone[k]] = std::max(reach[w.bone[k]], d);
      }
    }
  return reach;
}

float SkinnedRadius(const ModelData& model, const std::vector<float>& reach, const std::vector<Affine>& bones) {
  // A skinned vertex is a weighted mean of its bones' images of it, each
  // within the bone's reach (times its stretch) of where the bone now is.
  if (bones.size() != model.bones.size() || reach.size() != bones.size()) return model.radius;
  float r = 0;
  for (size_t b = 0; b < bones.size(); ++b) {
    const Affine& m = bones[b];
    const float stretch = std::sqrt(Vec3::Dot(m.axis[0], m.axis[0]) + Vec3::Dot(m.axis[1], m.axis[1]) +
                                    Vec3::Dot(m.axis[2], m.axis[2]));  // at least the longest stretch
    // An unscaled bone already has a stretch of about 1.73, the root of 3, so the bound is
    // generous: at distance 1 with reach 0.5 it gives about 1.87.
    r = std::max(r, m.Point(model.bones[b].bindPosition).Length() + reach[b] * stretch);
  }
  return r;
}

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
  t.field("model", &SkinnedMeshRenderer::model)
      .field("color", &SkinnedMeshRenderer::color)
      .field("emission", &SkinnedMeshRenderer::emission)
      .field("opacity", &SkinnedMeshRenderer::opacity);
}

void SkinnedMeshRenderer::Awake() {
  // A bad opacity is reported and replaced, and the figure still goes on to load its mesh.
  if (!(std::isfinite(opacity) && opacity >= 0 && opacity <= 1)) {
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "opacity", "expected 0 to 1");
    opacity = 1;
  }
  auto fail = [&](const std::string& what) {
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "model", "\"" + model + "\": " + what);
  };
  if (model.empty()) {
    fail("no model file");
    return;
  }
  std::string error;
  mesh_ = engine().service<ModelCache>().Get(model, error);
  if (!mesh_) {
    fail(error + " (drawn without its mesh)");
    return;
  }
  if (mesh_->bones.empty()) {
    fail("the model has no skin (drawn as it was modelled)");
    return;
  }
  bones_.clear();
  for (size_t i = 0; i < mesh_->bones.size(); ++i) {
    const std::string& path = mesh_->bones[i].path;
    Transform* bone = transform().Find(path);
    if (!bone) {
      fail("bone " + std::to_string(i) + " \"" + path + "\" is not a child of the figure (drawn in its bind pose)");
      // All or nothing: bones_[i] must match the model's bone i, so a partial list is thrown away
      // and bound_ stays false.
      bones_.clear();
      return;
    }
    bones_.emplace_back(bone);
  }
  bound_ = true;
}

void SkinnedMeshRenderer::Prepare() {
  if (model.empty() || bound_ || mesh_) return;
  // Reads the model into the engine's cache (quietly: Awake reports what is
  // wrong with it) and keeps room for its bones, so that waking the figure
  // later, in the middle of a frame, reads no file and allocates nothing.
  std::string error;
  // mesh_ stays unset, so Awake still goes through its own checks; its clear() keeps the room
  // reserved here.
  if (auto m = engine().service<ModelCache>().Get(model, error)) bones_.reserve(m->bones.size());
}

void SkinnedMeshRenderer::CurrentBones(std::vector<Affine>& out) const {
  if (!mesh_) {
    out.clear();
    return;
  }
  // The member serves as scratch space, so repeated calls reuse its memory.
  std::vector<Affine>& world = world_;
  world.clear();
  if (bound_) {
    for (const Ref<Transform>& b : bones_) {
      const Transform* t = b.get();
      if (!t) {
        // One lost bone empties the whole list, and the size check in BoneMatrices then falls back
        // to the default maps.
        world.clear();
        break;
      }
      world.push_back(Affine::Pose(t->position(), t->rotation(), t->lossyScale()));
    }
  }
  const Transform& f = transform();
  BoneMatrices(*mesh_, Affine::Pose(f.position(), f.rotation(), f.lossyScale()), world, out);
}

ENG_REGISTER_COMPONENT(SkinnedMeshRenderer);

namespace {
// Prepares the figures that are asleep when the scene has loaded (an object
// switched off in the scene file, woken by a script much later).
class FigureSystem : public SceneSystem {
 public:
  using SceneSystem::SceneSystem;
  void OnSceneLoaded() override {
    // Visits every component of the scene; Prepare returns at once for figures that already have
    // their mesh.
    for (Component* c : scene().components())
      if (auto* r = dynamic_cast<SkinnedMeshRenderer*>(c)) r->Prepare();
  }
};
// The constant exists for its initializer, which registers the system during static
// initialization.
const bool kFigureSystem =
    RegisterSceneSystem([](Scene& s) -> std::unique_ptr<SceneSystem> { return std::make_unique<FigureSystem>(s); });
}  // namespace

}  // namespace eng
