// A fixed-position on-screen joystick whose values are read directly (by the
// physics-body player scripts) instead of being published as virtual axes.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class FixedJoystick : public eng::Component, public eng::PointerHandler {
 public:
  static void Reflect(eng::TypeBuilder<FixedJoystick>& t);

  float Horizontal() const { return input_.x; }
  float Vertical() const { return input_.y; }

  void OnPointerDown(const eng::PointerEvent& e) override;
  void OnDrag(const eng::PointerEvent& e) override;
  void OnPointerUp(const eng::PointerEvent& e) override;

 private:
  eng::Vec2 input_;
};
