// Virtual input: named axes and named buttons pressed in a frame, the current
// touch list and the mouse. Screen positions are pixels with the origin at the
// bottom-left corner and y growing upward.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// The kind of device the player used last: the game teaches by it (key names
// on a keyboard, buttons on a pad, gestures on touch) and draws the aim mark
// for a pad. The window notes each event's device; phones stay on Touch.
enum class InputDevice { Touch, KeyboardMouse, Pad };
// Its name in scripts and the trace: "touch", "keyboard", "pad".
const char* InputDeviceName(InputDevice d);
bool ParseInputDevice(std::string_view name, InputDevice& out);

// The menu keys: arrows (a pad's d-pad and left stick), Tab and Shift+Tab,
// Enter (the pad's A) and Escape (B). The user interface moves its focus by
// them while a menu or a panel with buttons shows (platform/ui.h).
enum class NavCommand { Up, Down, Left, Right, Next, Previous, Submit, Back };
const char* NavCommandName(NavCommand c);
bool ParseNavCommand(std::string_view name, NavCommand& out);

// A named axis that a component publishes (the on-screen joystick).
class VirtualAxis {
 public:
  explicit VirtualAxis(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  float value() const { return value_; }
  void Update(float v) { value_ = v; }

 private:
  std::string name_;
  float value_ = 0;
};

class Input {
 public:
  // ---- virtual axes ----
  // Registers an axis; a second axis with a name already taken is refused.
  bool RegisterAxis(VirtualAxis* axis);
  void UnregisterAxis(std::string_view name);
  bool AxisExists(std::string_view name) const;
  // Sets an axis: the registered one of that name, or a free-standing value
  // (keyboard, gamepad, input scripts).
  void SetAxis(std::string_view name, float value);
  // The registered axis's value, else the free-standing value, else 0.
  float GetAxis(std::string_view name) const;

  // ---- virtual buttons ----
  // Raises a button: it counts as pressed during the next frame's steps.
  void PressButton(std::string_view name);
  // True when the button went down in this frame.
  bool GetButtonDown(std::string_view name) const;

  // ---- pointers ----
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  Vec2 mousePosition() const { return mousePosition_; }
  bool mouseButton() const { return mouseDown_; }
  // Look delta from a locked mouse or a gamepad stick, in pixels this frame.
  Vec2 lookDelta() const { return lookDelta_; }
  void AddLookDelta(Vec2 d) { pendingLook_ += d; }

  // ---- the device in use ----
  InputDevice lastDevice() const { return lastDevice_; }
  void NoteDevice(InputDevice d) { lastDevice_ = d; }

  // ---- menu keys ----
  // Queued for this frame's user-interface step, which takes them all.
  void QueueNav(NavCommand c) { nav_.push_back(c); }
  std::vector<NavCommand>& queuedNav() { return nav_; }
  // A screen that waits for a key press takes that press whole: it drops the
  // menu keys still queued, so the key it took does not also move the focus.
  void DropQueuedNav() { nav_.clear(); }

  // ---- raw keys (for rebinding) ----
  // The window notes every key press (not repeats) by the name of its place
  // on the keyboard ("E", "Left Ctrl"); a rebinding screen waits for the
  // count to move and takes the name.
  void NoteKeyPress(std::string_view keyName) {
    lastKeyName_.assign(keyName);
    ++keyPresses_;
  }
  uint64_t keyPresses() const { return keyPresses_; }
  const std::string& lastKeyName() const { return lastKeyName_; }

  // Device side: the engine feeds pointers here. Ids >= 0 are fingers,
  // negative ids the mouse.
  void PointerDown(int id, Vec2 pos);
  void PointerMove(int id, Vec2 pos);
  void PointerUp(int id, Vec2 pos);

  // Pointer events waiting for the user-interface step of this frame.
  struct PointerEventIn {
    enum Kind { Down, Drag, Up } kind;
    int id;
    Vec2 pos;
  };
  void QueuePointer(PointerEventIn::Kind kind, int id, Vec2 pos) { queued_.push_back({kind, id, pos}); }
  std::vector<PointerEventIn>& queuedPointers() { return queued_; }

  // Frame boundaries (engine only): raised buttons become pressed; ended
  // touches leave the list.
  void BeginFrame();

 private:
  struct Axis {
    std::string name;
    float value = 0;
  };
  std::vector<VirtualAxis*> registered_;
  std::vector<Axis> loose_;
  std::vector<std::string> pending_;
  std::vector<std::string> pressed_;
  std::vector<Touch> touches_;
  std::vector<PointerEventIn> queued_;
  std::vector<NavCommand> nav_;
  Vec2 mousePosition_;
  bool mouseDown_ = false;
  Vec2 lookDelta_, pendingLook_;
  std::string lastKeyName_;
  uint64_t keyPresses_ = 0;
  InputDevice lastDevice_ = InputDevice::Touch;
};

}  // namespace eng
