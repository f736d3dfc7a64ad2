// The line that says what an option does: the option with the focus, or under
// the mouse or a finger, is explained in the player's language and stays so
// until another option is in hand; a declared option the scene lacks is no
// error; a stand-in line gives its label's own text back when something else
// is in hand.
#include <gtest/gtest.h>

#include "../platform/test_components.h"
#include "flow/option_help.h"
#include "platform/ui.h"

using namespace testing_eng;

namespace {

// A 1280 x 720 screen over a 1920 x 1080 canvas: a background, options a and b, and two lines.
const char* kScene = R"({"objects": [
  {"id": "canvas", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080], "navigation": true}]},
  {"id": "background", "parent": "canvas", "components": [
    {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Panel"}]},
  {"id": "a", "parent": "background", "components": [
    {"type": "UIRect", "sizeDelta": [300, 100], "anchoredPosition": [-300, 200]}, {"type": "Image"}, {"type": "Button"}]},
  {"id": "aLabel", "parent": "a", "components": [
    {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Label", "text": "A"}]},
  {"id": "b", "parent": "background", "components": [
    {"type": "UIRect", "sizeDelta": [300, 100], "anchoredPosition": [300, 200]}, {"type": "Image"}, {"type": "Button"}]},
  {"id": "help", "parent": "background", "components": [
    {"type": "UIRect", "sizeDelta": [1000, 50], "anchoredPosition": [0, -300]}, {"type": "Label"},
    {"type": "OptionHelp", "label": "@help:Label", "idleText": "Pick one.", "idleText_pt": "Escolha uma.",
     "options": [{"option": "a", "text": "A does this.", "text_pt": "A faz isto.", "text_es": "A hace esto."},
                 {"option": "b", "text": "B does that.", "text_pt": "B faz aquilo."},
                 {"option": "shadowsButton", "text": "Not in this scene."}]}]},
  {"id": "own", "parent": "background", "components": [
    {"type": "UIRect", "sizeDelta": [1000, 50], "anchoredPosition": [0, -400]}, {"type": "Label", "text": "Its own."},
    {"type": "OptionHelp", "label": "@own:Label", "standIn": true,
     "options": [{"option": "a", "text": "A, standing in."}]}]}
]})";

// Screen points (pixels, y up) of the options and of the bare background.
constexpr eng::Vec2 kA{440, 493}, kB{840, 493}, kBare{640, 100};

TEST(OptionHelp, ExplainsTheOptionInHand) {
  struct Step {
    const char* what;
    eng::Vec2 mouse;
    const char* help;
    const char* own;
  };
  struct Case {
    const char* language;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"en",
       {{"over b", kB, "B does that.", "Its own."},
        {"over a's label", kA, "A does this.", "A, standing in."},
        {"off the options: the last stays, the stand-in gives its own back", kBare, "A does this.", "Its own."},
        {"over b again", kB, "B does that.", "Its own."}}},
      {"pt", {{"over a", kA, "A faz isto.", "A, standing in."}, {"over b", kB, "B faz aquilo.", "Its own."}}},
      // No Spanish line for b: the English one.
      {"es", {{"over b", kB, "B does that.", "Its own."}, {"over a", kA, "A hace esto.", "A, standing in."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    auto o = TestEngine::Defaults();
    o.language = c.language;
    TestEngine t(o);
    t.engine.SetScreenSize(1280, 720);
    t.engine.input().NoteDevice(eng::InputDevice::KeyboardMouse);
    ASSERT_EQ(t.LoadText(kScene), 0) << "a declared option the scene lacks is no error";
    t.Frames(1);
    EXPECT_EQ(t.Get<eng::Label>("help")->text(), std::string(c.language) == "pt" ? "Escolha uma." : "Pick one.");
    EXPECT_EQ(t.Get<eng::Label>("own")->text(), "Its own.");
    for (const Step& s : c.steps) {
      SCOPED_TRACE(s.what);
      t.engine.input().PointerMove(-1, s.mouse);
      t.Frames(2);
      EXPECT_EQ(t.Get<eng::Label>("help")->text(), s.help);
      EXPECT_EQ(t.Get<eng::Label>("own")->text(), s.own);
    }
  }
}

TEST(OptionHelp, TheFocusAFingerAndACallExplainToo) {
  TestEngine t;
  t.engine.SetScreenSize(1280, 720);
  t.engine.input().NoteDevice(eng::InputDevice::Touch);
  ASSERT_EQ(t.LoadText(kScene), 0);
  t.Frames(1);
  auto* help = t.Get<eng::Label>("help");
  // A finger on b; lifted, b stays explained.
  t.engine.input().PointerDown(0, kB);
  t.Frames(2);
  EXPECT_EQ(help->text(), "B does that.");
  t.engine.input().PointerUp(0, kB);
  t.Frames(2);
  EXPECT_EQ(help->text(), "B does that.");
  // The keyboard's focus: the first button in reading order is a.
  t.engine.input().NoteDevice(eng::InputDevice::KeyboardMouse);
  t.engine.input().QueueNav(eng::NavCommand::Next);
  t.Frames(2);
  ASSERT_NE(t.engine.scene()->GetSystem<eng::UiSystem>()->focused(), nullptr);
  EXPECT_EQ(help->text(), t.engine.scene()->GetSystem<eng::UiSystem>()->focused() == t.Obj("a") ? "A does this."
                                                                                                   : "B does that.");
  // A scene event names an option; one the scene lacks changes nothing.
  auto* component = t.Get<OptionHelp>("help");
  component->Explain("b");
  EXPECT_EQ(help->text(), "B does that.");
  component->Explain("shadowsButton");
  EXPECT_EQ(help->text(), "B does that.");
}

}  // namespace
