// The drag rule both on-screen joysticks share: the pointer measured from the
// border's pivot, in border sizes, clamped to magnitude 1, with the handle
// following at half a border size per unit.
#pragma once

#include "platform/math.h"
#include "platform/ui.h"

namespace game {

// Updates `deflection` from a pointer at `screen` (kept as it was when the
// point cannot be converted) and moves `handle`. Returns the deflection.
eng::Vec2 DragJoystick(const eng::UIRect* border, eng::UIRect* handle, eng::Vec2 screen, eng::Vec2 deflection);
// Centres the handle.
void CentreJoystick(eng::UIRect* handle);
// The first child's rectangle (the handle), or null.
eng::UIRect* JoystickHandle(eng::GameObject& border);

}  // namespace game
