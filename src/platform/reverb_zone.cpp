/*
 * Exposes a reverb box to the scene loader, tests points against it and enlists it with its scene.
 */
#include "platform/reverb_zone.h"

#include <cmath>

#include "platform/scene.h"

namespace eng {

void ReverbZone::Reflect(TypeBuilder<ReverbZone>& t) {
  t.field("preset", &ReverbZone::preset)
      .field("center", &ReverbZone::center)
      .field("size", &ReverbZone::size)
      .field("blendSeconds", &ReverbZone::blendSeconds);
}

bool ReverbZone::Contains(Vec3 world) const {
  // Object scale is ignored; size.x = 4 accepts local x from -2 to 2, faces included.
  Vec3 local = transform().rotation().Inverse() * (world - transform().position()) - center;
  return std::fabs(local.x) <= size.x * 0.5f && std::fabs(local.y) <= size.y * 0.5f &&
         std::fabs(local.z) <= size.z * 0.5f;
}

void ReverbZone::Awake() { AddReverbZone(scene(), this); }
// Pairs with Awake, so a disabled zone stays enlisted.
void ReverbZone::OnDestroy() { RemoveReverbZone(scene(), this); }

ENG_REGISTER_COMPONENT(ReverbZone);

}  // namespace eng
