/*
 * Each update reads the joystick's two axes, lays them on the XZ plane as a direction and passes
 * it to Walk, which sets the body's velocity. Start has to find the body first, since Walk does
 * nothing without one.
 */
#include "player/player_movement_script.h"

#include <cmath>

#include "player/fixed_joystick.h"

void PlayerMovementScript::Reflect(eng::TypeBuilder<PlayerMovementScript>& t) {
  t.field("horizontal_move", &PlayerMovementScript::horizontal_move).state()
      .field("vertical_move", &PlayerMovementScript::vertical_move).state()
      .field("speed", &PlayerMovementScript::speed).unit("units/s")
      .field("joystick", &PlayerMovementScript::joystick);
}
ENG_REGISTER_COMPONENT(PlayerMovementScript);

float JoystickDeadZone(float v) { return std::fabs(v) < 0.1f ? 0.0f : v; }

void PlayerMovementScript::Start() { _rb.Reset(gameObject().GetComponent<eng::RigidBody>()); }

void PlayerMovementScript::Update() {
  horizontal_move = joystick ? JoystickDeadZone(joystick->Horizontal()) : 0.0f;
  vertical_move = joystick ? JoystickDeadZone(joystick->Vertical()) : 0.0f;
  eng::Vec3 d(horizontal_move, 0, vertical_move);
  // Normalizing drops how far the stick is pushed: (0.3, 0.4) and (0.6, 0.8) walk equally fast. A
  // zero vector has no direction, so it bypasses Normalized.
  dir = d.SqrLength() > 0 ? d.Normalized() : eng::Vec3::Zero();
  Walk(dir);
}

void PlayerMovementScript::Walk(eng::Vec3 direction) {
  if (_rb) _rb->SetVelocity(direction * speed);
}
