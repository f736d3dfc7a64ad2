// The interface's focus (the menu keys) and the texts that follow the device
// in use: what may take the focus, where the keys move it, when Submit and
// Back act, and the bindings' names filled into a device's text.
#include <gtest/gtest.h>

#include "platform/input_bindings.h"
#include "platform/ui.h"
#include "test_components.h"

using namespace testing_eng;
using eng::NavCommand;

namespace {

// A 1280 x 720 screen over a 1920 x 1080 canvas. A game's canvas (no navigation) with a
// button of its own, and two panels: "sheet" with a grid of buttons and a slider, and "modal"
// over it with one cancel button. `covered` sits under the modal panel's rectangle.
const char* kPanels = R"({"objects": [
  {"id": "canvas", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}]},
  {"id": "hud_button", "parent": "canvas", "components": [
    {"type": "UIRect", "sizeDelta": [100, 100], "anchoredPosition": [-800, 400]}, {"type": "Image"},
    {"type": "Button", "onClick": [{"target": "@log:Probe", "call": "Say", "arg": "hud"}]}]},
  {"id": "sheet", "parent": "canvas", "active": false, "components": [
    {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Panel"}]},
  {"id": "a", "parent": "sheet", "components": [
    {"type": "UIRect", "sizeDelta": [300, 100], "anchoredPosition": [-200, 200]}, {"type": "Image"},
    {"type": "Button", "onClick": [{"target": "@log:Probe", "call": "Say", "arg": "a"}]}]},
  {"id": "b", "parent": "sheet", "components": [
    {"type": "UIRect", "sizeDelta": [300, 100], "anchoredPosition": [200, 200]}, {"type": "Image"},
    {"type": "Button", "onClick": [{"target": "@log:Probe", "call": "Say", "arg": "b"}]}]},
  {"id": "c", "parent": "sheet", "components": [
    {"type": "UIRect", "sizeDelta": [300, 100], "anchoredPosition": [-200, 0]}, {"type": "Image"},
    {"type": "Button", "onClick": [{"target": "@log:Probe", "call": "Say", "arg": "c"}]}]},
  {"id": "off", "parent": "sheet", "components": [
    {"type": "UIRect", "sizeDelta": [300, 100], "anchoredPosition": [200, 0]}, {"type": "Image"},
    {"type": "Button", "interactable": false}]},
  {"id": "slider", "parent": "sheet", "components": [
    {"type": "UIRect", "sizeDelta": [700, 60], "anchoredPosition": [0, -200]},
    {"type": "Slider", "minValue": 10, "maxValue": 150, "value": 50, "wholeNumbers": true}]},
  {"id": "back", "parent": "sheet", "components": [
    {"type": "UIRect", "sizeDelta": [300, 100], "anchoredPosition": [0, -400]}, {"type": "Image"},
    {"type": "Button", "cancel": true, "onClick": [{"target": "@log:Probe", "call": "Say", "arg": "back"}]}]},
  {"id": "modal", "parent": "canvas", "active": false, "components": [
    {"type": "UIRect", "sizeDelta": [900, 300], "anchoredPosition": [0, -250]}, {"type": "Panel"}]},
  {"id": "ok", "parent": "modal", "components": [
    {"type": "UIRect", "sizeDelta": [200, 80]}, {"type": "Image"},
    {"type": "Button", "cancel": true, "onClick": [{"target": "@log:Probe", "call": "Say", "arg": "ok"}]}]},
  {"id": "log", "components": [{"type": "Probe", "label": "log"}]}
]})";

struct Panels {
  TestEngine t;
  explicit Panels(eng::InputDevice device = eng::InputDevice::KeyboardMouse) {
    t.engine.input().NoteDevice(device);
    EXPECT_EQ(t.LoadText(kPanels), 0);
    t.Frames(1);
    Events().clear();
  }
  void Key(NavCommand c) {
    t.engine.input().QueueNav(c);
    t.Frames(1);
  }
  std::string focus() {
    eng::GameObject* f = t.engine.scene()->GetSystem<eng::UiSystem>()->focused();
    return f ? f->id() : "";
  }
  void Open(const char* id) {
    t.Obj(id)->SetActive(true);
    t.Frames(1);
  }
};

TEST(UiFocus, OnlyAPanelsControlsTakeItOnAGamesCanvas) {
  Panels p;
  p.Key(NavCommand::Submit);
  EXPECT_EQ(p.focus(), "");  // the game's own button is not a menu
  EXPECT_TRUE(Events().empty());
  p.Open("sheet");
  EXPECT_EQ(p.focus(), "a");  // the first in reading order
}

