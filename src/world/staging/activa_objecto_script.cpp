/*
 * Switches the Activa object on when something tagged Player enters or the Activate operation is
 * called; nothing here switches it off.
 */
#include "world/staging/activa_objecto_script.h"

void ActivaObjectoScript::Reflect(eng::TypeBuilder<ActivaObjectoScript>& t) {
  t.field("Activa", &ActivaObjectoScript::Activa);
  t.op("Activate", &ActivaObjectoScript::Activate);
}
ENG_REGISTER_COMPONENT(ActivaObjectoScript);

void ActivaObjectoScript::OnTriggerEnter(eng::GameObject& other) {
  if (other.CompareTag("Player")) Activate();
}

void ActivaObjectoScript::Activate() {
  if (Activa) Activa->SetActive(true);
}
