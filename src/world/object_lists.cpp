/*
 * Forwards one active flag to each non-empty reference, front to back.
 */
#include "world/object_lists.h"

namespace world {

void SetAllActive(const std::vector<eng::Ref<eng::GameObject>>& objects, bool on) {
  for (const auto& o : objects)
    if (o) o->SetActive(on);
}

}  // namespace world
