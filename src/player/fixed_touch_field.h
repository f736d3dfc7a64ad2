// The look area: a transparent panel whose finger movement since the previous
// frame is the player's look input.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class FixedTouchField : public eng::Component, public eng::PointerHandler {
 public:
  static void Reflect(eng::TypeBuilder<FixedTouchField>& t);

  eng::Vec2 TouchDist;
  eng::Vec2 PointerOld;
  int PointerId = 0;
  bool Pressed = false;

  void Update() override;
  void OnPointerDown(const eng::PointerEvent& e) override;
  void OnPointerUp(const eng::PointerEvent& e) override;
};
