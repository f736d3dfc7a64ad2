// SDL input events turned into the engine's virtual input: fingers and the
// mouse as UI pointers, keys and pad buttons as virtual buttons, keys as axes.
// Events are made by hand, so no window is needed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "render/input_devices.h"

namespace {

constexpr int kW = 800, kH = 400;

// Records what a UI target under the pointer receives (a joystick-like control).
class Recorder : public eng::Component, public eng::PointerHandler {
 public:
  struct Ev {
    char kind;
    int id;
    eng::Vec2 pos;
  };
  std::vector<Ev> events;
  void OnPointerDown(const eng::PointerEvent& e) override { events.push_back({'d', e.pointerId, e.position}); }
  void OnDrag(const eng::PointerEvent& e) override { events.push_back({'m', e.pointerId, e.position}); }
  void OnPointerUp(const eng::PointerEvent& e) override { events.push_back({'u', e.pointerId, e.position}); }
};

class Devices : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::EngineOptions eo;
    eo.quietLog = true;
    eo.screenWidth = kW;
    eo.screenHeight = kH;
    eo.dataDir = ::testing::TempDir();
    engine_ = std::make_unique<eng::Engine>(eo);
    ASSERT_TRUE(engine_->scenes().LoadFileNow(std::string(HORROR_TEST_FIXTURES) + "/render/joystick.json"));
    ASSERT_EQ(engine_->log().configErrors(), 0);
    stick_ = engine_->scene()->FindById("stick")->AddComponent<Recorder>();
    // Half the window is SDL's 400 × 200 units on a 800 × 400 drawable (a high-density screen).
    devices_.SetViewport(kW / 2, kH / 2, kW, kH);
  }
  void Finger(Uint32 type, SDL_FingerID id, float x, float yDown) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = yDown;
    devices_.Handle(e, *engine_);
  }
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.xrel = x;
      e.motion.yrel = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    devices_.Handle(e, *engine_);
  }
  // A key by its position; the letter the layout prints on it does not matter.
  void Key(Uint32 type, SDL_Scancode k, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = k;
    e.key.keysym.sym = SDLK_UNKNOWN;
    e.key.repeat = repeat ? 1 : 0;
    devices_.Handle(e, *engine_);
  }
  void Frame() {
    devices_.Update(*engine_, 0.02f);
    engine_->Frame(0.02f);
  }

  std::unique_ptr<eng::Engine> engine_;
  render::InputDevices devices_;
  Recorder* stick_ = nullptr;
};

TEST_F(Devices, TouchOnTheJoystickMovesPointerEvents) {
  // The stick covers the bottom-left quarter of the screen.
  Finger(SDL_FINGERDOWN, 9001, 0.10f, 0.90f);
  Frame();
  Finger(SDL_FINGERMOTION, 9001, 0.20f, 0.80f);
  Frame();
  Finger(SDL_FINGERUP, 9001, 0.20f, 0.80f);
  Frame();
  ASSERT_EQ(stick_->events.size(), 3u);
  EXPECT_EQ(stick_->events[0].kind, 'd');
  EXPECT_EQ(stick_->events[1].kind, 'm');
  EXPECT_EQ(stick_->events[2].kind, 'u');
  for (const auto& e : stick_->events) EXPECT_EQ(e.id, 0);  // SDL's big ids become small ones
  // y flips: 0.9 from the top is 0.1 of the height from the bottom.
  EXPECT_FLOAT_EQ(stick_->events[0].pos.x, 80.0f);
  EXPECT_FLOAT_EQ(stick_->events[0].pos.y, 40.0f);
  EXPECT_FLOAT_EQ(stick_->events[1].pos.x, 160.0f);
  EXPECT_FLOAT_EQ(stick_->events[1].pos.y, 80.0f);
}

