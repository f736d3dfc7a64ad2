/*
 * Holds no state: the caller passes its old deflection in and stores the one returned.
 */
#include "player/joystick_drag.h"

namespace game {

eng::Vec2 DragJoystick(const eng::UIRect* border, eng::UIRect* handle, eng::Vec2 screen, eng::Vec2 deflection) {
  eng::Vec2 p;
  if (border && eng::ScreenPointToLocalPointInRectangle(*border, screen, p)) {
    eng::Vec2 size = border->size();
    if (size.x > 0 && size.y > 0) {
      // With a 200 by 200 border, a pointer 50 right of the pivot gives 0.25 and puts the handle
      // at 25; one 300 right gives 1.5, cut to 1, with the handle at 100.
      p = eng::Vec2(p.x / size.x, p.y / size.y);
      deflection = p.Length() > 1.0f ? p.Normalized() : p;
      if (handle) handle->anchoredPosition = eng::Vec2(deflection.x * size.x / 2, deflection.y * size.y / 2);
    }
  }
  return deflection;
}

void CentreJoystick(eng::UIRect* handle) {
  if (handle) handle->anchoredPosition = eng::Vec2(0, 0);
}

eng::UIRect* JoystickHandle(eng::GameObject& border) {
  if (border.transform().childCount() == 0) return nullptr;
  return border.transform().GetChild(0)->gameObject().GetComponent<eng::UIRect>();
}

}  // namespace game
