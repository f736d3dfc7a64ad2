// Looking for a physics-body player driven directly by an on-screen joystick.
// Turning is per frame (no frame-time factor), as the joystick scenes expect.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"

class FixedJoystick;

class PlayerRotateScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<PlayerRotateScript>& t);

  float horizontal_move = 0;
  float vertical_move = 0;

 private:
  eng::Vec3 dir;

 public:
  float speed = 0;
  eng::Ref<eng::Transform> Player_Body;
  eng::Ref<FixedJoystick> joystick;

  void Update() override;
  void Rotate(eng::Vec3 _dir);
};
