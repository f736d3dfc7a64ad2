/*
 * Ties a scene-wired event to an operation that can be called by name: calling InteractCall does
 * nothing but invoke interactEvent.
 */
#include "player/interact_call_event.h"

void InteractCallEvent::Reflect(eng::TypeBuilder<InteractCallEvent>& t) {
  t.field("interactEvent", &InteractCallEvent::interactEvent);
  t.op("InteractCall", &InteractCallEvent::InteractCall);
}
ENG_REGISTER_COMPONENT(InteractCallEvent);

void InteractCallEvent::InteractCall() { interactEvent.Invoke(); }
