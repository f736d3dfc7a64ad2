#include "platform/meshes.h"

namespace eng {

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.field("primitive", &MeshRenderer::primitive)
      .field("color", &MeshRenderer::color)
      .field("texture", &MeshRenderer::texture)
      .field("emission", &MeshRenderer::emission)
      .field("isStatic", &MeshRenderer::isStatic);
}

ENG_REGISTER_COMPONENT(MeshRenderer);

}  // namespace eng
