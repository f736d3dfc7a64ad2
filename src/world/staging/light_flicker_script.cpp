#include "world/staging/light_flicker_script.h"

#include "common/script_calls.h"
#include "platform/engine.h"
#include "world/object_lists.h"

void LightFlickerScript::Reflect(eng::TypeBuilder<LightFlickerScript>& t) {}
ENG_REGISTER_COMPONENT(LightFlickerScript);

void LightFlickerScript::Start() {
  _light.Reset(gameObject().GetComponent<eng::Light>());
  if (!_light) {
    game::LogContentProblem(*this, "Light", "no light on this object: nothing flickers");
    return;
  }
  range = _light->range;
  StartRoutine(Flicker());
}

eng::Routine LightFlickerScript::Flicker() {
  // One routine for the component's whole life: a fresh routine per phase
  // would allocate every phase.
  for (;;) {
    _timer = engine().random().Range(0.3f, 2.0f);
    if (_light) _light->range = _on ? 0.0f : range;
    co_await eng::WaitSeconds(_timer);
    _on = !_on;
  }
}
