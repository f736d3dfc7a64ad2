/*
 * Publishes the component's fields to the type registry, then on creation resets bad numbers to
 * defaults and fetches any named model from the engine-wide ModelCache.
 */
#include "platform/meshes.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/model_file.h"
#include "platform/scene.h"

namespace eng {

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.field("primitive", &MeshRenderer::primitive)
      .field("model", &MeshRenderer::model)
      .field("color", &MeshRenderer::color)
      .field("texture", &MeshRenderer::texture)
      .field("tiling", &MeshRenderer::tiling)
      .field("emission", &MeshRenderer::emission)
      .field("isStatic", &MeshRenderer::isStatic)
      .field("opacity", &MeshRenderer::opacity);
}

void MeshRenderer::Awake() {
  // NaN fails this test too; 1000 passes, while 1000.5 or -1 is reported and becomes 0.
  if (!(std::isfinite(tiling) && tiling >= 0 && tiling <= 1000)) {
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "tiling",
                               "expected 0 (stretch) or metres up to 1000");
    tiling = 0;
  }
  // Not a clamp: -0.2 becomes 1, fully opaque, rather than 0, which would hide the object.
  if (!(std::isfinite(opacity) && opacity >= 0 && opacity <= 1)) {
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "opacity", "expected 0 to 1");
    opacity = 1;
  }
  // mesh_ stays null here as after a failed load, so only `model` tells "draw the primitive" from
  // "draw nothing".
  if (model.empty()) return;
  std::string error;
  mesh_ = engine().service<ModelCache>().Get(model, error);
  if (!mesh_)
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "model",
                               "\"" + model + "\": " + error + " (drawn without its mesh)");
}

ENG_REGISTER_COMPONENT(MeshRenderer);

}  // namespace eng