TEST(UiFocus, ArrowsGoToTheNearestControlTheirWayAndTabGoesAround) {
  Panels p;
  p.Open("sheet");
  struct Move {
    NavCommand key;
    const char* to;
  };
  // a b / c (off) / slider / back; the disabled button is never a stop, and a control straight
  // below (overlapping across the arrow) beats a nearer one aside.
  using N = NavCommand;
  const Move moves[] = {{N::Right, "b"},  {N::Down, "slider"}, {N::Up, "c"},       {N::Up, "a"},
                        {N::Down, "c"},   {N::Down, "slider"}, {N::Down, "back"},  {N::Down, "back"},
                        {N::Up, "slider"}, {N::Next, "back"},  {N::Next, "a"},     {N::Next, "b"},
                        {N::Next, "c"},   {N::Previous, "b"},  {N::Previous, "a"}, {N::Previous, "back"},
                        {N::Previous, "slider"}};
  for (const Move& m : moves) {
    p.Key(m.key);
    EXPECT_EQ(p.focus(), m.to) << eng::NavCommandName(m.key);
  }
  // Left and right move a slider by a twentieth of its range (whole numbers: 7).
  auto* slider = p.t.Get<eng::Slider>("slider");
  p.Key(NavCommand::Right);
  EXPECT_EQ(slider->value(), 57);
  p.Key(NavCommand::Left);
  p.Key(NavCommand::Left);
  EXPECT_EQ(slider->value(), 43);
  EXPECT_EQ(p.focus(), "slider");
}

TEST(UiFocus, SubmitPressesBackPressesTheCancelButtonOfTheTopPanel) {
  Panels p;
  p.Open("sheet");
  p.Key(NavCommand::Next);
  p.Key(NavCommand::Submit);
  p.Key(NavCommand::Back);
  EXPECT_EQ(Events(), (std::vector<std::string>{"log.Say:b", "log.Say:back"}));
  // The modal panel over the sheet takes the focus, even from controls it does not cover.
  Events().clear();
  p.Open("modal");
  EXPECT_EQ(p.focus(), "ok");
  p.Key(NavCommand::Up);
  EXPECT_EQ(p.focus(), "ok");
  p.Key(NavCommand::Back);
  EXPECT_EQ(Events(), (std::vector<std::string>{"log.Say:ok"}));
  // Closed, the focus goes back where it came from.
  p.Open("sheet");  // (already on) a frame for the modal panel to go
  p.t.Obj("modal")->SetActive(false);
  p.t.Frames(1);
  EXPECT_EQ(p.focus(), "b");
}

TEST(UiFocus, APanelOpenedInTheFrameOfTheKeyTakesItNot) {
  // The key that opened a panel (Interact opening a note, Escape the pause menu) does not also
  // press its first button or its Back.
  for (NavCommand key : {NavCommand::Submit, NavCommand::Back}) {
    Panels p;
    p.t.engine.input().QueueNav(key);
    p.Open("sheet");
    EXPECT_TRUE(Events().empty()) << eng::NavCommandName(key);
    p.Key(key);
    EXPECT_EQ(Events().size(), 1u) << eng::NavCommandName(key);
  }
}

TEST(UiFocus, ShownFromAMenuKeyOnTouchAndHiddenByAPointer) {
  Panels touch(eng::InputDevice::Touch);
  touch.Open("sheet");
  EXPECT_EQ(touch.focus(), "");  // a phone never sees it unasked
  touch.Key(NavCommand::Down);
  EXPECT_EQ(touch.focus(), "a");  // the first key shows it, moving nothing
  touch.Key(NavCommand::Down);
  EXPECT_EQ(touch.focus(), "c");

  // A press on a control moves the focus there and hides it; the next key shows it again.
  eng::Rect r;
  ASSERT_TRUE(touch.t.Get<eng::UIRect>("b")->ScreenRect(r));
  const eng::Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
  touch.t.engine.input().QueuePointer(eng::Input::PointerEventIn::Down, 0, at);
  touch.t.Frames(1);
  EXPECT_EQ(touch.focus(), "");
  touch.t.engine.input().QueuePointer(eng::Input::PointerEventIn::Up, 0, at);
  touch.Key(NavCommand::Submit);
  EXPECT_EQ(touch.focus(), "b");
  EXPECT_EQ(Events(), (std::vector<std::string>{"log.Say:b"}));  // the click; the key only showed it
}

