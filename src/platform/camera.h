// The camera: projection settings and the clear colour for the renderer. The
// view is its object's world pose (+Z forward, +Y up). The main camera is the
// enabled one tagged "Viewpoint", else the first enabled camera.
#pragma once

#include "platform/math.h"
#include "platform/objects.h"
#include "platform/registry.h"

namespace eng {

class Camera : public Component {
 public:
  static void Reflect(TypeBuilder<Camera>& t);
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.05f;
  float farClipPlane = 100.0f;
  Color backgroundColor{0, 0, 0, 1};

  // The scene's main camera, or nullptr when it has no enabled camera.
  static Camera* Main(Scene& scene);
};

}  // namespace eng
