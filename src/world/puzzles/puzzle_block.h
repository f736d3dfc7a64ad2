// A block of a sliding puzzle, or its gap. `ID` is the slot the block stands
// in now; a move swaps it with the gap's.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"

class Puzzle;

class PuzzleBlock : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<PuzzleBlock>& t);

  eng::Ref<Puzzle> puzzle;
  int ID = 0;

  void PuzzleMoveBlock();
};
