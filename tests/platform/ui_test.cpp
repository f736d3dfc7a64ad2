// The user-interface model: rectangles from anchors, the canvas scale,
// screen-to-local conversion, and pointer delivery to the top-most target.
#include <gtest/gtest.h>

#include "platform/ui.h"
#include "test_components.h"

using namespace testing_eng;

namespace {

// A 1280x720 screen over a 1920x1080 canvas: scale 2/3.
const char* kUi = R"({"objects": [
  {"id": "canvas", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}]},
  {"id": "back", "parent": "canvas", "components": [
    {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Panel", "color": [0, 0, 0, 0]},
    {"type": "InputButton", "buttonName": "Look"}]},
  {"id": "stick", "parent": "canvas", "components": [
    {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5],
     "sizeDelta": [300, 300], "anchoredPosition": [300, 300]},
    {"type": "Image"}]},
  {"id": "knob", "parent": "stick", "components": [
    {"type": "UIRect", "sizeDelta": [100, 100]}, {"type": "Image", "raycastTarget": false}]},
  {"id": "play", "parent": "canvas", "components": [
    {"type": "UIRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [200, 100]},
    {"type": "Image"},
    {"type": "Button", "onClick": [{"target": "@log:Probe", "call": "Ping"}]}]},
  {"id": "caption", "parent": "play", "components": [
    {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Label", "text": "Play"}]},
  {"id": "log", "components": [{"type": "Probe", "label": "log"}]}
]})";

}  // namespace

TEST(Ui, RectanglesFollowAnchorsAndTheCanvasScale) {
  TestEngine t;
  ASSERT_EQ(t.LoadText(kUi), 0);
  eng::Rect r;
  ASSERT_TRUE(t.Get<eng::UIRect>("stick")->ScreenRect(r));
  EXPECT_NEAR(r.x, 100, 1e-3);  // (300 - 150) * 2/3
  EXPECT_NEAR(r.width, 200, 1e-3);
  ASSERT_TRUE(t.Get<eng::UIRect>("play")->ScreenRect(r));
  EXPECT_NEAR(r.x + r.width, 1280, 1e-3);
  EXPECT_NEAR(r.y + r.height, 720, 1e-3);
  ASSERT_TRUE(t.Get<eng::UIRect>("knob")->ScreenRect(r));
  EXPECT_NEAR(r.x + r.width / 2, 200, 1e-3);  // centred in the stick

  eng::Vec2 local;
  auto* stick = t.Get<eng::UIRect>("stick");
  ASSERT_TRUE(eng::ScreenPointToLocalPointInRectangle(*stick, {200 + 50, 200}, local));
  EXPECT_NEAR(local.x, 75, 1e-3);  // 50 px is 75 canvas units, measured from the pivot
  EXPECT_NEAR(local.y, 0, 1e-3);
  // A rectangle outside any canvas cannot convert.
  eng::GameObject* loose = t.engine.scene()->CreateObject("loose");
  auto* lr = loose->AddComponent<eng::UIRect>();
  EXPECT_FALSE(eng::ScreenPointToLocalPointInRectangle(*lr, {1, 1}, local));
}

TEST(Ui, PointerEventsGoToTheTopMostTarget) {
  TestEngine t;
  ASSERT_EQ(t.LoadText(kUi), 0);
  auto& in = t.engine.input();
  auto* ui = t.engine.scene()->GetSystem<eng::UiSystem>();
  ASSERT_NE(ui, nullptr);
  // The stick lies over the full-screen panel; its knob takes no rays.
  EXPECT_EQ(ui->Raycast({200, 200}), t.Obj("stick"));
  EXPECT_EQ(ui->Raycast({640, 360}), t.Obj("back"));
  // The label over the button takes no rays, so the button gets the press.
  EXPECT_EQ(ui->Raycast({1200, 700}), t.Obj("play"));

  Events().clear();
  in.QueuePointer(eng::Input::PointerEventIn::Down, 3, {1200, 700});
  in.QueuePointer(eng::Input::PointerEventIn::Up, 3, {1201, 701});
  t.Frames(1);
  EXPECT_EQ(Events(), (std::vector<std::string>{"log.Start", "log.Ping"}));
  // Released away from the button: no click.
  Events().clear();
  in.QueuePointer(eng::Input::PointerEventIn::Down, 3, {1200, 700});
  in.QueuePointer(eng::Input::PointerEventIn::Up, 3, {600, 300});
  t.Frames(1);
  EXPECT_TRUE(Events().empty());
  // A not interactable button ignores clicks.
  t.Get<eng::Button>("play")->interactable = false;
  in.QueuePointer(eng::Input::PointerEventIn::Down, -1, {1200, 700});
  in.QueuePointer(eng::Input::PointerEventIn::Up, -1, {1200, 700});
  t.Frames(1);
  EXPECT_TRUE(Events().empty());
}

