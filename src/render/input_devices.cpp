#include "render/input_devices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace render {

namespace {

constexpr float kDeadZone = 0.2f;
// Right-stick look speed, in screen pixels per second at full tilt (about 170
// degrees a second at the default sensitivity).
constexpr float kStickLook = 200.0f;

// Maps a raw stick value to -1..1. The range outside the dead zone is stretched back to full, so
// motion starts from 0 instead of jumping to 0.2: raw 16384 is about 0.5 and gives (0.5 - 0.2) /
// 0.8 = 0.375. The clamp is for -32768, which divides to slightly below -1.
float Stick(Sint16 raw) {
  float v = std::max(-1.0f, raw / 32767.0f);
  if (std::fabs(v) < kDeadZone) return 0;
  return (v - std::copysign(kDeadZone, v)) / (1 - kDeadZone);
}

}  // namespace

InputDevices::~InputDevices() {
  for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
}

void InputDevices::SetViewport(int windowW, int windowH, int drawableW, int drawableH) {
  // At least 1, because the window sizes are divisors in the mouse scaling.
  windowW_ = std::max(1, windowW);
  windowH_ = std::max(1, windowH);
  drawableW_ = std::max(1, drawableW);
  drawableH_ = std::max(1, drawableH);
}

eng::Vec2 InputDevices::MousePoint(int x, int y) const {
  // SDL counts from the top in window units; the engine from the bottom in pixels.
  float sx = static_cast<float>(drawableW_) / windowW_, sy = static_cast<float>(drawableH_) / windowH_;
  // With an 800 x 600 window on a 1600 x 1200 drawable, the point (100, 50) becomes (200, 1100).
  return {x * sx, drawableH_ - y * sy};
}

// Finds the small id that stands for an SDL finger, or -1 when it is unknown and `create` is
// false. The index is the id, so slots are reused but never removed; erasing one would renumber
// the fingers still down.
int InputDevices::FingerSlot(SDL_FingerID id, bool create) {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingerUsed_[i] && fingers_[i] == id) return static_cast<int>(i);
  if (!create) return -1;
  for (size_t i = 0; i < fingers_.size(); ++i) {
    if (!fingerUsed_[i]) {
      fingers_[i] = id;
      fingerUsed_[i] = true;
      return static_cast<int>(i);
    }
  }
  fingers_.push_back(id);
  fingerUsed_.push_back(true);
  return static_cast<int>(fingers_.size() - 1);
}

void InputDevices::SetPointerLocked(bool wanted) {
  if (wanted && !wanted_) released_ = false;
  wanted_ = wanted;
}

void InputDevices::Handle(const SDL_Event& e, eng::Engine& engine) {
  eng::Input& in = engine.input();
  NoteDevice(e, in);
  MenuKeys(e, in);
  using K = eng::Input::PointerEventIn;
  const bool locked = pointerLocked();
  switch (e.type) {
    case SDL_WINDOWEVENT: {
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && wanted_) {
        released_ = true;
        mouseDown_ = false;
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      eng::Vec2 pos{e.tfinger.x * drawableW_, (1.0f - e.tfinger.y) * drawableH_};
      int id = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;  // motion of a finger that went down before we looked
      K::Kind kind = e.type == SDL_FINGERDOWN ? K::Down : e.type == SDL_FINGERMOTION ? K::Drag : K::Up;
      in.QueuePointer(kind, id, pos);
      if (e.type == SDL_FINGERUP) fingerUsed_[static_cast<size_t>(id)] = false;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (down && wanted_ && released_) {
        // A click into the view after the window had let the pointer go: it takes it back, no more.
        released_ = false;
        break;
      }
      if (locked && down) {
        in.PressButton("Interact");
        break;
      }
      if (down == mouseDown_) break;  // also a release of a press made while locked
      mouseDown_ = down;
      in.QueuePointer(down ? K::Down : K::Up, kMouseId, MousePoint(e.button.x, e.button.y));
      break;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      if (locked) {
        float sx = static_cast<float>(drawableW_) / windowW_, sy = static_cast<float>(drawableH_) / windowH_;
        in.AddLookDelta({e.motion.xrel * sx * kMouseLook, -e.motion.yrel * sy * kMouseLook});
      } else if (mouseDown_) {
        in.QueuePointer(K::Drag, kMouseId, MousePoint(e.motion.x, e.motion.y));
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // By position: the scancode, whatever letter the layout puts there.
      const SDL_Scancode sc = e.key.keysym.scancode;
      if (sc <= SDL_SCANCODE_UNKNOWN || sc >= SDL_NUM_SCANCODES) break;
      const bool down = e.type == SDL_KEYDOWN;
      held_[sc] = down;
      if (down && !e.key.repeat) {
        in.NoteKeyPress(SDL_GetScancodeName(sc));
        SyncBindings(engine);
        for (int i = 0; i < Bindings::kButtons; ++i)
          if (bindings_.buttonKeys[i].Has(sc)) in.PressButton(Bindings::kButtonNames[i]);
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      if (SDL_GameController* p = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(p);
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      for (size_t i = 0; i < pads_.size(); ++i) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads_[i])) == e.cdevice.which) {
          SDL_GameControllerClose(pads_[i]);
          pads_.erase(pads_.begin() + static_cast<long>(i));
          std::fill(std::begin(stick_), std::end(stick_), 0.0f);
          break;
        }
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      int a = e.caxis.axis;
      if (a >= SDL_CONTROLLER_AXIS_LEFTX && a <= SDL_CONTROLLER_AXIS_RIGHTY) stick_[a] = Stick(e.caxis.value);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
      SyncBindings(engine);
      for (int i = 0; i < Bindings::kButtons; ++i)
        if (bindings_.buttonPad[i] == e.cbutton.button) in.PressButton(Bindings::kButtonNames[i]);
      break;
    }
    default: break;
  }
}

