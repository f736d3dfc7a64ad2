/*
 * Turns joystick deflection into looking around: the vertical axis pitches this object and the
 * horizontal axis yaws Player_Body, with the same dead zone as walking.
 */
#include "player/player_rotate_script.h"

#include "player/fixed_joystick.h"
#include "player/player_movement_script.h"

void PlayerRotateScript::Reflect(eng::TypeBuilder<PlayerRotateScript>& t) {
  t.field("horizontal_move", &PlayerRotateScript::horizontal_move).state()
      .field("vertical_move", &PlayerRotateScript::vertical_move).state()
      .field("speed", &PlayerRotateScript::speed).unit("degrees a frame at full axis")
      .field("Player_Body", &PlayerRotateScript::Player_Body)
      .field("joystick", &PlayerRotateScript::joystick);
}
ENG_REGISTER_COMPONENT(PlayerRotateScript);

void PlayerRotateScript::Update() {
  horizontal_move = joystick ? JoystickDeadZone(joystick->Horizontal()) : 0.0f;
  vertical_move = joystick ? JoystickDeadZone(joystick->Vertical()) : 0.0f;

  // The sign is flipped, so a vertical axis of 0.5 at speed 2 turns by -1 degree about x.
  transform().Rotate(eng::Vec3(-vertical_move * speed, 0, 0));
  if (Player_Body) Player_Body->Rotate(eng::Vec3(0, horizontal_move * speed, 0));

  // Angles are read back after both turns so this update's motion is kept while roll is dropped.
  // The body keeps yaw alone.
  eng::Vec3 own = transform().eulerAngles();
  transform().SetEulerAngles(eng::Vec3(own.x, own.y, 0));
  if (Player_Body) Player_Body->SetEulerAngles(eng::Vec3(0, Player_Body->eulerAngles().y, 0));
}

void PlayerRotateScript::Rotate(eng::Vec3) {}
