// The objective on demand in every shipped chapter that has one: opening the pause menu or the
// "?" help shows the current line, and the line a step moves on to.
#include <gtest/gtest.h>

#include <string>

#include "content_game.h"
#include "flow/game_controll.h"
#include "flow/objective.h"
#include "platform/ui.h"

namespace {

using contenttest::Game;

TEST(ObjectiveOnDemand, ThePauseMenuAndTheHelpShowTheCurrentLineInEveryChapter) {
  int chapters = 0;
  for (int index : {2, 3, 4, 5}) {
    SCOPED_TRACE(index);
    Game g(1);
    ASSERT_TRUE(g.LoadIndex(index));
    g.Seconds(3.2f);
    auto* objective = g.Get<Objective>("objective");
    if (!objective) continue;
    ++chapters;
    auto* gc = g.Get<GameControll>("gc");
    for (int step = 0; step < static_cast<int>(objective->steps.size()); ++step) {
      objective->Reach(step);
      const std::string line = objective->text();
      ASSERT_FALSE(line.empty());
      gc->PauseGame();
      EXPECT_TRUE(g.Obj("pause_objective")->activeInHierarchy());
      EXPECT_EQ(g.Get<eng::Label>("pause_objective")->text(), line) << "pause, step " << step;
      gc->PauseGame();
      gc->OpenTips();
      EXPECT_TRUE(g.Obj("tips_objective")->activeInHierarchy());
      EXPECT_EQ(g.Get<eng::Label>("tips_objective")->text(), line) << "help, step " << step;
      gc->CloseTips();
    }
  }
  if (chapters == 0) GTEST_SKIP() << "no chapter has an objective yet";
}

}  // namespace
