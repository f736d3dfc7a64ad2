// Meshes: a component that draws one of the content's primitive shapes with a
// simple material. Composite models are object hierarchies of these. The
// component is plain data (the simulator loads it headless); the windowed
// game's renderer draws it.
#pragma once

#include <memory>
#include <string>

#include "platform/math.h"
#include "platform/objects.h"
#include "platform/registry.h"

namespace eng {

struct ModelData;

// Unit shapes centred on the object's origin: a 1 m cube, a 1 × 1 m plane
// facing up (+Y), a cylinder and a capsule 2 m tall with radius 0.5 (like the
// usual engine primitives), a sphere of diameter 1. The object's scale sizes them.
enum class Primitive { Box, Plane, Cylinder, Sphere, Capsule };

class MeshRenderer : public Component {
 public:
  static void Reflect(TypeBuilder<MeshRenderer>& t);
  void Awake() override;
  Primitive primitive = Primitive::Box;
  // Content-relative model file ("models/bed.hmdl"): drawn instead of the
  // primitive, its materials' colours tinted by `color`. A file that cannot be
  // loaded is a configuration error and the object draws nothing.
  std::string model;
  // Metres per repeat of the texture on a static box or plane, so that a long
  // wall repeats its tile instead of stretching it; 0 stretches the texture
  // once over each face.
  float tiling = 0;
  Color color = Color::White();
  // Content-relative image file ("textures/wall.png"), "" for plain colour.
  std::string texture;
  // Light the surface gives off itself (added after lighting, not fogged away entirely).
  Color emission = Color::Black();
  // 1 opaque; below it the surface is see-through (drawn blended after the
  // opaque ones, farthest first, casting no shadow); 0 draws nothing.
  float opacity = 1.0f;
  // Never moves: the renderer merges static meshes into a few batches.
  bool isStatic = false;

  // The loaded model (null without one or when it failed), set on creation.
  const std::shared_ptr<const ModelData>& mesh() const { return mesh_; }

 private:
  std::shared_ptr<const ModelData> mesh_;
};

}  // namespace eng

ENG_ENUM(eng::Primitive, "box", "plane", "cylinder", "sphere", "capsule");
