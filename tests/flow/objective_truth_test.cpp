// The objective tells the truth of what is done and is seen: a line that offers something the
// player has since finished is passed over, whichever came first; and a line that comes while a
// fade or the lives screen covers the view waits, whole, for it to clear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/test_components.h"
#include "flow/objective.h"
#include "platform/ui.h"

using testing_eng::TestEngine;

namespace {

// Lines: 0 start, 1 the side task's end, 2 find the key, 3 "the key opens the exit, or first the
// side task" (passed over once line 1 is reached), 4 "the key opens the exit", 5 out.
constexpr const char* kScene = R"({"objects": [
  {"id": "objective", "components": [{"type": "Objective", "label": "@objective_text:Label",
    "panel": "@objective_panel", "seconds": 2, "covers": ["@fade", "@lives"],
    "steps": [{"text": "start"}, {"text": "side done"}, {"text": "find the key"},
              {"text": "the key opens the exit, or first the side task", "unlessReached": 1},
              {"text": "the key opens the exit"}, {"text": "out"}]}]},
  {"id": "objective_panel", "components": [{"type": "Panel"}]},
  {"id": "objective_text", "parent": "objective_panel", "components": [{"type": "Label"}]},
  {"id": "fade", "components": [{"type": "Panel", "color": [0, 0, 0, 0]}]},
  {"id": "lives", "active": false, "components": [{"type": "Panel", "color": [0, 0, 0, 1]}]}]})";

struct Scene {
  Scene() {
    t.engine.trace().SetSink([this](const std::string& line) {
      if (line.find("\"objective\"") != std::string::npos) shown.push_back(line);
    });
    EXPECT_EQ(t.LoadText(kScene), 0);
    t.Frames(1);
  }
  Objective* objective() { return t.Get<Objective>("objective"); }
  bool PanelShown() { return t.Obj("objective_panel")->activeSelf(); }
  void Fade(float alpha) { t.Get<eng::Panel>("fade")->color.a = alpha; }
  TestEngine t;
  std::vector<std::string> shown;
};

TEST(ObjectiveTruth, ALineOfferingWhatIsDoneIsPassedOverInEitherOrder) {
  struct Case {
    const char* name;
    std::vector<int> reached;  // the chapter's events, in order
    int step;                  // where the objective stands after them
  } cases[] = {
      {"the side task first, then the key", {1, 2, 3}, 4},
      {"the key first, then the side task", {2, 3, 1}, 4},
      {"the key alone", {2, 3}, 3},
      {"the side task alone", {1}, 1},
      {"the side task twice and the key", {1, 1, 3}, 4},
      {"past it: nothing goes back", {3, 5, 1}, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Scene s;
    for (int n : k.reached) s.objective()->Reach(n);
    EXPECT_EQ(s.objective()->step, k.step);
    // What shows after a respawn is the current line.
    s.objective()->Show();
    EXPECT_EQ(s.t.Get<eng::Label>("objective_text")->text(), s.objective()->steps[static_cast<size_t>(k.step)].text);
  }
}

TEST(ObjectiveTruth, TheLineThatGivesWayIsShownOnceAndTheNextInItsPlace) {
  Scene s;
  s.objective()->Reach(1);
  s.shown.clear();
  s.objective()->Reach(3);
  ASSERT_EQ(s.shown.size(), 1u);
  EXPECT_NE(s.shown[0].find(R"("step":4)"), std::string::npos) << s.shown[0];
  // Already on the exit's offer: finishing the side task moves it on and shows the new line.
  Scene t;
  t.objective()->Reach(3);
  t.shown.clear();
  t.objective()->Reach(1);
  ASSERT_EQ(t.shown.size(), 1u);
  EXPECT_NE(t.shown[0].find(R"("step":4)"), std::string::npos) << t.shown[0];
  EXPECT_TRUE(t.PanelShown());
}

TEST(ObjectiveTruth, ALineThatComesDuringAFadeIsShownAfterIt) {
  struct Case {
    const char* cover;
    float alpha;   // of the fade (the lives screen is opaque)
    bool waits;
  } cases[] = {{"fade", 1.0f, true}, {"fade", 0.6f, true}, {"fade", 0.1f, false}, {"lives", 1.0f, true}, {"", 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.cover) + " " + std::to_string(k.alpha));
    Scene s;
    if (std::string(k.cover) == "fade") s.Fade(k.alpha);
    if (std::string(k.cover) == "lives") s.t.Obj("lives")->SetActive(true);
    s.shown.clear();
    s.objective()->Reach(2);
    s.t.Frames(1);
    EXPECT_EQ(s.PanelShown(), !k.waits) << "behind the cover it waits";
    EXPECT_EQ(s.shown.size(), k.waits ? 0u : 1u);
    if (!k.waits) continue;
    s.t.Frames(150);  // 3 s: longer than the line's 2 s
    EXPECT_FALSE(s.PanelShown());
    EXPECT_TRUE(s.shown.empty());
    // The cover clears: the line shows now, for its whole time.
    s.Fade(0);
    s.t.Obj("lives")->SetActive(false);
    s.t.Frames(1);
    EXPECT_TRUE(s.PanelShown());
    ASSERT_EQ(s.shown.size(), 1u);
    EXPECT_NE(s.shown[0].find(R"("step":2)"), std::string::npos);
    s.t.Frames(90);
    EXPECT_TRUE(s.PanelShown()) << "1.8 s after the fade: still there";
    s.t.Frames(20);
    EXPECT_FALSE(s.PanelShown());
  }
}

// A fade that falls over a line already on screen hides it and holds its time.
TEST(ObjectiveTruth, AFadeOverAShownLineHoldsItsTime) {
  Scene s;
  s.objective()->Reach(2);
  s.t.Frames(50);  // 1 s of 2 shown
  s.Fade(1);
  s.t.Frames(200);
  EXPECT_FALSE(s.PanelShown());
  s.Fade(0);
  s.t.Frames(1);
  EXPECT_TRUE(s.PanelShown());
  s.t.Frames(45);
  EXPECT_TRUE(s.PanelShown()) << "the second left still runs";
  s.t.Frames(10);
  EXPECT_FALSE(s.PanelShown());
}

}  // namespace
