/*
 * Forwards a use of one door side to the shared door, passing doorSideID so that the door can
 * choose its opening clip; without a door the call does nothing. The hint text is picked through
 * LocalizedText.
 */
#include "world/doors/door_siders.h"

#include "common/script_calls.h"
#include "world/doors/door.h"

void DoorSiders::Reflect(eng::TypeBuilder<DoorSiders>& t) {
  t.field("doorSideID", &DoorSiders::doorSideID)
      .field("genDoor", &DoorSiders::genDoor)
      .field("hint", &DoorSiders::hint)
      .field("hint_pt", &DoorSiders::hint_pt)
      .field("hint_es", &DoorSiders::hint_es);
  t.op("InteractWithDoor", &DoorSiders::InteractWithDoor);
}
ENG_REGISTER_COMPONENT(DoorSiders);

void DoorSiders::InteractWithDoor() {
  if (genDoor) genDoor->InteractDoor(doorSideID);
}

const std::string& DoorSiders::getHint() { return game::LocalizedText(engine(), hint, hint_pt, hint_es); }
