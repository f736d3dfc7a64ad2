// Turns SDL's input events into the engine's virtual input: fingers and the
// mouse become UI pointer events (fingers with small ids from 0, the mouse
// id -1), the keyboard and a gamepad feed the "Horizontal"/"Vertical" axes,
// the look delta and the virtual buttons, through the player's bindings
// (render/bindings.h, kept in the preference store; defaults in the README).
// Each event also names the device in use (eng::Input::NoteDevice), and the
// menu keys (arrows, Tab, Enter, Escape; the pad's d-pad, left stick, A and
// B) become the interface's focus moves (eng::NavCommand).
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"
#include "render/bindings.h"

namespace eng {
class Engine;
class Input;
}

namespace render {

class InputDevices {
 public:
  static constexpr int kMouseId = -1;
  // A held mouse's count turns as a fifth of a finger's drag pixel: the look's
  // sensitivity is a finger's (a swipe across a phone turns the player round),
  // where a desktop mouse moves hundreds of counts in a flick of the wrist. At the
  // default sensitivity 100 counts turn about 17 degrees.
  static constexpr float kMouseLook = 0.2f;

  InputDevices() = default;
  ~InputDevices();
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  // The window's size in SDL's event coordinates and the drawable's in pixels.
  void SetViewport(int windowW, int windowH, int drawableW, int drawableH);
  // The pointer as the game wants it (Device::cursorLocked). While it is held,
  // mouse motion looks around and the left button interacts, instead of
  // pointing at the interface. A window that loses its focus lets the pointer
  // go until a click into the view takes it back (that click does nothing
  // else); a panel closing, which holds it anew, takes it back too.
  void SetPointerLocked(bool wanted);
  // Whether the pointer is held now: wanted and not let go.
  bool pointerLocked() const { return wanted_ && !released_; }

  // Whether the aim mark shows: for a held pointer or a pad in use, never for
  // a finger (`last` is Input::lastDevice, which Handle keeps up to date).
  bool ShowsAimMark(eng::InputDevice last) const {
    return last == eng::InputDevice::Pad || (last == eng::InputDevice::KeyboardMouse && pointerLocked());
  }
  void Handle(const SDL_Event& e, eng::Engine& engine);
  // Once a frame, before the engine's frame: the stored bindings when they
  // changed, the axes and the stick look.
  void Update(eng::Engine& engine, float dt);
  const Bindings& bindings() const { return bindings_; }

 private:
  eng::Vec2 MousePoint(int x, int y) const;
  int FingerSlot(SDL_FingerID id, bool create);
  void Axis(eng::Engine& engine, int which, float value);
  void NoteDevice(const SDL_Event& e, eng::Input& in);
  void MenuKeys(const SDL_Event& e, eng::Input& in);
  void MenuStick(eng::Input& in, float dt);
  int navStick_ = 0;  // the direction the left stick holds for the menus (0 none)
  float navStickWait_ = 0;

  int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;
  bool wanted_ = false;    // the game holds the pointer
  bool released_ = false;  // let go by a lost focus, until a click into the view
  bool mouseDown_ = false;
  std::vector<SDL_FingerID> fingers_;  // index = the engine's finger id; 0 marks a free slot's id
  std::vector<bool> fingerUsed_;
  // Reads the bindings when the store changed since the last look.
  void SyncBindings(eng::Engine& engine);
  bool Held(const Bindings::Keys& keys) const;

  Bindings bindings_ = Bindings::Defaults();
  uint64_t prefsRevision_ = ~0ull;
  bool held_[SDL_NUM_SCANCODES] = {};
  float stick_[4] = {0, 0, 0, 0};  // left x, left y, right x, right y (-1..1, y down)
  float sent_[2] = {0, 0};         // last Horizontal, Vertical we set
  std::vector<SDL_GameController*> pads_;
};


}  // namespace render
