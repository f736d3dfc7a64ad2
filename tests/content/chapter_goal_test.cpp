// The first-minute goal of each chapter: shown at the first spawn, beside the view, for a few
// seconds, once per chapter (a second visit to the same chapter does not show it; the other
// chapter still does).
#include <gtest/gtest.h>

#include "flow/chapter_goal.h"
#include "platform/ui.h"
#include "shipped_game.h"

namespace {

bool Shown(shipped::Game& g) { return g.Obj("goal_panel")->activeInHierarchy(); }

TEST(ChapterGoal, ShownOnceAtEachChaptersFirstSpawnBesideTheView) {
  shipped::Game r;
  for (int chapter : {2, 3}) {
    SCOPED_TRACE(chapter);
    r.Load(chapter);
    r.Seconds(2.5f);
    EXPECT_FALSE(Shown(r)) << "not over the lives screen";
    r.Seconds(1.0f);  // the respawn at 3 s frees the player
    EXPECT_TRUE(Shown(r));
    const std::string key = r.Obj("goal")->GetComponent<ChapterGoal>()->key;
    EXPECT_EQ(r.engine.prefs().GetInt(key), 1);
    // Beside the view: clear of the screen's centre.
    eng::Rect at;
    ASSERT_TRUE(r.Obj("goal_panel")->GetComponent<eng::UIRect>()->ScreenRect(at));
    EXPECT_FALSE(at.Contains({r.engine.screenWidth() / 2, r.engine.screenHeight() / 2}));
    EXPECT_LT(at.width * at.height, 0.25f * r.engine.screenWidth() * r.engine.screenHeight());
    r.Seconds(8.5f);
    EXPECT_FALSE(Shown(r)) << "briefly";
    // Coming back to the chapter: not again.
    r.Load(chapter);
    r.Seconds(4.0f);
    EXPECT_FALSE(Shown(r));
  }
}

}  // namespace
