/*
 * Switches one lamp by writing its intensity, leaving the light component itself enabled. Start
 * has to run before the first toggle: it stores the scene intensity that later toggles restore,
 * then applies the On flag to the lamp.
 */
#include "world/staging/on_off_light_script.h"

#include "common/script_calls.h"
#include "platform/engine.h"
#include "world/object_lists.h"

void OnOffLightScript::Reflect(eng::TypeBuilder<OnOffLightScript>& t) {
  t.field("_Light", &OnOffLightScript::_Light).field("On", &OnOffLightScript::On).state();
  t.op("ChangeLightState", &OnOffLightScript::ChangeLightState);
}
ENG_REGISTER_COMPONENT(OnOffLightScript);

void OnOffLightScript::Start() {
  _audiosource.Reset(gameObject().GetComponent<eng::AudioSource>());
  if (!_Light) {
    game::LogContentProblem(*this, "_Light", "no lamp set: the switch only clicks");
    return;
  }
  // Read before the next line can write 0: a lamp set to 2.5 with On false is stored as 2.5, goes
  // dark, and returns to 2.5 at the first toggle.
  _light_int = _Light->intensity;
  _Light->intensity = On ? _light_int : 0.0f;
}

void OnOffLightScript::ChangeLightState() {
  // A lamp whose object is switched off (a blackout, the entity) keeps its
  // state: the switch only clicks.
  if (_Light && _Light->gameObject().activeInHierarchy()) {
    // The lamp's actual intensity decides the direction; On is only brought into line with the
    // result.
    if (_Light->intensity != 0.0f) {
      On = false;
      _Light->intensity = 0.0f;
    } else {
      On = true;
      _Light->intensity = _light_int;
    }
  }
  if (_audiosource) _audiosource->Play();
}
