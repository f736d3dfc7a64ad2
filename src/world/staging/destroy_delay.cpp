/*
 * Starts a routine in Start that waits destroyDelay seconds and then destroys the whole object,
 * not just this component.
 */
#include "world/staging/destroy_delay.h"

#include "platform/scene.h"

void DestroyDelay::Reflect(eng::TypeBuilder<DestroyDelay>& t) { t.field("destroyDelay", &DestroyDelay::destroyDelay).unit("s"); }
ENG_REGISTER_COMPONENT(DestroyDelay);

void DestroyDelay::Start() { StartRoutine(DestroyAfterDelay()); }

eng::Routine DestroyDelay::DestroyAfterDelay() {
  co_await eng::WaitSeconds(destroyDelay);
  scene().Destroy(&gameObject());
}