TEST_F(Devices, EachFingerKeepsItsOwnId) {
  Finger(SDL_FINGERDOWN, 77, 0.1f, 0.9f);  // on the stick
  Finger(SDL_FINGERDOWN, 78, 0.9f, 0.5f);  // elsewhere
  Frame();
  EXPECT_EQ(engine_->input().touchCount(), 2);
  Finger(SDL_FINGERMOTION, 77, 0.15f, 0.85f);
  Finger(SDL_FINGERMOTION, 78, 0.8f, 0.5f);
  Finger(SDL_FINGERUP, 77, 0.15f, 0.85f);
  Frame();
  ASSERT_EQ(stick_->events.size(), 3u);  // the other finger's drag is not the stick's
  for (const auto& e : stick_->events) EXPECT_EQ(e.id, 0);
  // A new finger takes the freed id 0; the held one keeps 1.
  Finger(SDL_FINGERDOWN, 79, 0.1f, 0.9f);
  Frame();
  ASSERT_EQ(stick_->events.size(), 4u);
  EXPECT_EQ(stick_->events[3].id, 0);
  bool sawOne = false;
  for (const auto& t : engine_->input().touches()) sawOne |= t.fingerId == 1;
  EXPECT_TRUE(sawOne);
  // Motion of a finger we never saw go down is dropped.
  Finger(SDL_FINGERMOTION, 5, 0.1f, 0.9f);
  Frame();
  EXPECT_EQ(stick_->events.size(), 4u);
}

TEST_F(Devices, MouseIsPointerMinusOneUnlessLocked) {
  Mouse(SDL_MOUSEBUTTONDOWN, 20, 180);  // window units: (40, 40) in pixels from the bottom
  Frame();
  Mouse(SDL_MOUSEMOTION, 40, 170);
  Frame();
  Mouse(SDL_MOUSEBUTTONUP, 40, 170);
  Frame();
  ASSERT_EQ(stick_->events.size(), 3u);
  for (const auto& e : stick_->events) EXPECT_EQ(e.id, render::InputDevices::kMouseId);
  EXPECT_FLOAT_EQ(stick_->events[0].pos.x, 40.0f);
  EXPECT_FLOAT_EQ(stick_->events[0].pos.y, 40.0f);

  // Locked: motion looks (y up, in pixels) and a click interacts.
  devices_.SetPointerLocked(true);
  Mouse(SDL_MOUSEMOTION, 3, -2);
  Mouse(SDL_MOUSEBUTTONDOWN, 20, 180);
  Frame();
  EXPECT_EQ(stick_->events.size(), 3u);
  EXPECT_FLOAT_EQ(engine_->input().lookDelta().x, 6.0f * render::InputDevices::kMouseLook);
  EXPECT_FLOAT_EQ(engine_->input().lookDelta().y, 4.0f * render::InputDevices::kMouseLook);
  EXPECT_TRUE(engine_->input().GetButtonDown("Interact"));
}

// A window that loses its focus lets the held pointer go; the next click into the view takes
// it back and does nothing else (no interaction); so does the game holding it anew, as when
// the last panel closes.
TEST_F(Devices, ALostFocusLetsThePointerGoUntilAClickIntoTheView) {
  devices_.SetPointerLocked(true);
  EXPECT_TRUE(devices_.pointerLocked());
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  devices_.Handle(focus, *engine_);
  EXPECT_FALSE(devices_.pointerLocked());
  Mouse(SDL_MOUSEMOTION, 3, -2);
  Frame();
  EXPECT_EQ(engine_->input().lookDelta(), eng::Vec2(0, 0)) << "a free pointer does not look";
  Mouse(SDL_MOUSEBUTTONDOWN, 300, 100);
  Frame();
  EXPECT_TRUE(devices_.pointerLocked());
  EXPECT_FALSE(engine_->input().GetButtonDown("Interact")) << "the click only took the pointer back";
  EXPECT_TRUE(stick_->events.empty());
  Mouse(SDL_MOUSEBUTTONUP, 300, 100);
  Mouse(SDL_MOUSEBUTTONDOWN, 300, 100);
  Frame();
  EXPECT_TRUE(engine_->input().GetButtonDown("Interact")) << "the next click interacts";

  // Let go, then a panel frees the pointer and closes again: held anew without a click.
  devices_.Handle(focus, *engine_);
  devices_.SetPointerLocked(false);
  devices_.SetPointerLocked(true);
  EXPECT_TRUE(devices_.pointerLocked());
  // A free pointer the game wants free stays a plain pointer on a click.
  devices_.SetPointerLocked(false);
  Mouse(SDL_MOUSEBUTTONUP, 300, 100);
  Mouse(SDL_MOUSEBUTTONDOWN, 20, 180);
  Frame();
  EXPECT_FALSE(devices_.pointerLocked());
  EXPECT_EQ(stick_->events.size(), 1u);
}

