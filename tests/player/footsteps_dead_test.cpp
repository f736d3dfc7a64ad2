// The player's footsteps: the walk's clip calls for a step on each footfall,
// and a dead player (from the killer's strike until the respawn) makes none,
// whatever the camera's clip still plays.
#include <gtest/gtest.h>

#include <string>

#include "content/shipped_game.h"
#include "flow/game_controll.h"
#include "player/player_controller.h"

namespace {

TEST(PlayerFootsteps, ADeadPlayerMakesNoSteps) {
  shipped::Game g;
  g.Load(2);
  int steps = 0;
  g.engine.trace().SetSink([&](const std::string& line) {
    if (line.find("\"ev\":\"sound\"") != std::string::npos && line.find("\"object\":\"player\"") != std::string::npos)
      ++steps;
  });
  auto* pc = g.Get<PlayerController>("player");
  auto* gc = g.Get<GameControll>("gc");
  ASSERT_TRUE(pc && gc);
  ASSERT_GE(pc->footSteps.size(), 2u) << "the hospital's player has steps to play";
  g.Seconds(6);  // the first spawn is over
  ASSERT_FALSE(gc->playerDying());

  pc->FootStepPlay();
  EXPECT_EQ(steps, 1) << "a living player's step sounds";

  gc->StartKillSequence(1.0f);
  g.Seconds(0.1f);
  ASSERT_TRUE(gc->playerDying());
  pc->FootStepPlay();
  pc->FootStepPlay();
  EXPECT_EQ(steps, 1) << "no step sounds while the player is dead";
  g.engine.trace().SetSink(nullptr);
}

}  // namespace
