#include "render/input_devices.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace render {

namespace {

constexpr float kDeadZone = 0.2f;
// Right-stick look speed, in screen pixels per second at full tilt.
constexpr float kStickLook = 900.0f;

float Stick(Sint16 raw) {
  float v = std::max(-1.0f, raw / 32767.0f);
  if (std::fabs(v) < kDeadZone) return 0;
  return (v - std::copysign(kDeadZone, v)) / (1 - kDeadZone);
}

}  // namespace

const char* ButtonForKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_e:
    case SDLK_f:
    case SDLK_RETURN: return "Interact";
    case SDLK_c:
    case SDLK_LCTRL: return "Crouch";
    case SDLK_q:
    case SDLK_g: return "Drop";
    case SDLK_SPACE: return "Unhide";
    case SDLK_ESCAPE:
    case SDLK_p: return "Pause";
    default: return nullptr;
  }
}

const char* ButtonForPad(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return "Interact";
    case SDL_CONTROLLER_BUTTON_B: return "Crouch";
    case SDL_CONTROLLER_BUTTON_Y: return "Drop";
    case SDL_CONTROLLER_BUTTON_X: return "Unhide";
    case SDL_CONTROLLER_BUTTON_START: return "Pause";
    default: return nullptr;
  }
}

InputDevices::~InputDevices() {
  for (SDL_GameController* p : pads_) SDL_GameControllerClose(p);
}

void InputDevices::SetViewport(int windowW, int windowH, int drawableW, int drawableH) {
  windowW_ = std::max(1, windowW);
  windowH_ = std::max(1, windowH);
  drawableW_ = std::max(1, drawableW);
  drawableH_ = std::max(1, drawableH);
}

eng::Vec2 InputDevices::MousePoint(int x, int y) const {
  // SDL counts from the top in window units; the engine from the bottom in pixels.
  float sx = static_cast<float>(drawableW_) / windowW_, sy = static_cast<float>(drawableH_) / windowH_;
  return {x * sx, drawableH_ - y * sy};
}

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

void InputDevices::Handle(const SDL_Event& e, eng::Engine& engine) {
  eng::Input& in = engine.input();
  using K = eng::Input::PointerEventIn;
  switch (e.type) {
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
      if (locked_ && down) {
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
      if (locked_) {
        float sx = static_cast<float>(drawableW_) / windowW_, sy = static_cast<float>(drawableH_) / windowH_;
        in.AddLookDelta({e.motion.xrel * sx, -e.motion.yrel * sy});
      } else if (mouseDown_) {
        in.QueuePointer(K::Drag, kMouseId, MousePoint(e.motion.x, e.motion.y));
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      switch (e.key.keysym.sym) {
        case SDLK_a:
        case SDLK_LEFT: left_ = down; break;
        case SDLK_d:
        case SDLK_RIGHT: right_ = down; break;
        case SDLK_w:
        case SDLK_UP: up_ = down; break;
        case SDLK_s:
        case SDLK_DOWN: down_ = down; break;
        default: break;
      }
      if (down && !e.key.repeat)
        if (const char* b = ButtonForKey(e.key.keysym.sym)) in.PressButton(b);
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
      if (const char* b = ButtonForPad(e.cbutton.button)) in.PressButton(b);
      break;
    }
    default: break;
  }
}

void InputDevices::Axis(eng::Engine& engine, int which, float value) {
  // Idle keys and sticks leave the axis alone, so that the on-screen
  // joystick (which publishes the same axes) keeps its value.
  if (value == 0 && sent_[which] == 0) return;
  sent_[which] = value;
  engine.input().SetAxis(which == 0 ? "Horizontal" : "Vertical", value);
}

void InputDevices::Update(eng::Engine& engine, float dt) {
  float h = (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f);
  float v = (up_ ? 1.0f : 0.0f) - (down_ ? 1.0f : 0.0f);
  if (stick_[0] != 0 || stick_[1] != 0) {
    h = stick_[0];
    v = -stick_[1];
  }
  Axis(engine, 0, eng::Clamp(h, -1.0f, 1.0f));
  Axis(engine, 1, eng::Clamp(v, -1.0f, 1.0f));
  if (stick_[2] != 0 || stick_[3] != 0) engine.input().AddLookDelta({stick_[2] * kStickLook * dt, -stick_[3] * kStickLook * dt});
}

}  // namespace render