// The aim mark shows for a held mouse or a pad in use, never while fingers play.
TEST_F(Devices, TheAimMarkShowsForAHeldMouseOrAPadNotForFingers) {
  devices_.SetPointerLocked(true);
  EXPECT_FALSE(devices_.ShowsAimMark(engine_->input().lastDevice())) << "nothing used yet: a phone's touch";
  Mouse(SDL_MOUSEMOTION, 1, 0);
  EXPECT_TRUE(devices_.ShowsAimMark(engine_->input().lastDevice()));
  Finger(SDL_FINGERDOWN, 9001, 0.9f, 0.5f);
  EXPECT_FALSE(devices_.ShowsAimMark(engine_->input().lastDevice()));
  SDL_Event pad{};
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  devices_.Handle(pad, *engine_);
  EXPECT_TRUE(devices_.ShowsAimMark(engine_->input().lastDevice()));
  devices_.SetPointerLocked(false);
  EXPECT_TRUE(devices_.ShowsAimMark(engine_->input().lastDevice())) << "a pad aims whatever the pointer does";
  Key(SDL_KEYDOWN, SDL_SCANCODE_W);
  EXPECT_FALSE(devices_.ShowsAimMark(engine_->input().lastDevice())) << "keyboard and a free pointer: no aim to show";
  devices_.SetPointerLocked(true);
  EXPECT_TRUE(devices_.ShowsAimMark(engine_->input().lastDevice()));
}

TEST_F(Devices, KeyRaisesItsButtonForOneFrame) {
  struct Case {
    SDL_Scancode key;
    const char* button;
  };
  const Case cases[] = {{SDL_SCANCODE_E, "Interact"}, {SDL_SCANCODE_C, "Crouch"}, {SDL_SCANCODE_Q, "Drop"},
                        {SDL_SCANCODE_SPACE, "Unhide"}, {SDL_SCANCODE_ESCAPE, "Pause"}};
  for (const Case& c : cases) {
    Key(SDL_KEYDOWN, c.key);
    Frame();
    EXPECT_TRUE(engine_->input().GetButtonDown(c.button)) << c.button;
    Key(SDL_KEYDOWN, c.key, /*repeat=*/true);  // held: the key repeats
    Frame();
    EXPECT_FALSE(engine_->input().GetButtonDown(c.button)) << c.button;
    Key(SDL_KEYUP, c.key);
    Frame();
    EXPECT_FALSE(engine_->input().GetButtonDown(c.button)) << c.button;
  }
}

TEST_F(Devices, KeysDriveTheAxesWithoutFightingTheOnScreenStick) {
  eng::VirtualAxis horizontal("Horizontal");
  ASSERT_TRUE(engine_->input().RegisterAxis(&horizontal));
  Key(SDL_KEYDOWN, SDL_SCANCODE_W);
  Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
  Frame();
  EXPECT_FLOAT_EQ(engine_->input().GetAxis("Vertical"), 1.0f);
  EXPECT_FLOAT_EQ(horizontal.value(), -1.0f);
  Key(SDL_KEYUP, SDL_SCANCODE_W);
  Key(SDL_KEYUP, SDL_SCANCODE_LEFT);
  Frame();
  EXPECT_FLOAT_EQ(engine_->input().GetAxis("Vertical"), 0.0f);
  EXPECT_FLOAT_EQ(horizontal.value(), 0.0f);
  // With no key held, the on-screen stick's value stays.
  horizontal.Update(0.7f);
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(horizontal.value(), 0.7f);
  engine_->input().UnregisterAxis("Horizontal");
}

