// The chapters' touch controls on real displays: at least 9 mm across and clear of the
// screen's edges where the display's density is known, apart from each other, the
// designer's layout where it is not, and hidden while the player is caught.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_controll.h"
#include "shipped_game.h"
#include "platform/ui.h"
#include "player/player_controller.h"
#include "player/touch_controls.h"

namespace {

using shipped::kDt;

struct Display {
  float w, h, ppi;
};

// The hospital, past its lives screen.
struct Chapter : shipped::Game {
  Chapter() {
    Load(2);
    Seconds(3.5f);
  }
};

float Mm(float px, float ppi) { return px / ppi * 25.4f; }

TEST(TouchControls, ThumbSizedAndClearOfTheEdgesWhereTheDensityIsKnown) {
  const Display displays[] = {{2400, 1080, 400}, {1080, 2400, 400}, {1280, 720, 96}, {2960, 1440, 570}};
  Chapter c;
  auto* layout = c.Obj("hud")->GetComponent<TouchControls>();
  ASSERT_NE(layout, nullptr);
  for (const Display& d : displays) {
    const std::string where = std::to_string(int(d.w)) + "x" + std::to_string(int(d.h)) + " at " + std::to_string(int(d.ppi));
    c.engine.SetScreenSize(d.w, d.h);
    c.engine.device().SetPixelsPerInch(d.ppi);
    c.engine.Frame(kDt);
    std::vector<eng::Rect> placed;
    for (const auto& ref : layout->controls) {
      eng::Rect r;
      ASSERT_TRUE(ref && ref->ScreenRect(r)) << where;
      const std::string what = where + " " + ref->gameObject().traceName();
      EXPECT_GE(Mm(std::min(r.width, r.height), d.ppi), 9 - 1e-3f) << what;
      EXPECT_GE(Mm(r.x, d.ppi), 3 - 1e-3f) << what;
      EXPECT_GE(Mm(r.y, d.ppi), 3 - 1e-3f) << what;
      EXPECT_GE(Mm(d.w - r.x - r.width, d.ppi), 3 - 1e-3f) << what;
      EXPECT_GE(Mm(d.h - r.y - r.height, d.ppi), 3 - 1e-3f) << what;
      for (const eng::Rect& o : placed) {
        const bool apart = r.x >= o.x + o.width || o.x >= r.x + r.width || r.y >= o.y + o.height || o.y >= r.y + r.height;
        EXPECT_TRUE(apart) << what << " overlaps another control";
      }
      placed.push_back(r);
    }
  }
  // An unknown density keeps the designer's layout.
  c.engine.device().SetPixelsPerInch(0);
  c.engine.Frame(kDt);
  EXPECT_EQ(layout->layoutScale(), 1.0f);
  EXPECT_EQ(c.Obj("btn_pause")->GetComponent<eng::UIRect>()->sizeDelta, eng::Vec2(90, 90));
}

TEST(TouchControls, HiddenDuringACatchAndBackAfterTheRespawn) {
  Chapter c;
  eng::GameObject* buttons = c.Obj("touch_buttons");
  ASSERT_TRUE(buttons->activeInHierarchy());
  c.Obj("player")->GetComponent<PlayerController>()->CatchPlayer(1, "");
  c.engine.Frame(kDt);
  EXPECT_FALSE(buttons->activeInHierarchy());
  EXPECT_TRUE(c.Obj("btn_pause")->activeSelf()) << "each button keeps its own flag";
  c.Obj("gc")->GetComponent<GameControll>()->Respawn();
  c.engine.Frame(kDt);
  EXPECT_TRUE(buttons->activeInHierarchy());
}

// The stick and the action buttons are a finger's: a keyboard or a pad in use
// hides them (pause and help stay), a touch brings them back; the buttons the
// game switches by itself ("Use" over something usable) keep their own flags.
TEST(TouchControls, TheStickAndActionButtonsShowOnlyWhileTouchIsInUse) {
  Chapter c;
  const char* fingers[] = {"joystick", "btn_crouch"};
  const char* always[] = {"btn_pause", "btn_tips"};
  const eng::InputDevice devices[] = {eng::InputDevice::KeyboardMouse, eng::InputDevice::Touch, eng::InputDevice::Pad,
                                      eng::InputDevice::Touch};
  for (eng::InputDevice d : devices) {
    c.engine.input().NoteDevice(d);
    c.engine.Frame(kDt);
    const bool touch = d == eng::InputDevice::Touch;
    for (const char* id : fingers) EXPECT_EQ(c.Obj(id)->activeInHierarchy(), touch) << id << " " << int(d);
    for (const char* id : always) EXPECT_TRUE(c.Obj(id)->activeInHierarchy()) << id << " " << int(d);
  }
}

}  // namespace
