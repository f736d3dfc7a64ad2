// A fair first minute in every chapter, on normal and hard, over five seeds: a player who stands
// at the spawn and touches nothing is neither caught nor killed within 60 s of getting control;
// after a death (one forced through the game controller's death sequence once the minute is
// over, or the one that came) none comes within 30 s of the respawn.
//
// The forced death strikes the player down as a killer does (CatchPlayer, then the death sequence).
// A catch or a kill is seen as the player being locked again (every catch and kill locks him
// at once, before the death sequence) or a life lost, or the chapter left.
#include <gtest/gtest.h>

#include <string>

#include "content_game.h"
#include "flow/game_controll.h"
#include "player/player_controller.h"

namespace {

using contenttest::Game;
using contenttest::kDt;

struct Chapter {
  int index;
  const char* name;
};
constexpr Chapter kChapters[] = {{2, "hospital"}, {3, "woods"}, {4, "crew"}, {5, "prison"}};
constexpr int kDifficulties[] = {1, 2};
constexpr uint64_t kSeeds[] = {1, 2, 3, 4, 5};

constexpr float kFirstMinute = 60;
constexpr float kAfterRespawn = 30;

struct IdleRun {
  explicit IdleRun(Game& game) : g(game), pc(game.Get<PlayerController>("player")), gc(game.Get<GameControll>("gc")) {
    scene = g.engine.scene()->name();
    lives = gc ? gc->lifeCount : 0;
  }
  // Runs until the player has control (false after `limit` seconds without it).
  bool UntilControl(float limit) {
    g.Seconds(0.5f);  // the scene's start locks him behind the lives screen
    for (float t = 0; t < limit; t += kDt) {
      if (Left()) return false;
      if (!pc->locked) return true;
      g.engine.Frame(kDt);
    }
    return false;
  }
  // Runs up to `seconds` with the player idle; the seconds until a catch or a death, or -1.
  float UntilDeath(float seconds) {
    for (float t = 0; t < seconds; t += kDt) {
      g.engine.Frame(kDt);
      if (Left() || pc->locked || gc->lifeCount != lives) return t + kDt;
    }
    return -1;
  }
  bool Left() { return g.engine.scene()->name() != scene; }
  // Lets the death sequence run on to the respawn; false when it does not come back.
  bool Respawned() {
    if (Left()) return false;
    for (float t = 0; t < 20; t += kDt) {
      g.engine.Frame(kDt);
      if (Left()) return false;
      if (gc->lifeCount != lives && !pc->locked) {
        lives = gc->lifeCount;
        return true;
      }
    }
    return false;
  }
  Game& g;
  PlayerController* pc;
  GameControll* gc;
  std::string scene;
  int lives;
};

TEST(FairStart, IdleAtTheSpawnNoDeathInTheFirstMinuteNorWithinHalfAMinuteOfARespawn) {
  int rows = 0, failed = 0;
  std::string report;
  for (const Chapter& ch : kChapters) {
    for (int difficulty : kDifficulties) {
      for (uint64_t seed : kSeeds) {
        ++rows;
        const std::string row = std::string(ch.name) + " difficulty " + std::to_string(difficulty) + " seed " +
                                std::to_string(seed);
        SCOPED_TRACE(row);
        Game g(difficulty, seed);
        ASSERT_TRUE(g.LoadIndex(ch.index));
        IdleRun r(g);
        ASSERT_TRUE(r.pc && r.gc);
        if (!r.UntilControl(10)) {
          ADD_FAILURE() << "the player never gets control";
          continue;
        }
        const float first = r.UntilDeath(kFirstMinute);
        EXPECT_LT(first, 0) << "caught or killed " << first << " s after getting control";
        if (first < 0) {
          // The death that comes sooner or later, as every killer deals it: the player struck down, then
          // the controller's death sequence.
          r.pc->CatchPlayer(kCatchKilled, std::string());
          r.gc->StartKillSequence(1.0f);
        }
        const bool back = r.Respawned();
        EXPECT_TRUE(back) << "no respawn after the death";
        const float next = back ? r.UntilDeath(kAfterRespawn) : -1;
        EXPECT_LT(next, 0) << "caught or killed again " << next << " s after the respawn";
        if (first >= 0 || next >= 0) {
          ++failed;
          report += "  " + row + ": first minute " + (first < 0 ? std::string("clear") : std::to_string(first) + " s") +
                    ", after the respawn " + (next < 0 ? std::string("clear") : std::to_string(next) + " s") + "\n";
        }
      }
    }
  }
  if (failed) ADD_FAILURE() << failed << " of " << rows << " rows unfair:\n" << report;
}

}  // namespace
