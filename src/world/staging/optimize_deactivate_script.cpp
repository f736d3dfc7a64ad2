/*
 * Swaps two lists of objects when the player enters a trigger, the two flags choosing which list
 * comes on. With neither flag set, entering changes nothing. ActivateFirstFloor is also a
 * registered operation and reads no flag, so it can be invoked without a trigger entry.
 */
#include "world/staging/optimize_deactivate_script.h"

#include "world/object_lists.h"

void OptimizeDeactivateScript::Reflect(eng::TypeBuilder<OptimizeDeactivateScript>& t) {
  t.field("FirstFloor", &OptimizeDeactivateScript::FirstFloor)
      .field("SecondFloor", &OptimizeDeactivateScript::SecondFloor)
      .field("First", &OptimizeDeactivateScript::First)
      .field("Second", &OptimizeDeactivateScript::Second);
  t.op("ActivateFirstFloor", &OptimizeDeactivateScript::ActivateFirstFloor);
}
ENG_REGISTER_COMPONENT(OptimizeDeactivateScript);

void OptimizeDeactivateScript::OnTriggerEnter(eng::GameObject& other) {
  if (!other.CompareTag("Player")) return;
  if (FirstFloor) ActivateFirstFloor();
  // Checked second, so a volume with both flags leaves the second floor on.
  if (SecondFloor) {
    world::SetAllActive(Second, true);
    world::SetAllActive(First, false);
  }
}

void OptimizeDeactivateScript::ActivateFirstFloor() {
  // Second goes off before First comes on, so an object listed in both ends up active.
  world::SetAllActive(Second, false);
  world::SetAllActive(First, true);
}
