/*
 * Moves blocks on a 0.3 grid and checks that slot numbers and positions change together. A block
 * swaps with the gap only when it is next to it, and after each move the puzzle compares the slots
 * with the solved order. Solving sets `activated`, calls the wired event, counted by a probe, and
 * blocks further moves. The shuffle and the first solve check run in the first frame after
 * loading, so most tests begin with the result of both.
 */
#include <gtest/gtest.h>

#include "tests/world/puzzles/puzzle_rig.h"
#include "world/puzzles/puzzle.h"
#include "world/puzzles/puzzle_block.h"

namespace {

// The seed has to reach the engine before the scene loads, because the shuffle draws from it in
// the frame run here.
struct SlideRig : PuzzleRig {
  explicit SlideRig(const char* file, uint64_t seed = 1) : PuzzleRig(seed) {
    Load(file);
    Frames(1);
  }
  Puzzle& puzzle() { return Get<Puzzle>("puzzle"); }
  PuzzleBlock& block(const char* id) { return Get<PuzzleBlock>(id); }
  int solvedCalls() { return Get<PuzzleTestProbe>("probe").hits; }
  eng::Vec3 local(const char* id) { return Obj(id).transform().localPosition(); }
};

void ExpectNear(eng::Vec3 a, eng::Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(SlidingPuzzle, ABlockAwayFromTheGapDoesNotMove) {
  SlideRig r("slide_one_move.json");
  // b1 is diagonal to the gap (0.42 apart).
  r.block("b1").PuzzleMoveBlock();
  ExpectNear(r.local("b1"), {0.3f, 0, 0});
  EXPECT_EQ(r.block("b1").ID, 1);
  EXPECT_EQ(r.block("gap").ID, 2);
  EXPECT_FALSE(r.puzzle().activated);
}

TEST(SlidingPuzzle, AMoveSwapsSlotAndPlaceAndTheSolveFiresOnce) {
  SlideRig r("slide_one_move.json");
  EXPECT_EQ(r.engine.log().configErrors(), 0) << r.engine.log().lastLine();
  EXPECT_FALSE(r.puzzle().activated);
  // b2 goes from slot 3 to the gap's slot 2 and the gap takes 3, both in number and in place. That
  // was the only block out of order, so this one move solves the puzzle.
  r.block("b2").PuzzleMoveBlock();
  EXPECT_EQ(r.block("b2").ID, 2);
  EXPECT_EQ(r.block("gap").ID, 3);
  ExpectNear(r.local("b2"), {0, 0, 0.3f});
  ExpectNear(r.local("gap"), {0.3f, 0, 0.3f});
  EXPECT_TRUE(r.puzzle().activated);
  EXPECT_EQ(r.solvedCalls(), 1);
  EXPECT_FALSE(r.Obj("ice").activeSelf());
  // Solved: b1 is now next to the gap, yet nothing moves and nothing fires.
  r.block("b1").PuzzleMoveBlock();
  r.block("b2").PuzzleMoveBlock();
  ExpectNear(r.local("b1"), {0.3f, 0, 0});
  EXPECT_EQ(r.block("b1").ID, 1);
  EXPECT_EQ(r.solvedCalls(), 1);
}

TEST(SlidingPuzzle, MovingAwayAndBackSolvesAgainOnlyBeforeItWasSolved) {
  SlideRig r("slide_one_move.json");
  // b0 sits at 0.3 from the gap, so the move is allowed although it undoes a correct slot.
  r.block("b0").PuzzleMoveBlock();  // into the gap's slot 2: further from solved
  EXPECT_EQ(r.block("b0").ID, 2);
  EXPECT_EQ(r.solvedCalls(), 0);
  r.block("b0").PuzzleMoveBlock();  // back
  r.block("b2").PuzzleMoveBlock();
  EXPECT_EQ(r.solvedCalls(), 1);
}

TEST(SlidingPuzzle, AnAuthoredSolvedPuzzleFiresBeforeTheFirstFrame) {
  // Uses the plain rig because SlideRig would already have run the first frame. Loading alone must
  // not fire the event; the first frame does, and later frames must not repeat it.
  PuzzleRig r;
  r.Load("slide_solved.json");
  EXPECT_EQ(r.Get<PuzzleTestProbe>("probe").hits, 0);
  r.Frames(1);
  EXPECT_TRUE(r.Get<Puzzle>("puzzle").activated);
  EXPECT_EQ(r.Get<PuzzleTestProbe>("probe").hits, 1);
  r.Frames(5);
  EXPECT_EQ(r.Get<PuzzleTestProbe>("probe").hits, 1);
}

// One block beside the gap: each of the 15 picks swaps it, so it ends on the
// other side (an even count would bring it home).
TEST(SlidingPuzzle, TheShuffleMakesExactlyFifteenPicks) {
  SlideRig r("slide_single.json");
  EXPECT_EQ(Puzzle::kShuffleAttempts % 2, 1);
  // b0 is in slot 1 after the first pick, back in slot 0 after the second, and so in slot 1 after
  // the fifteenth.
  EXPECT_EQ(r.block("b0").ID, 1);
  EXPECT_EQ(r.block("gap").ID, 0);
  ExpectNear(r.local("b0"), {0.3f, 0, 0});
  EXPECT_FALSE(r.puzzle().activated);
  EXPECT_EQ(r.solvedCalls(), 0);
}

// No block is close enough to the gap, so every pick is lost. The arrangement was authored solved
// and therefore fires once at the start.
TEST(SlidingPuzzle, AShuffleWhosePicksAreAllLostKeepsTheAuthoredArrangement) {
  SlideRig r("slide_far.json");
  EXPECT_EQ(r.block("b0").ID, 0);
  ExpectNear(r.local("b2"), {0, 0, 0.3f});
  EXPECT_TRUE(r.puzzle().activated);
  EXPECT_EQ(r.solvedCalls(), 1);
}

// Whatever the draw, slot numbers travel with the places.
TEST(SlidingPuzzle, ShuffledSlotsFollowTheBlocks) {
  // The index is the slot number: slot 2, for example, lies at {0, 0, 0.3}.
  const eng::Vec3 slots[] = {{0, 0, 0}, {0.3f, 0, 0}, {0, 0, 0.3f}, {0.3f, 0, 0.3f}};
  int moved = 0;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    SlideRig r("slide_shuffled.json", seed);
    for (const char* id : {"b0", "b1", "b2", "gap"}) {
      const int slot = r.block(id).ID;
      // These two stop the test before a bad number is used as an index into slots.
      ASSERT_GE(slot, 0);
      ASSERT_LT(slot, 4);
      ExpectNear(r.local(id), slots[slot]);
    }
    // Counts the seeds that moved the gap out of its home slot 3. At least one of the eight must,
    // or the shuffle would be doing nothing.
    moved += r.block("gap").ID != 3;
    // A shuffle may happen to end solved. The flag and the event then have to agree.
    EXPECT_EQ(r.puzzle().activated, r.solvedCalls() == 1);
  }
  EXPECT_GT(moved, 0);
}

}  // namespace
