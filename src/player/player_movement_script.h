// Walking for a physics-body player driven directly by an on-screen joystick.
#pragma once

#include "platform/objects.h"
#include "platform/physics.h"
#include "platform/registry.h"

class FixedJoystick;

class PlayerMovementScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<PlayerMovementScript>& t);

  float horizontal_move = 0;
  float vertical_move = 0;

 private:
  eng::Vec3 dir;
  eng::Ref<eng::RigidBody> _rb;

 public:
  float speed = 0;
  eng::Ref<FixedJoystick> joystick;

  void Start() override;
  void Update() override;
  void Walk(eng::Vec3 direction);
};

// Joystick values strictly inside (-0.1, 0.1) count as centred.
float JoystickDeadZone(float v);
