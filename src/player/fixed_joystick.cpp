/*
 * Turns presses and drags on the joystick into a stored vector that other code polls, and zeroes
 * it on release.
 */
#include "player/fixed_joystick.h"

#include "player/joystick_drag.h"

void FixedJoystick::Reflect(eng::TypeBuilder<FixedJoystick>&) {}
ENG_REGISTER_COMPONENT(FixedJoystick);

// A press counts as a drag, so the stick responds before the finger moves.
void FixedJoystick::OnPointerDown(const eng::PointerEvent& e) { OnDrag(e); }

void FixedJoystick::OnDrag(const eng::PointerEvent& e) {
  input_ = game::DragJoystick(gameObject().GetComponent<eng::UIRect>(), game::JoystickHandle(gameObject()),
                              e.position, input_);
}

void FixedJoystick::OnPointerUp(const eng::PointerEvent&) {
  input_ = eng::Vec2(0, 0);
  game::CentreJoystick(game::JoystickHandle(gameObject()));
}
