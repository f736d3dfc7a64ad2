// A sliding-block puzzle: a block next to the gap swaps places with it; once
// every block stands in its home slot (blocks[k] in slot k) SolvedEvent fires,
// once, and the blocks stop moving.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/event.h"
#include "platform/objects.h"
#include "platform/registry.h"

class PuzzleBlock;

class Puzzle : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<Puzzle>& t);

  eng::Ref<PuzzleBlock> emptyPuzzle;  // the gap
  std::vector<eng::Ref<PuzzleBlock>> blocks;  // in home-slot order
  eng::Event SolvedEvent;
  bool randomize = false;
  bool activated = false;  // solved

  // How many picks the shuffle makes; a pick of a block away from the gap is lost.
  static constexpr int kShuffleAttempts = 15;

  void Start() override;
  void MovePuzzle(PuzzleBlock* block);
  void PlaySound();
  void LoadState();

 private:
  bool CheckBlocks() const;
  bool IsNextToGap(const PuzzleBlock& block) const;
  void Swap(PuzzleBlock& block);
  eng::Ref<eng::AudioSource> _audio;
};
