// The torch option of the shipped chapters only says how a chapter starts: with
// it off, each chapter starts dark and the torch key lights it once the player
// has control (not behind the lives screen), with it on the torch is lit.
#include <gtest/gtest.h>

#include "player/player_controller.h"
#include "player/torch_switch.h"
#include "shipped_game.h"

namespace {

TEST(Torch, EveryChapterStartsAsTheOptionSaysAndTheKeyLightsIt) {
  for (int chapter : {2, 3, 4, 5}) {
    for (int option : {0, 1}) {
      SCOPED_TRACE("chapter " + std::to_string(chapter) + ", torch at the start " + std::to_string(option));
      shipped::Game g;
      g.engine.prefs().SetInt("Flashlight_WakeUp", option);
      g.Load(chapter);
      g.Seconds(0.5f);
      auto* torch = g.Get<TorchSwitch>("torch_switch");
      auto* pc = g.Get<PlayerController>("player");
      ASSERT_NE(torch, nullptr);
      ASSERT_NE(pc, nullptr);
      EXPECT_EQ(torch->lit(), option == 1);
      // Behind the lives screen the player has no control: the key does nothing yet.
      ASSERT_TRUE(pc->locked);
      g.engine.input().PressButton("Torch");
      g.Seconds(0.1f);
      EXPECT_EQ(torch->lit(), option == 1);
      for (float t = 0; t < 10 && pc->locked; t += shipped::kDt) g.engine.Frame(shipped::kDt);
      ASSERT_FALSE(pc->locked);
      g.engine.input().PressButton("Torch");
      g.Seconds(0.1f);
      EXPECT_EQ(torch->lit(), option == 0) << "the key switches the torch";
      g.engine.input().PressButton("Torch");
      g.Seconds(0.1f);
      EXPECT_EQ(torch->lit(), option == 1);
    }
  }
}

}  // namespace
