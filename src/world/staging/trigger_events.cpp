/*
 * Invokes interactEvent on the player's first entry and records that in activated. LoadState reads
 * the same flag and stays silent while it is false, so the flag must be restored before LoadState
 * runs.
 */
#include "world/staging/trigger_events.h"

void TriggerEvents::Reflect(eng::TypeBuilder<TriggerEvents>& t) {
  t.field("interactEvent", &TriggerEvents::interactEvent)
      .field("activated", &TriggerEvents::activated).state()
      .field("OnSaveEvent", &TriggerEvents::OnSaveEvent);
  t.op("LoadState", &TriggerEvents::LoadState);
}
ENG_REGISTER_COMPONENT(TriggerEvents);

void TriggerEvents::OnTriggerEnter(eng::GameObject& other) {
  if (!other.CompareTag("Player") || activated) return;
  interactEvent.Invoke();
  activated = true;
}

void TriggerEvents::LoadState() {
  if (activated) OnSaveEvent.Invoke();
}