// ---- Texts for the device in use ----

const char* kGoal = R"({"objects": [
  {"id": "goal", "components": [
    {"type": "Label", "text": "Left stick: walk. Use: doors.", "text_pt": "Controle: andar. Usar: portas."},
    {"type": "DeviceText", "keys": "{Move}: walk. {Look}: look. {Interact}: doors. {Crouch}: crouch.",
     "keys_pt": "{Move}: andar. {Look}: olhar. {Interact}: portas.",
     "pad": "{Move}: walk. {Look}: look. {Interact}: doors. {Pause}: pause. {Nothing} stays."}]}
]})";

TEST(DeviceText, EachDeviceItsWordsWithTheCurrentBindings) {
  struct Case {
    const char* language;
    eng::InputDevice device;
    std::vector<std::pair<const char*, const char*>> stored;  // preference, value
    const char* text;
  };
  using D = eng::InputDevice;
  const Case cases[] = {
      {"en", D::Touch, {}, "Left stick: walk. Use: doors."},
      {"en", D::KeyboardMouse, {}, "W A S D: walk. Mouse: look. E: doors. C: crouch."},
      {"en", D::Pad, {}, "Left stick: walk. Right stick: look. A: doors. Start: pause. {Nothing} stays."},
      // Rebound: the first key of each list, the axes' halves, the pad's button and stick.
      {"en", D::KeyboardMouse, {{"Keys.Interact", "F, Return"}, {"Keys.Vertical", "Down / Up, W"}},
       "Up A Down D: walk. Mouse: look. F: doors. C: crouch."},
      {"en", D::Pad, {{"Pad.Interact", "x"}, {"Pad.Pause", "leftshoulder"}, {"Pad.Horizontal", "rightx"}},
       "Right stick: walk. Left stick: look. X: doors. LB: pause. {Nothing} stays."},
      {"pt", D::Touch, {}, "Controle: andar. Usar: portas."},
      {"pt", D::KeyboardMouse, {}, "W A S D: andar. Mouse: olhar. E: portas."},
      // Keys named in the player's language where it has words for them.
      {"pt", D::KeyboardMouse, {{"Keys.Interact", "Return, E"}, {"Keys.Vertical", "Down / Up"}},
       "Seta para cima A Seta para baixo D: andar. Mouse: olhar. Enter: portas."},
      {"es", D::KeyboardMouse, {{"Keys.Interact", "Space"}, {"Keys.Crouch", "Left Ctrl"}},
       "W A S D: walk. Ratón: look. Espacio: doors. Ctrl izquierdo: crouch."},
      {"pt", D::Pad, {}, "Analógico esquerdo: walk. Analógico direito: look. A: doors. Start: pause. {Nothing} stays."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto o = TestEngine::Defaults();
    o.language = c.language;
    TestEngine t(o);
    for (const auto& [key, value] : c.stored) t.engine.prefs().SetString(key, value);
    t.engine.input().NoteDevice(c.device);
    ASSERT_EQ(t.LoadText(kGoal), 0);
    t.Frames(1);
    EXPECT_EQ(t.Get<eng::Label>("goal")->text(), c.text);
  }
}

TEST(DeviceText, FollowsTheDeviceAndARebindingAtOnce) {
  TestEngine t;
  ASSERT_EQ(t.LoadText(kGoal), 0);
  t.Frames(1);
  auto* label = t.Get<eng::Label>("goal");
  EXPECT_EQ(label->text(), "Left stick: walk. Use: doors.");
  t.engine.input().NoteDevice(eng::InputDevice::KeyboardMouse);
  t.Frames(1);
  EXPECT_EQ(label->text(), "W A S D: walk. Mouse: look. E: doors. C: crouch.");
  eng::InputBindings::BindKey(t.engine.prefs(), "Interact", false, "G");
  t.Frames(1);
  EXPECT_EQ(label->text(), "W A S D: walk. Mouse: look. G: doors. C: crouch.");
  t.engine.input().NoteDevice(eng::InputDevice::Touch);
  t.Frames(1);
  EXPECT_EQ(label->text(), "Left stick: walk. Use: doors.");
  EXPECT_TRUE(t.TraceHas(R"("ev":"device","value":"keyboard")"));
  EXPECT_TRUE(t.TraceHas(R"("ev":"device","value":"touch")"));
}

}  // namespace
