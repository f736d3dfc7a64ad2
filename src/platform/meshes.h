// Meshes: a component that draws one of the content's primitive shapes with a
// simple material. Composite models are object hierarchies of these. The
// component is plain data (the simulator loads it headless); the windowed
// game's renderer draws it.
#pragma once

#include <string>

#include "platform/math.h"
#include "platform/objects.h"
#include "platform/registry.h"

namespace eng {

// Unit shapes centred on the object's origin: a 1 m cube, a 1 × 1 m plane
// facing up (+Y), a cylinder and a capsule 2 m tall with radius 0.5 (like the
// usual engine primitives), a sphere of diameter 1. The object's scale sizes them.
enum class Primitive { Box, Plane, Cylinder, Sphere, Capsule };

class MeshRenderer : public Component {
 public:
  static void Reflect(TypeBuilder<MeshRenderer>& t);
  Primitive primitive = Primitive::Box;
  Color color = Color::White();
  // Content-relative image file ("textures/wall.png"), "" for plain colour.
  std::string texture;
  // Light the surface gives off itself (added after lighting, not fogged away entirely).
  Color emission = Color::Black();
  // Never moves: the renderer merges static meshes into a few batches.
  bool isStatic = false;
};

}  // namespace eng

ENG_ENUM(eng::Primitive, "box", "plane", "cylinder", "sphere", "capsule");