// A panel with a higher drawOrder lies over its siblings wherever the scene declares it: it takes
// the pointer and the focus (and is drawn last, ui_draw); equal orders keep the declared order.
TEST(Ui, DrawOrderPutsAPanelOverItsSiblings) {
  const char* scene = R"({"objects": [
    {"id": "canvas", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080], "navigation": true}]},
    {"id": "pause", "parent": "canvas", "components": [
      {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "drawOrder": 10},
      {"type": "Panel"}]},
    {"id": "resume", "parent": "pause", "components": [
      {"type": "UIRect", "sizeDelta": [300, 100]}, {"type": "Image"}, {"type": "Button"}]},
    {"id": "note", "parent": "canvas", "components": [
      {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Panel"}]},
    {"id": "close", "parent": "note", "components": [
      {"type": "UIRect", "sizeDelta": [300, 100]}, {"type": "Image"}, {"type": "Button"}]},
    {"id": "keypad", "parent": "canvas", "components": [
      {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Panel"}]},
    {"id": "key", "parent": "keypad", "components": [
      {"type": "UIRect", "sizeDelta": [300, 100]}, {"type": "Image"}, {"type": "Button"}]}
  ]})";
  struct Case {
    const char* name;
    std::vector<const char*> shown;
    const char* top;  // the button at the centre, and the one that takes the focus
  };
  const Case cases[] = {
      {"the pause menu over a note and a keypad declared after it", {"pause", "note", "keypad"}, "resume"},
      {"the pause menu over the note alone", {"pause", "note"}, "resume"},
      {"without it the later of two equal siblings", {"note", "keypad"}, "key"},
      {"one panel", {"note"}, "close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine t;
    t.engine.SetScreenSize(1280, 720);
    t.engine.input().NoteDevice(eng::InputDevice::KeyboardMouse);
    ASSERT_EQ(t.LoadText(scene), 0);
    for (const char* panel : {"pause", "note", "keypad"}) t.Obj(panel)->SetActive(false);
    for (const char* panel : c.shown) t.Obj(panel)->SetActive(true);
    t.engine.input().QueueNav(eng::NavCommand::Next);
    t.Frames(2);
    auto* ui = t.engine.scene()->GetSystem<eng::UiSystem>();
    EXPECT_EQ(ui->Raycast({640, 360}), t.Obj(c.top));
    ASSERT_NE(ui->focused(), nullptr);
    EXPECT_EQ(ui->focused()->id(), c.top);
  }
}

TEST(Ui, OnScreenButtonsRaiseVirtualButtonsForTheNextFrame) {
  TestEngine t;
  ASSERT_EQ(t.LoadText(kUi), 0);
  auto& in = t.engine.input();
  in.QueuePointer(eng::Input::PointerEventIn::Down, 0, {640, 360});
  t.Frames(1);
  EXPECT_FALSE(in.GetButtonDown("Look"));  // raised during the interface step
  EXPECT_EQ(in.touchCount(), 1);
  t.Frames(1);
  EXPECT_TRUE(in.GetButtonDown("Look"));
  t.Frames(1);
  EXPECT_FALSE(in.GetButtonDown("Look"));
  in.QueuePointer(eng::Input::PointerEventIn::Up, 0, {640, 360});
  t.Frames(2);
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(Ui, LabelTextChangesAreTraced) {
  TestEngine t;
  ASSERT_EQ(t.LoadText(kUi), 0);
  auto* label = t.Get<eng::Label>("caption");
  EXPECT_EQ(label->text(), "Play");
  EXPECT_FALSE(t.TraceHas(R"("ev":"text")"));  // the scene's own text is not a change
  label->SetText("Jogar");
  label->SetText("Jogar");
  int n = 0;
  for (const auto& l : t.trace) n += l.find(R"("ev":"text","object":"caption","text":"Jogar")") != std::string::npos;
  EXPECT_EQ(n, 1);
}

TEST(VirtualAxes, RegisteredAxesWinAndRemovalRestoresLooseValues) {
  eng::Input in;
  in.SetAxis("Horizontal", 0.25f);
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0.25f);
  eng::VirtualAxis axis("Horizontal");
  EXPECT_TRUE(in.RegisterAxis(&axis));
  eng::VirtualAxis dup("Horizontal");
  EXPECT_FALSE(in.RegisterAxis(&dup));
  axis.Update(-1);
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), -1);
  in.UnregisterAxis("Horizontal");
  EXPECT_FALSE(in.AxisExists("Horizontal"));
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0.25f);
  EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 0);
}
