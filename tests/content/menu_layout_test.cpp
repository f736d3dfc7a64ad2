// The main menu on real displays: every button of every panel at least 9 mm tall where the
// display's density is known, its text at least 2.2 mm, everything inside the screen and no
// two buttons of a panel over each other; a desktop window keeps the designer's layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/menu_layout.h"
#include "shipped_game.h"
#include "platform/ui.h"

namespace {

using shipped::kDt;

struct Display {
  float w, h, ppi;
  bool grows;
};

float Mm(float px, float ppi) { return px / ppi * 25.4f; }

TEST(MenuLayout, ButtonsThumbSizedAndTheWholeMenuOnScreen) {
  // Landscape phones (20:9 at 400 ppi, a dense 18.5:9, a small 16:9 one) and desktop windows.
  const Display displays[] = {{2400, 1080, 400, true},  {2960, 1440, 570, true}, {1920, 1080, 440, true},
                              {1280, 720, 96, false},   {1920, 1080, 92, false}, {1024, 768, 96, false}};
  shipped::Game g;
  g.Load(1);
  auto* layout = g.Obj("canvas")->GetComponent<MenuLayout>();
  ASSERT_NE(layout, nullptr);
  std::vector<eng::Button*> buttons;
  std::vector<eng::UIRect*> shown;  // buttons, labels and sliders: what must lie on the screen
  for (eng::Component* c : g.engine.scene()->components()) {
    if (!c) continue;
    auto* rect = c->gameObject().GetComponent<eng::UIRect>();
    if (auto* b = dynamic_cast<eng::Button*>(c)) buttons.push_back(b);
    if (rect && (dynamic_cast<eng::Button*>(c) || dynamic_cast<eng::Label*>(c) || dynamic_cast<eng::Slider*>(c)))
      shown.push_back(rect);
  }
  ASSERT_GT(buttons.size(), 30u);
  for (const Display& d : displays) {
    const std::string where = std::to_string(int(d.w)) + "x" + std::to_string(int(d.h)) + " at " + std::to_string(int(d.ppi));
    g.engine.SetScreenSize(d.w, d.h);
    g.engine.device().SetPixelsPerInch(d.ppi);
    g.engine.Frame(kDt);
    EXPECT_EQ(layout->layoutScale() > 1, d.grows) << where;
    const float scale = g.Obj("canvas")->GetComponent<eng::Canvas>()->ScaleFactor();
    for (eng::Button* b : buttons) {
      eng::Rect r;
      ASSERT_TRUE(b->gameObject().GetComponent<eng::UIRect>()->ScreenRect(r));
      const std::string what = where + " " + b->gameObject().traceName();
      EXPECT_GE(Mm(r.height, d.ppi), 9 - 1e-3f) << what;
      for (eng::Button* o : buttons) {
        if (o == b || o->gameObject().parent() != b->gameObject().parent()) continue;
        eng::Rect q;
        o->gameObject().GetComponent<eng::UIRect>()->ScreenRect(q);
        const bool apart = r.x >= q.x + q.width || q.x >= r.x + r.width || r.y >= q.y + q.height || q.y >= r.y + r.height;
        EXPECT_TRUE(apart) << what << " overlaps " << o->gameObject().traceName();
      }
    }
    for (eng::UIRect* rect : shown) {
      eng::Rect r;
      ASSERT_TRUE(rect->ScreenRect(r));
      const std::string what = where + " " + rect->gameObject().traceName();
      EXPECT_GE(r.x, -0.5f) << what;
      EXPECT_GE(r.y, -0.5f) << what;
      EXPECT_LE(r.x + r.width, d.w + 0.5f) << what;
      EXPECT_LE(r.y + r.height, d.h + 0.5f) << what;
      if (auto* label = rect->gameObject().GetComponent<eng::Label>())
        EXPECT_GE(Mm(label->fontSize * scale, d.ppi), 2.2f) << what;
    }
  }
  // An unknown density keeps the designer's layout.
  g.engine.device().SetPixelsPerInch(0);
  g.engine.Frame(kDt);
  EXPECT_EQ(layout->layoutScale(), 1.0f);
  EXPECT_EQ(g.Obj("canvas")->GetComponent<eng::Canvas>()->referenceResolution, eng::Vec2(1920, 1080));
}

}  // namespace
