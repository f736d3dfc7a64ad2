#include "world/staging/flashlight_script.h"

#include "platform/lights.h"

void FlashlightScript::Reflect(eng::TypeBuilder<FlashlightScript>& t) {
  t.field("FlashLight_ON", &FlashlightScript::FlashLight_ON).state();
  t.op("ChangeFlashLightState", &FlashlightScript::ChangeFlashLightState);
}
ENG_REGISTER_COMPONENT(FlashlightScript);

// The flag starts lit whatever the light's own state is: the first toggle
// therefore always switches the light off.
void FlashlightScript::Start() { FlashLight_ON = true; }

void FlashlightScript::ChangeFlashLightState() {
  FlashLight_ON = !FlashLight_ON;
  if (auto* light = gameObject().GetComponent<eng::Light>()) light->SetEnabled(FlashLight_ON);
}
