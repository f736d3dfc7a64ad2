// The movement joystick: publishes its deflection as the virtual axes
// "Horizontal" and "Vertical" that the player controller reads.
#pragma once

#include <memory>
#include <string>

#include "platform/input.h"
#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

// Pointer events write inputVector, and the two axes carry it to readers that ask the input system
// by name.
class JoystickControll : public eng::Component, public eng::PointerHandler {
 public:
  static void Reflect(eng::TypeBuilder<JoystickControll>& t);

 private:
  eng::Ref<eng::UIRect> joystickBorder;
  eng::Ref<eng::UIRect> joystickCircle;
  // Last deflection, of length 1 at most; a drag that cannot be converted keeps it, a release
  // zeroes it.
  eng::Vec2 inputVector;
  // Owned here and lent to the input system as raw pointers; null while disabled.
  std::unique_ptr<eng::VirtualAxis> m_HorizontalVirtualAxis;
  std::unique_ptr<eng::VirtualAxis> m_VerticalVirtualAxis;

 public:
  // Read in OnEnable, so a new name takes effect at the next enable.
  std::string horizontalAxisName = "Horizontal";
  std::string verticalAxisName = "Vertical";

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnPointerDown(const eng::PointerEvent& e) override;
  void OnDrag(const eng::PointerEvent& e) override;
  void OnPointerUp(const eng::PointerEvent& e) override;

  eng::Vec2 deflection() const { return inputVector; }

 private:
  void TakeImages();
  void UpdateAxis(eng::Vec2 axis);
};