TEST_F(Devices, PadButtonsRaiseTheirButtons) {
  struct Case {
    SDL_GameControllerButton pad;
    const char* button;
  };
  const Case cases[] = {{SDL_CONTROLLER_BUTTON_A, "Interact"}, {SDL_CONTROLLER_BUTTON_B, "Crouch"},
                        {SDL_CONTROLLER_BUTTON_Y, "Drop"}, {SDL_CONTROLLER_BUTTON_X, "Unhide"},
                        {SDL_CONTROLLER_BUTTON_START, "Pause"}};
  for (const Case& c : cases) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<Uint8>(c.pad);
    devices_.Handle(e, *engine_);
    Frame();
    EXPECT_TRUE(engine_->input().GetButtonDown(c.button)) << c.button;
  }
}

// Each event names the device in use; the menu keys of the keyboard and the pad become the
// interface's focus moves, besides whatever buttons their bindings raise.
TEST_F(Devices, EventsNameTheirDeviceAndTheMenuKeysQueue) {
  using D = eng::InputDevice;
  using N = eng::NavCommand;
  auto key = [](SDL_Scancode k, Uint16 mod = 0, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = k;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  };
  auto pad = [](SDL_GameControllerButton b) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
  };
  auto axis = [](Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
    e.caxis.value = value;
    return e;
  };
  auto finger = [] {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 3;
    return e;
  };
  auto motion = [](Uint32 which) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    return e;
  };
  struct Case {
    const char* name;
    SDL_Event event;
    D device;  // after the event, from a start on the other two
    std::vector<N> nav;
  };
  const Case cases[] = {
      {"up", key(SDL_SCANCODE_UP), D::KeyboardMouse, {N::Up}},
      {"held down", key(SDL_SCANCODE_DOWN, 0, true), D::KeyboardMouse, {N::Down}},
      {"left", key(SDL_SCANCODE_LEFT), D::KeyboardMouse, {N::Left}},
      {"right", key(SDL_SCANCODE_RIGHT), D::KeyboardMouse, {N::Right}},
      {"tab", key(SDL_SCANCODE_TAB), D::KeyboardMouse, {N::Next}},
      {"shift tab", key(SDL_SCANCODE_TAB, KMOD_LSHIFT), D::KeyboardMouse, {N::Previous}},
      {"enter", key(SDL_SCANCODE_RETURN), D::KeyboardMouse, {N::Submit}},
      {"keypad enter", key(SDL_SCANCODE_KP_ENTER), D::KeyboardMouse, {N::Submit}},
      {"held enter", key(SDL_SCANCODE_RETURN, 0, true), D::KeyboardMouse, {}},
      {"escape", key(SDL_SCANCODE_ESCAPE), D::KeyboardMouse, {N::Back}},
      {"a letter", key(SDL_SCANCODE_E), D::KeyboardMouse, {}},
      {"mouse", motion(0), D::KeyboardMouse, {}},
      {"d-pad up", pad(SDL_CONTROLLER_BUTTON_DPAD_UP), D::Pad, {N::Up}},
      {"d-pad right", pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), D::Pad, {N::Right}},
      {"A", pad(SDL_CONTROLLER_BUTTON_A), D::Pad, {N::Submit}},
      {"B", pad(SDL_CONTROLLER_BUTTON_B), D::Pad, {N::Back}},
      {"start", pad(SDL_CONTROLLER_BUTTON_START), D::Pad, {}},
      {"a stick pushed", axis(30000), D::Pad, {}},
      {"finger", finger(), D::Touch, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (D from : {D::Touch, D::KeyboardMouse, D::Pad}) {
      if (from == c.device) continue;
      engine_->input().NoteDevice(from);
      engine_->input().queuedNav().clear();
      devices_.Handle(c.event, *engine_);
      EXPECT_EQ(engine_->input().lastDevice(), c.device);
      EXPECT_EQ(engine_->input().queuedNav(), c.nav);
    }
  }
  // Not a use: a resting stick's noise, and SDL's mouse copy of a finger.
  engine_->input().NoteDevice(D::Touch);
  devices_.Handle(axis(2000), *engine_);
  devices_.Handle(motion(SDL_TOUCH_MOUSEID), *engine_);
  EXPECT_EQ(engine_->input().lastDevice(), D::Touch);
  engine_->input().queuedNav().clear();
}

