/*
 * Plays an elevator ride as one timed routine: the player is locked, the screen goes black after
 * 0.6 seconds, the player is moved, and 2 seconds later the view and the controls return. The lock
 * therefore lasts about 2.6 seconds. Missing references skip their own step and the ride goes on.
 */
#include "world/staging/elevator_script.h"

#include "common/script_calls.h"
#include "world/object_lists.h"
#include "world/player_body.h"

void ElevatorScript::Reflect(eng::TypeBuilder<ElevatorScript>& t) {
  t.field("_audio", &ElevatorScript::_audio)
      .field("Sounds", &ElevatorScript::Sounds)
      .field("_player", &ElevatorScript::_player)
      .field("Point_To_Teleport", &ElevatorScript::Point_To_Teleport)
      .field("Black_Panel", &ElevatorScript::Black_Panel);
  t.op("StartElevator", &ElevatorScript::StartElevator);
  // The name the interaction ray calls a lift's button by.
  t.op("StartElevatorRoutine", &ElevatorScript::StartElevator);
}
ENG_REGISTER_COMPONENT(ElevatorScript);

void ElevatorScript::StartElevator() { StartRoutine(Ride()); }

eng::Routine ElevatorScript::Ride() {
  PlaySound(0);
  SetPlayerLocked(true);
  co_await eng::WaitSeconds(0.6f);
  if (Black_Panel) Black_Panel->SetActive(true);
  PlaySound(2);
  // Done after the panel is shown, so the jump is hidden behind it. Only the position is set here,
  // not the rotation.
  if (_player && Point_To_Teleport) _player->transform().SetPosition(Point_To_Teleport->position());
  co_await eng::WaitSeconds(2.0f);
  if (Black_Panel) Black_Panel->SetActive(false);
  SetPlayerLocked(false);
  PlaySound(1);
  co_await eng::WaitSeconds(0.6f);
}

void ElevatorScript::PlaySound(size_t index) {
  // A list shorter than three rides silently for the missing sounds.
  if (_audio && index < Sounds.size()) _audio->PlayOneShot(Sounds[index]);
}

// Looks the component up on each call; when it is missing, both the lock and the unlock log the
// problem.
void ElevatorScript::SetPlayerLocked(bool locked) {
  auto* pc = _player ? _player->GetComponent<PlayerBody>() : nullptr;
  if (pc)
    pc->locked = locked;
  else
    game::LogContentProblem(*this, "_player", "no PlayerController on the player object");
}
