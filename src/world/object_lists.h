// Lists of scene objects that level-staging components switch together.
#pragma once

#include <vector>

#include "platform/objects.h"

namespace world {

// Switches every object of the list on or off, in list order (empty entries are skipped).
void SetAllActive(const std::vector<eng::Ref<eng::GameObject>>& objects, bool on);

}  // namespace world
