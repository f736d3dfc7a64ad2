/*
 * Drives two puzzles by calling their scripts directly and checks the result through script state
 * and the recorded trace. Each candle toggle updates one entry in the book's list, and the book
 * unlocks whenever the list equals its pattern. The lion statue instead counts down: two lock
 * objects pass their release on to the statue's counter, and its animation plays when that reaches
 * zero. Sounds and clips are counted from the trace, which the rig empties after loading, so the
 * totals cover only what the test did.
 */
#include <gtest/gtest.h>

#include "common/script_calls.h"
#include "platform/animation.h"
#include "tests/world/puzzles/puzzle_rig.h"
#include "world/puzzles/candle_puzzle_script.h"
#include "world/puzzles/candle_script.h"
#include "world/puzzles/lion_check_script.h"

namespace {

// Pieces of a trace line, matched as plain text, so the order of the keys and the lack of spaces
// matter.
const char* kUnlock = "\"ev\":\"sound\",\"object\":\"book\",\"clip\":\"sounds/unlock.wav\"";
const char* kBible = "\"ev\":\"clip\",\"object\":\"book\",\"clip\":\"UnlockBible\"";

// The frame after the load lets the scripts start before a test toggles anything.
struct CandleRig : PuzzleRig {
  CandleRig() {
    Load("candles.json");
    Frames(1);
  }
  void Toggle(const char* candle) { Get<CandleScript>(candle).LightOrOffCandle(); }
  CandlePuzzleScript& puzzle() { return Get<CandlePuzzleScript>("book"); }
};

TEST(Candles, OpenTheBookOnlyWhenThePatternMatches) {
  CandleRig r;
  EXPECT_EQ(r.engine.log().configErrors(), 0) << r.engine.log().lastLine();
  // The pattern is {1, 0, 1}. This toggle gives {1, 0, 0}, which lights the flame but does not
  // match; candle2 completes it.
  r.Toggle("candle0");
  EXPECT_FALSE(r.puzzle().correct);
  EXPECT_TRUE(r.Obj("flame0").activeSelf());
  EXPECT_EQ(r.Count(kUnlock), 0);
  // The interaction ray reaches the candle through the registry.
  EXPECT_TRUE(game::CallOperationOn(r.Obj("candle2"), "CandleScript", "LightOrOffCandle"));
  EXPECT_TRUE(r.puzzle().correct);
  EXPECT_EQ(r.puzzle().candles_index, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(r.Count(kUnlock), 1);
  EXPECT_EQ(r.Count(kBible), 1);
  // Every toggle plays the candle's own sound.
  EXPECT_EQ(r.Count("\"ev\":\"sound\",\"object\":\"candle0\""), 1);
  EXPECT_EQ(r.Count("\"ev\":\"sound\",\"object\":\"candle2\""), 1);
}

// The puzzle has no end state: landing on the pattern again fires again.
TEST(Candles, FireOnEveryToggleThatLandsOnThePattern) {
  // The list goes {1,0,0}, {1,0,1} and fires, then {1,0,0}, {1,1,0}, {1,1,1}, and {1,0,1} again,
  // which fires a second time.
  CandleRig r;
  r.Toggle("candle0");
  r.Toggle("candle2");
  r.Toggle("candle2");  // off: wrong again
  EXPECT_FALSE(r.puzzle().correct);
  EXPECT_FALSE(r.Obj("flame2").activeSelf());
  r.Toggle("candle1");  // a lit middle candle is wrong too
  r.Toggle("candle2");
  EXPECT_FALSE(r.puzzle().correct);
  EXPECT_EQ(r.Count(kUnlock), 1);
  r.Toggle("candle1");
  EXPECT_TRUE(r.puzzle().correct);
  EXPECT_EQ(r.Count(kUnlock), 2);
  EXPECT_EQ(r.Count(kBible), 2);
}

// The stray candle's index has no entry in the list. It is reported by field name, and the list
// keeps its three zeros.
TEST(Candles, ACandleOutsideTheListIsReportedAndChangesNothing) {
  CandleRig r;
  r.Toggle("stray");
  EXPECT_EQ(r.engine.log().configErrors(), 1);
  EXPECT_NE(r.engine.log().lastLine().find("candles_index"), std::string::npos);
  EXPECT_EQ(r.puzzle().candles_index, (std::vector<int>{0, 0, 0}));
}

TEST(LionStatue, OpensOnTheLastOfItsLocksOnly) {
  PuzzleRig r;
  r.Load("lion.json");
  r.Frames(1);
  auto& statue = r.Get<eng::Animator>("statue");
  auto& counter = r.Get<LionCheckScript>("statue");
  // Only the statue's own count matters. It goes 2, 1, 0, -1 over the three releases, and the
  // animation belongs to the exact step to zero, not to every value at or below it.
  EXPECT_EQ(counter.locks, 2);
  const char* kOpen = "\"ev\":\"anim\",\"object\":\"statue\",\"state\":\"LionCheck\"";

  r.Get<LionCheckScript>("lockA").GetFunction();
  // The animator needs a frame before its current state can be read.
  r.Frames(1);
  EXPECT_EQ(counter.locks, 1);
  EXPECT_EQ(statue.currentStateName(), "Closed");
  r.Get<LionCheckScript>("lockB").GetFunction();
  r.Frames(1);
  EXPECT_EQ(statue.currentStateName(), "LionCheck");
  EXPECT_EQ(r.Count(kOpen), 1);
  // A third release takes the count below zero and plays nothing.
  r.Get<LionCheckScript>("lockA").GetFunction();
  r.Frames(1);
  EXPECT_EQ(counter.locks, -1);
  EXPECT_EQ(r.Count(kOpen), 1);
  // The relays keep their own counts untouched.
  EXPECT_EQ(r.Get<LionCheckScript>("lockA").locks, 2);
}

}  // namespace