// The device of each event: what the game teaches by (key names, pad buttons or gestures).
void InputDevices::NoteDevice(const SDL_Event& e, eng::Input& in) {
  switch (e.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION: in.NoteDevice(eng::InputDevice::Touch); break;
    // SDL's copies of a finger's events are the finger's.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID) in.NoteDevice(eng::InputDevice::KeyboardMouse);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) in.NoteDevice(eng::InputDevice::KeyboardMouse);
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID) in.NoteDevice(eng::InputDevice::KeyboardMouse);
      break;
    case SDL_KEYDOWN: in.NoteDevice(eng::InputDevice::KeyboardMouse); break;
    case SDL_CONTROLLERBUTTONDOWN: in.NoteDevice(eng::InputDevice::Pad); break;
    case SDL_CONTROLLERAXISMOTION:
      // A resting stick's noise is not a use.
      if (std::abs(static_cast<int>(e.caxis.value)) > 16000) in.NoteDevice(eng::InputDevice::Pad);
      break;
    default: break;
  }
}

// The menu keys: arrows, Tab (Shift+Tab back), Enter and Escape; the pad's
// d-pad, A and B. Held arrows repeat as the keyboard repeats them.
void InputDevices::MenuKeys(const SDL_Event& e, eng::Input& in) {
  using N = eng::NavCommand;
  if (e.type == SDL_KEYDOWN) {
    const bool repeat = e.key.repeat != 0;
    switch (e.key.keysym.scancode) {
      case SDL_SCANCODE_UP: in.QueueNav(N::Up); break;
      case SDL_SCANCODE_DOWN: in.QueueNav(N::Down); break;
      case SDL_SCANCODE_LEFT: in.QueueNav(N::Left); break;
      case SDL_SCANCODE_RIGHT: in.QueueNav(N::Right); break;
      case SDL_SCANCODE_TAB: in.QueueNav((e.key.keysym.mod & KMOD_SHIFT) ? N::Previous : N::Next); break;
      case SDL_SCANCODE_RETURN:
      case SDL_SCANCODE_KP_ENTER:
        if (!repeat) in.QueueNav(N::Submit);
        break;
      case SDL_SCANCODE_ESCAPE:
        if (!repeat) in.QueueNav(N::Back);
        break;
      default: break;
    }
  } else if (e.type == SDL_CONTROLLERBUTTONDOWN) {
    switch (e.cbutton.button) {
      case SDL_CONTROLLER_BUTTON_DPAD_UP: in.QueueNav(N::Up); break;
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN: in.QueueNav(N::Down); break;
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT: in.QueueNav(N::Left); break;
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: in.QueueNav(N::Right); break;
      case SDL_CONTROLLER_BUTTON_A: in.QueueNav(N::Submit); break;
      case SDL_CONTROLLER_BUTTON_B: in.QueueNav(N::Back); break;
      default: break;
    }
  }
}