// The left stick held over half way steps the focus once, again after 0.45 s, then every 0.15 s.
TEST_F(Devices, TheLeftStickStepsTheMenuFocusAsAHeldKey) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  e.caxis.value = 32000;  // down
  devices_.Handle(e, *engine_);
  std::vector<int> stepsAt;
  for (int frame = 0; frame < 40; ++frame) {  // 0.8 s at 0.02
    engine_->input().queuedNav().clear();
    devices_.Update(*engine_, 0.02f);
    for (eng::NavCommand c : engine_->input().queuedNav()) {
      EXPECT_EQ(c, eng::NavCommand::Down);
      stepsAt.push_back(frame);
    }
  }
  EXPECT_EQ(stepsAt, (std::vector<int>{0, 23, 31, 39}));
  e.caxis.value = 0;
  devices_.Handle(e, *engine_);
  engine_->input().queuedNav().clear();
  devices_.Update(*engine_, 0.02f);
  EXPECT_TRUE(engine_->input().queuedNav().empty());
}

// Stored bindings replace the defaults as soon as they are written, and
// survive a restart of the store; a broken entry keeps its default.
TEST_F(Devices, StoredBindingsReplaceTheDefaults) {
  const std::string store = ::testing::TempDir() + "/bindings_prefs.json";
  std::remove(store.c_str());
  eng::Prefs& prefs = engine_->prefs();
  prefs.Open(store);
  prefs.SetString("Keys.Interact", "Left Shift, H");
  prefs.SetString("Keys.Vertical", "K / I");
  prefs.SetString("Pad.Crouch", "leftshoulder");
  prefs.SetString("Keys.Drop", "No Such Key");
  Key(SDL_KEYDOWN, SDL_SCANCODE_H);
  Key(SDL_KEYDOWN, SDL_SCANCODE_I);
  Frame();
  EXPECT_TRUE(engine_->input().GetButtonDown("Interact"));
  EXPECT_FLOAT_EQ(engine_->input().GetAxis("Vertical"), 1.0f);
  Key(SDL_KEYUP, SDL_SCANCODE_H);
  Key(SDL_KEYUP, SDL_SCANCODE_I);
  Key(SDL_KEYDOWN, SDL_SCANCODE_E);  // no longer Interact
  Key(SDL_KEYDOWN, SDL_SCANCODE_W);  // no longer forward
  Key(SDL_KEYDOWN, SDL_SCANCODE_Q);  // Drop kept its default
  Frame();
  EXPECT_FALSE(engine_->input().GetButtonDown("Interact"));
  EXPECT_FLOAT_EQ(engine_->input().GetAxis("Vertical"), 0.0f);
  EXPECT_TRUE(engine_->input().GetButtonDown("Drop"));
  EXPECT_NE(engine_->log().lastLine().find("\"Keys.Drop\""), std::string::npos) << engine_->log().lastLine();
  SDL_Event pad{};
  pad.type = SDL_CONTROLLERBUTTONDOWN;
  pad.cbutton.button = SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
  devices_.Handle(pad, *engine_);
  Frame();
  EXPECT_TRUE(engine_->input().GetButtonDown("Crouch"));

  // A later launch reads the same bindings from the file.
  eng::EngineOptions eo;
  eo.quietLog = true;
  eo.dataDir = ::testing::TempDir();
  eng::Engine next(eo);
  next.prefs().Open(store);
  render::Bindings b = render::Bindings::FromPrefs(next.prefs(), nullptr);
  EXPECT_EQ(render::Bindings::KeysText(b.buttonKeys[0]), "Left Shift, H");
  EXPECT_EQ(b.buttonPad[1], SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  std::remove(store.c_str());
}

// The settings' controls screen: a row waits for a key, the key becomes the
// action's, and the window's devices use it from the next press on.
TEST_F(Devices, ControlsScreenRebindsWithTheNextKeyPress) {
  ASSERT_TRUE(engine_->scenes().LoadFileNow(std::string(HORROR_CONTENT_DIR) + "/scenes/main_menu.json"));
  Frame();
  eng::Component* panel = engine_->scene()->FindById("controls")->GetComponentByType("KeyBindingPanel");
  ASSERT_NE(panel, nullptr);
  auto call = [&](const char* op, eng::Value arg = {}) { panel->typeInfo()->FindOp(op)->call(panel, arg); };
  auto keysShown = [&](int row) {
    std::string id = "controlsRow" + std::to_string(row) + "Keys";
    return engine_->scene()->FindById(id)->GetComponent<eng::Label>()->text();
  };
  call("Open");
  Frame();
  EXPECT_EQ(keysShown(0), "E, F, Enter");
  call("Listen", eng::Value(0));
  Frame();
  EXPECT_EQ(keysShown(0), "...");
  Key(SDL_KEYDOWN, SDL_SCANCODE_H);
  Frame();
  Key(SDL_KEYUP, SDL_SCANCODE_H);
  EXPECT_EQ(engine_->prefs().GetString("Keys.Interact"), "H, E, F, Return");
  EXPECT_EQ(keysShown(0), "H, E, F, Enter");
  // Forward takes E away from Interact; Escape leaves a row as it was.
  call("Listen", eng::Value(5));
  Key(SDL_KEYDOWN, SDL_SCANCODE_E);
  Frame();
  Key(SDL_KEYUP, SDL_SCANCODE_E);
  EXPECT_EQ(keysShown(5), "E, W, Up");
  EXPECT_EQ(keysShown(0), "H, F, Enter");
  call("Listen", eng::Value(1));
  Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  Frame();
  Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(keysShown(1), "C, Left Ctrl");
  // The devices follow the store at once.
  Key(SDL_KEYDOWN, SDL_SCANCODE_H);
  Frame();
  EXPECT_TRUE(engine_->input().GetButtonDown("Interact"));
  Key(SDL_KEYUP, SDL_SCANCODE_H);
  Key(SDL_KEYDOWN, SDL_SCANCODE_E);
  Frame();
  EXPECT_FALSE(engine_->input().GetButtonDown("Interact"));
  EXPECT_FLOAT_EQ(engine_->input().GetAxis("Vertical"), 1.0f);
  Key(SDL_KEYUP, SDL_SCANCODE_E);
  call("ResetDefaults");
  Frame();
  EXPECT_EQ(keysShown(0), "E, F, Enter");
  EXPECT_EQ(keysShown(5), "W, Up");
}

TEST(Bindings, TextRoundTripAndBadEntries) {
  using render::Bindings;
  // Every default survives being written as text and read back.
  const Bindings d = Bindings::Defaults();
  for (int i = 0; i < Bindings::kButtons; ++i) {
    Bindings::Keys k;
    ASSERT_TRUE(Bindings::ParseKeys(Bindings::KeysText(d.buttonKeys[i]), k)) << Bindings::KeysText(d.buttonKeys[i]);
    EXPECT_TRUE(k == d.buttonKeys[i]);
  }
  for (int a = 0; a < Bindings::kAxes; ++a) {
    Bindings::Keys k[2];
    ASSERT_TRUE(Bindings::ParseAxisKeys(Bindings::AxisKeysText(d.axisKeys[a]), k));
    EXPECT_TRUE(k[0] == d.axisKeys[a][0] && k[1] == d.axisKeys[a][1]);
  }
  EXPECT_EQ(Bindings::KeysText(d.buttonKeys[1]), "C, Left Ctrl");
  EXPECT_EQ(Bindings::AxisKeysText(d.axisKeys[0]), "A, Left / D, Right");
  struct Case {
    const char* text;
    bool ok;
    int count;
  };
  const Case keys[] = {{"E", true, 1},      {" e ,  return ", true, 2}, {"E, E", true, 1}, {"", true, 0},
                       {"E,,F", false, 0}, {"Nope", false, 0},         {"A, B, C, D, E", false, 0}};
  for (const Case& c : keys) {
    Bindings::Keys k;
    EXPECT_EQ(Bindings::ParseKeys(c.text, k), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(k.count, c.count) << c.text;
    }
  }
  Bindings::Keys axis[2];
  EXPECT_FALSE(Bindings::ParseAxisKeys("A, D", axis));
  EXPECT_FALSE(Bindings::ParseAxisKeys("A / D / W", axis));
}

}  // namespace
