/*
 * Passes this block to its puzzle, which decides whether it may move; without a puzzle the request
 * is dropped.
 */
#include "world/puzzles/puzzle_block.h"

#include "world/puzzles/puzzle.h"

void PuzzleBlock::Reflect(eng::TypeBuilder<PuzzleBlock>& t) {
  t.field("puzzle", &PuzzleBlock::puzzle).field("ID", &PuzzleBlock::ID).state();
  t.op("PuzzleMoveBlock", &PuzzleBlock::PuzzleMoveBlock);
}
ENG_REGISTER_COMPONENT(PuzzleBlock);

void PuzzleBlock::PuzzleMoveBlock() {
  if (puzzle) puzzle->MovePuzzle(this);
}