// The left stick pushed over half way steps the focus once, then again after
// a pause and on while held, as a held key does.
void InputDevices::MenuStick(eng::Input& in, float dt) {
  const float x = stick_[0], y = stick_[1];  // y points down
  int dir = 0;  // 1 up, 2 down, 3 left, 4 right
  if (std::max(std::fabs(x), std::fabs(y)) > 0.5f) dir = std::fabs(y) >= std::fabs(x) ? (y < 0 ? 1 : 2) : (x < 0 ? 3 : 4);
  if (dir != navStick_) {
    navStick_ = dir;
    navStickWait_ = 0.45f;
  } else if (dir) {
    navStickWait_ -= dt;
    if (navStickWait_ > 0) return;
    navStickWait_ = 0.15f;
  }
  if (!dir) return;
  static constexpr eng::NavCommand kDirs[4] = {eng::NavCommand::Up, eng::NavCommand::Down, eng::NavCommand::Left,
                                               eng::NavCommand::Right};
  in.QueueNav(kDirs[dir - 1]);
}

// Sends one axis value. When input stops, the 0 goes out once, because sent_ still holds the old
// value; after that the axis is left alone.
void InputDevices::Axis(eng::Engine& engine, int which, float value) {
  // Idle keys and sticks leave the axis alone, so that the on-screen
  // joystick (which publishes the same axes) keeps its value.
  if (value == 0 && sent_[which] == 0) return;
  sent_[which] = value;
  engine.input().SetAxis(which == 0 ? "Horizontal" : "Vertical", value);
}

void InputDevices::SyncBindings(eng::Engine& engine) {
  const eng::Prefs& prefs = engine.prefs();
  if (prefs.revision() == prefsRevision_) return;
  prefsRevision_ = prefs.revision();
  std::vector<std::string> problems;
  Bindings b = Bindings::FromPrefs(prefs, &problems);
  for (const std::string& p : problems) engine.log().Info("input: the binding " + p + " is not understood; kept the default");
  bindings_ = b;
}

// True when at least one key of the binding is down; a binding with no keys is never held.
bool InputDevices::Held(const Bindings::Keys& keys) const {
  for (int i = 0; i < keys.count; ++i)
    if (held_[keys.key[i]]) return true;
  return false;
}

void InputDevices::Update(eng::Engine& engine, float dt) {
  SyncBindings(engine);
  float axis[Bindings::kAxes];
  for (int a = 0; a < Bindings::kAxes; ++a)
    axis[a] = (Held(bindings_.axisKeys[a][1]) ? 1.0f : 0.0f) - (Held(bindings_.axisKeys[a][0]) ? 1.0f : 0.0f);
  // The stick bound to movement; the other one looks. SDL's stick y points down.
  const int moveX = bindings_.axisPad[0], moveY = bindings_.axisPad[1];
  const float sx = stick_[moveX], sy = stick_[moveY];
  if (sx != 0 || sy != 0) {
    axis[0] = moveX == SDL_CONTROLLER_AXIS_LEFTY || moveX == SDL_CONTROLLER_AXIS_RIGHTY ? -sx : sx;
    axis[1] = moveY == SDL_CONTROLLER_AXIS_LEFTY || moveY == SDL_CONTROLLER_AXIS_RIGHTY ? -sy : sy;
  }
  Axis(engine, 0, eng::Clamp(axis[0], -1.0f, 1.0f));
  Axis(engine, 1, eng::Clamp(axis[1], -1.0f, 1.0f));
  const bool moveOnRight = moveX >= SDL_CONTROLLER_AXIS_RIGHTX || moveY >= SDL_CONTROLLER_AXIS_RIGHTX;
  const float lx = stick_[moveOnRight ? 0 : 2], ly = stick_[moveOnRight ? 1 : 3];
  if (lx != 0 || ly != 0) engine.input().AddLookDelta({lx * kStickLook * dt, -ly * kStickLook * dt});
  MenuStick(engine.input(), dt);
}

}  // namespace render
