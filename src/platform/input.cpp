/*
 * Collects axis values, button presses, touches and look motion between frames and gives the
 * frame's steps a steady view of them. Presses and look motion gather in pending members, which
 * BeginFrame moves to the ones the getters read. Axes, pointer positions and touch phases change
 * at once. BeginFrame must therefore run once a frame, before anything reads buttons or look
 * motion.
 */
#include "platform/input.h"

#include <algorithm>

namespace eng {

namespace {
// Both name tables are indexed by the enum's number, so their order must match InputDevice and
// NavCommand, and the parsers' loop bounds must match their lengths.
constexpr const char* kDeviceNames[] = {"touch", "keyboard", "pad"};
constexpr const char* kNavNames[] = {"up", "down", "left", "right", "next", "previous", "submit", "back"};
}  // namespace

const char* InputDeviceName(InputDevice d) { return kDeviceNames[static_cast<int>(d)]; }

bool ParseInputDevice(std::string_view name, InputDevice& out) {
  for (int i = 0; i < 3; ++i)
    if (name == kDeviceNames[i]) {
      out = static_cast<InputDevice>(i);
      return true;
    }
  return false;
}

const char* NavCommandName(NavCommand c) { return kNavNames[static_cast<int>(c)]; }

bool ParseNavCommand(std::string_view name, NavCommand& out) {
  for (int i = 0; i < 8; ++i)
    if (name == kNavNames[i]) {
      out = static_cast<NavCommand>(i);
      return true;
    }
  return false;
}

bool Input::RegisterAxis(VirtualAxis* axis) {
  if (!axis || AxisExists(axis->name())) return false;
  // The list keeps the caller's pointer and does not own it: the axis must be unregistered before
  // it is destroyed.
  registered_.push_back(axis);
  return true;
}

void Input::UnregisterAxis(std::string_view name) {
  registered_.erase(std::remove_if(registered_.begin(), registered_.end(),
                                   [name](VirtualAxis* a) { return a->name() == name; }),
                    registered_.end());
}

bool Input::AxisExists(std::string_view name) const {
  for (auto* a : registered_)
    if (a->name() == name) return true;
  return false;
}

void Input::SetAxis(std::string_view name, float value) {
  for (auto* a : registered_) {
    if (a->name() == name) {
      a->Update(value);
      return;
    }
  }
  // A free-standing value is kept apart from a registered axis of the same name. It is hidden
  // while that axis is registered and shows again, unchanged, once it is unregistered.
  for (auto& a : loose_) {
    if (a.name == name) {
      a.value = value;
      return;
    }
  }
  loose_.push_back({std::string(name), value});
}

float Input::GetAxis(std::string_view name) const {
  for (auto* a : registered_)
    if (a->name() == name) return a->value();
  for (const auto& a : loose_)
    if (a.name == name) return a.value;
  return 0.0f;
}

void Input::PressButton(std::string_view name) {
  // Raising a button twice before the next frame counts as one press.
  for (const auto& p : pending_)
    if (p == name) return;
  pending_.emplace_back(name);
}

bool Input::GetButtonDown(std::string_view name) const {
  for (const auto& p : pressed_)
    if (p == name) return true;
  return false;
}

void Input::PointerDown(int id, Vec2 pos) {
  if (id < 0) {
    mousePosition_ = pos;
    mouseDown_ = true;
    return;
  }
  for (auto& t : touches_) {
    if (t.fingerId == id) {
      t.position = pos;
      t.phase = TouchPhase::Began;
      return;
    }
  }
  touches_.push_back({id, pos, {}, TouchPhase::Began});
}

void Input::PointerMove(int id, Vec2 pos) {
  if (id < 0) {
    mousePosition_ = pos;
    return;
  }
  for (auto& t : touches_) {
    if (t.fingerId == id) {
      t.deltaPosition = pos - t.position;
      t.position = pos;
      t.phase = TouchPhase::Moved;
      return;
    }
  }
}

void Input::PointerUp(int id, Vec2 pos) {
  if (id < 0) {
    mousePosition_ = pos;
    mouseDown_ = false;
    return;
  }
  for (auto& t : touches_) {
    if (t.fingerId == id) {
      t.position = pos;
      // The ended touch stays listed so that this frame's steps can still see it; the next
      // BeginFrame removes it.
      t.phase = TouchPhase::Ended;
    }
  }
}

void Input::BeginFrame() {
  // After the swap, a press raised during this frame lands in the emptied list and shows in the
  // next frame, so each press is seen for one frame.
  pressed_.swap(pending_);
  pending_.clear();
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) { return t.phase == TouchPhase::Ended; }),
                 touches_.end());
  for (auto& t : touches_) {
    // A finger that sends no new event is resting, so last frame's movement must not be read
    // again.
    if (t.phase == TouchPhase::Moved) {
      t.phase = TouchPhase::Stationary;
      t.deltaPosition = {};
    } else if (t.phase == TouchPhase::Began) {
      t.phase = TouchPhase::Stationary;
    }
  }
  lookDelta_ = pendingLook_;
  pendingLook_ = {};
}

}  // namespace eng
