// Skinned meshes: a model whose vertices follow bones. The bones are child
// objects of the figure, found by the paths the model file names, so clip
// tracks and animators move them like any other object. Skinning itself is a
// pure function of the bind pose and the bones' poses (no GL); the windowed
// game's renderer draws the result.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/objects.h"
#include "platform/registry.h"

namespace eng {

struct ModelData;
struct ModelPart;
struct ModelVertex;

// An affine map: x' = axis[0] * x.x + axis[1] * x.y + axis[2] * x.z + origin.
struct Affine {
  Vec3 axis[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
  Vec3 origin;

  static Affine Pose(Vec3 position, Quat rotation, Vec3 scale = Vec3::One());
  Vec3 Point(Vec3 p) const { return axis[0] * p.x + axis[1] * p.y + axis[2] * p.z + origin; }
  Vec3 Direction(Vec3 d) const { return axis[0] * d.x + axis[1] * d.y + axis[2] * d.z; }
  Affine operator*(const Affine& o) const;  // o first, then this
  // The inverse; a degenerate map (a zero scale) inverts to the identity.
  Affine Inverse() const;
};

// Per bone, the map from the figure's bind space to where the bone now puts
// it: figure⁻¹ · bone · bind⁻¹, all in the figure's space.
void BoneMatrices(const ModelData& model, const Affine& figureWorld, const std::vector<Affine>& boneWorld,
                  std::vector<Affine>& out);

// The part's vertices moved by their weighted bones (normals turned and
// renormalised). `bones` holds one matrix per bone of the model.
void SkinVertices(const ModelPart& part, const std::vector<Affine>& bones, std::vector<ModelVertex>& out);

// Per bone, the farthest any vertex it weighs lies from its bind position.
std::vector<float> BoneReach(const ModelData& model);
// A radius around the figure's origin that holds every skinned vertex for
// these bone matrices, found from the bones alone (no vertex is moved).
float SkinnedRadius(const ModelData& model, const std::vector<float>& reach, const std::vector<Affine>& bones);

class SkinnedMeshRenderer : public Component {
 public:
  static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t);
  void Awake() override;
  // Content-relative model file with a skin ("models/stalker.hmdl"); its
  // materials' colours are tinted by `color`.
  std::string model;
  Color color = Color::White();
  Color emission = Color::Black();
  // 1 opaque; below it the surface is see-through (drawn blended after the
  // opaque ones, farthest first, casting no shadow); 0 draws nothing.
  float opacity = 1.0f;

  // The loaded model (null when it failed), set on creation.
  const std::shared_ptr<const ModelData>& mesh() const { return mesh_; }
  // True when every bone of the model was found under the figure.
  bool bound() const { return bound_; }
  // The bones' matrices for this frame (see BoneMatrices); all identity, the
  // bind pose, when a bone is missing or gone.
  void CurrentBones(std::vector<Affine>& out) const;
  // At the scene's load, for a figure not yet awake: reads its model and
  // keeps room for its bones (Awake then allocates nothing).
  void Prepare();

 private:
  std::shared_ptr<const ModelData> mesh_;
  std::vector<Ref<Transform>> bones_;
  mutable std::vector<Affine> world_;  // the bones' world poses, kept so a frame allocates nothing
  bool bound_ = false;
};

}  // namespace eng
