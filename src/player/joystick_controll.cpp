/*
 * Turns presses and drags into two named input axes. The axes exist from OnEnable to OnDisable;
 * OnDrag gets the deflection from the shared drag rule, keeps it in inputVector and pushes it to
 * both axes, and a release zeroes the vector and the axes and centres the handle.
 */
#include "player/joystick_controll.h"

#include "platform/engine.h"
#include "player/joystick_drag.h"

void JoystickControll::Reflect(eng::TypeBuilder<JoystickControll>& t) {
  t.field("horizontalAxisName", &JoystickControll::horizontalAxisName)
      .field("verticalAxisName", &JoystickControll::verticalAxisName);
}
ENG_REGISTER_COMPONENT(JoystickControll);

void JoystickControll::OnEnable() {
  eng::Input& in = engine().input();
  m_VerticalVirtualAxis = std::make_unique<eng::VirtualAxis>(verticalAxisName);
  in.RegisterAxis(m_VerticalVirtualAxis.get());
  m_HorizontalVirtualAxis = std::make_unique<eng::VirtualAxis>(horizontalAxisName);
  in.RegisterAxis(m_HorizontalVirtualAxis.get());
}

void JoystickControll::OnDisable() {
  eng::Input& in = engine().input();
  // Unregister before the reset: the input system was handed raw pointers to these axes, and
  // name() needs them alive.
  if (m_HorizontalVirtualAxis) in.UnregisterAxis(m_HorizontalVirtualAxis->name());
  if (m_VerticalVirtualAxis) in.UnregisterAxis(m_VerticalVirtualAxis->name());
  m_HorizontalVirtualAxis.reset();
  m_VerticalVirtualAxis.reset();
}

void JoystickControll::Start() { TakeImages(); }

void JoystickControll::TakeImages() {
  // Looks up only what is still missing, so calling this on each drag costs little.
  if (!joystickBorder) joystickBorder.Reset(gameObject().GetComponent<eng::UIRect>());
  if (!joystickCircle) joystickCircle.Reset(game::JoystickHandle(gameObject()));
}

void JoystickControll::OnPointerDown(const eng::PointerEvent& e) { OnDrag(e); }

void JoystickControll::OnDrag(const eng::PointerEvent& e) {
  TakeImages();  // a press may arrive before the first frame step
  inputVector = game::DragJoystick(joystickBorder.get(), joystickCircle.get(), e.position, inputVector);
  UpdateAxis(inputVector);
}

void JoystickControll::OnPointerUp(const eng::PointerEvent&) {
  inputVector = eng::Vec2(0, 0);
  UpdateAxis(inputVector);
  game::CentreJoystick(joystickCircle.get());
}

void JoystickControll::UpdateAxis(eng::Vec2 axis) {
  // The axes are null while the component is disabled; a pointer event then changes inputVector
  // but reaches no axis.
  if (m_HorizontalVirtualAxis) m_HorizontalVirtualAxis->Update(axis.x);
  if (m_VerticalVirtualAxis) m_VerticalVirtualAxis->Update(axis.y);
}
