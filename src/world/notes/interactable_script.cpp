/*
 * Writes the object's name to the developer log when used; Interact is virtual, so a derived type
 * can replace this.
 */
#include "world/notes/interactable_script.h"

#include "platform/engine.h"

void InteractableScript::Reflect(eng::TypeBuilder<InteractableScript>& t) {
  t.field("radius", &InteractableScript::radius).unit("units");
  t.op("Interact", &InteractableScript::Interact);
}

void InteractableScript::Interact() { engine().log().Info("Interacting with " + gameObject().name()); }

ENG_REGISTER_COMPONENT(InteractableScript);
