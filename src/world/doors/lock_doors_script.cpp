/*
 * Sets the locked flag on each listed door, skipping empty references; state and locksCount keep
 * their values.
 */
#include "world/doors/lock_doors_script.h"

#include "world/doors/door.h"

void LockDoorsScript::Reflect(eng::TypeBuilder<LockDoorsScript>& t) {
  t.field("Doors_To_Lock", &LockDoorsScript::Doors_To_Lock);
  t.op("LockDoors", &LockDoorsScript::LockDoors);
}
ENG_REGISTER_COMPONENT(LockDoorsScript);

void LockDoorsScript::LockDoors() {
  for (auto& d : Doors_To_Lock)
    if (d) d->locked = true;
}
