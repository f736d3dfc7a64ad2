/*
 * Measures how far the pressing pointer moved between updates. The press handler records the
 * pointer and its start, Update turns positions into a per-frame difference, and release makes the
 * next Update report zero.
 */
#include "player/fixed_touch_field.h"

#include "platform/engine.h"

void FixedTouchField::Reflect(eng::TypeBuilder<FixedTouchField>& t) {
  t.field("TouchDist", &FixedTouchField::TouchDist).state()
      .field("PointerOld", &FixedTouchField::PointerOld).state()
      .field("PointerId", &FixedTouchField::PointerId).state()
      .field("Pressed", &FixedTouchField::Pressed).state();
}
ENG_REGISTER_COMPONENT(FixedTouchField);

void FixedTouchField::Update() {
  if (!Pressed) {
    TouchDist = eng::Vec2(0, 0);
    return;
  }
  // The finger is found by its id: positions in the touch list shift as soon
  // as another finger lifts.
  const eng::Input& in = engine().input();
  // Stays in use when no touch carries the id, as for a mouse press, whose id is negative.
  eng::Vec2 pos = in.mousePosition();
  for (const eng::Touch& t : in.touches()) {
    if (t.fingerId == PointerId) {
      pos = t.position;
      break;
    }
  }
  TouchDist = pos - PointerOld;
  PointerOld = pos;
}

void FixedTouchField::OnPointerDown(const eng::PointerEvent& e) {
  Pressed = true;
  PointerId = e.pointerId;
  // Without this the first difference would span the jump from the previous press.
  PointerOld = e.position;
}

void FixedTouchField::OnPointerUp(const eng::PointerEvent&) { Pressed = false; }
