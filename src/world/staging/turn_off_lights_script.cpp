/*
 * Plays a blackout sound while swapping one list of lamps for another, and unlocks a door as a
 * separate operation. Neither operation calls the other, so a scene that wants both has to invoke
 * both. Start fetches the audio source from the same object; without one the lamps still swap,
 * silently.
 */
#include "world/staging/turn_off_lights_script.h"

#include "common/script_calls.h"
#include "world/doors/door.h"
#include "world/object_lists.h"

void TurnOffLightsScript::Reflect(eng::TypeBuilder<TurnOffLightsScript>& t) {
  t.field("_lights_off", &TurnOffLightsScript::_lights_off)
      .field("Lights", &TurnOffLightsScript::Lights)
      .field("Presence_Lights", &TurnOffLightsScript::Presence_Lights)
      .field("Door_To_Unlock", &TurnOffLightsScript::Door_To_Unlock);
  t.op("TurnOff", &TurnOffLightsScript::TurnOff).op("UnlockDoor", &TurnOffLightsScript::UnlockDoor);
}
ENG_REGISTER_COMPONENT(TurnOffLightsScript);

void TurnOffLightsScript::Start() { _audio.Reset(gameObject().GetComponent<eng::AudioSource>()); }

void TurnOffLightsScript::TurnOff() {
  if (_audio) _audio->PlayOneShot(_lights_off, 1.0f);
  world::SetAllActive(Lights, false);
  // Switched on last, so an object in both lists stays lit.
  world::SetAllActive(Presence_Lights, true);
}

void TurnOffLightsScript::UnlockDoor() {
  if (Door_To_Unlock)
    Door_To_Unlock->UnlockDoor();
  else
    game::LogContentProblem(*this, "Door_To_Unlock", "no door set: nothing to unlock");
}
