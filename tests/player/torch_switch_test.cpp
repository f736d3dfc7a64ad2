// The torch key: a chapter started dark lets the player light the torch at
// any time, and a lit one switches off and on; never while time stands still
// or where the chapter gives no torch.
#include <gtest/gtest.h>

#include "platform/lights.h"
#include "player/torch_switch.h"
#include "../platform/test_components.h"
#include "world/staging/flashlight_script.h"

using namespace testing_eng;

namespace {

// The arms (shown or not, as the chapter's start left them), the torch's light under them, the switch.
std::string Scene(bool armsShown, bool available) {
  return std::string(R"({"objects": [
  {"id": "arms", "active": )") + (armsShown ? "true" : "false") + R"(},
  {"id": "flashlight", "parent": "arms", "components": [
    {"type": "Light", "lightType": "Spot", "intensity": 3}, {"type": "FlashlightScript"}]},
  {"id": "switch", "components": [
    {"type": "TorchSwitch", "arms": "@arms", "flashlight": "@flashlight:FlashlightScript", "available": )" +
         (available ? "true" : "false") + R"(}]}
]})";
}

TEST(TorchSwitch, PressesLightTheTorchAndSwitchItOffAndOn) {
  struct Case {
    const char* name;
    bool armsShown, available;
    float timeScale;
    std::vector<bool> litAfterEachPress;  // the first entry: before any press
  };
  const Case cases[] = {
      {"started dark: the first press brings the torch up lit", false, true, 1, {false, true, false, true}},
      {"started lit: presses switch it off and on", true, true, 1, {true, false, true}},
      {"time stands still (a panel is open): nothing", false, true, 0, {false, false}},
      {"a chapter without a torch: nothing", false, false, 1, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine t;
    ASSERT_EQ(t.LoadText(Scene(c.armsShown, c.available)), 0);
    t.Frames(2);
    t.engine.time().SetTimeScale(c.timeScale);
    auto* torch = t.Get<TorchSwitch>("switch");
    EXPECT_EQ(torch->lit(), c.litAfterEachPress[0]);
    for (size_t i = 1; i < c.litAfterEachPress.size(); ++i) {
      t.engine.input().PressButton("Torch");
      t.Frames(2);
      EXPECT_EQ(torch->lit(), c.litAfterEachPress[i]) << "after press " << i;
      EXPECT_EQ(t.Obj("arms")->activeSelf(), c.armsShown || (c.available && c.timeScale > 0)) << "after press " << i;
    }
  }
}

}  // namespace
