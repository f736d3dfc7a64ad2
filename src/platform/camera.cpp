/*
 * Picks the scene's main camera by walking its components, and registers the camera's fields by
 * name.
 */
#include "platform/camera.h"

#include "platform/scene.h"

namespace eng {

Camera* Camera::Main(Scene& scene) {
  Camera* first = nullptr;
  for (Component* c : scene.components()) {
    auto* cam = dynamic_cast<Camera*>(c);
    if (!cam || !cam->isActiveAndEnabled()) continue;
    if (cam->gameObject().CompareTag("Viewpoint")) return cam;
    // An untagged camera is only remembered, because a tagged one may still follow. Inactive or
    // disabled cameras were skipped above, tagged or not.
    if (!first) first = cam;
  }
  return first;
}

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("backgroundColor", &Camera::backgroundColor);
}

ENG_REGISTER_COMPONENT(Camera);

}  // namespace eng
