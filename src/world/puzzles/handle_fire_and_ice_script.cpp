/*
 * Switches the IceNKey object off on request; an empty reference is ignored, and nothing here
 * switches it back on.
 */
#include "world/puzzles/handle_fire_and_ice_script.h"

void HandleFireAndIceScript::Reflect(eng::TypeBuilder<HandleFireAndIceScript>& t) {
  t.field("IceNKey", &HandleFireAndIceScript::IceNKey);
  t.op("DeactivateSec", &HandleFireAndIceScript::DeactivateSec);
}
ENG_REGISTER_COMPONENT(HandleFireAndIceScript);

void HandleFireAndIceScript::DeactivateSec() {
  if (IceNKey) IceNKey->SetActive(false);
}
