/*
 * Runs a sliding puzzle by swapping blocks with the gap and checking each block's ID against its
 * index in the list. Start may shuffle first, then checks, so an arrangement already in order
 * counts as solved without a move. Once activated is set, MovePuzzle changes nothing, while
 * LoadState fires SolvedEvent again for a puzzle that is marked solved.
 */
#include "world/puzzles/puzzle.h"

#include <utility>

#include "platform/engine.h"
#include "platform/scene.h"
#include "world/puzzles/puzzle_block.h"

void Puzzle::Reflect(eng::TypeBuilder<Puzzle>& t) {
  t.field("emptyPuzzle", &Puzzle::emptyPuzzle)
      .field("blocks", &Puzzle::blocks)
      .field("SolvedEvent", &Puzzle::SolvedEvent)
      .field("randomize", &Puzzle::randomize)
      .field("activated", &Puzzle::activated).state();
  t.op("MovePuzzle", &Puzzle::MovePuzzle).op("PlaySound", &Puzzle::PlaySound).op("LoadState", &Puzzle::LoadState);
}
ENG_REGISTER_COMPONENT(Puzzle);

void Puzzle::Start() {
  _audio.Reset(gameObject().GetComponent<eng::AudioSource>());
  if (!emptyPuzzle) {
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "emptyPuzzle",
                               "no gap: the blocks cannot move");
  }
  // Designers author the solved arrangement and let the shuffle scramble it;
  // a puzzle already marked solved stays as it is.
  if (randomize && !activated && emptyPuzzle && !blocks.empty()) {
    const int count = static_cast<int>(blocks.size());
    // Scrambling uses the same swaps as play, so the result can be undone by ordinary moves.
    for (int attempt = 0; attempt < kShuffleAttempts; ++attempt) {
      PuzzleBlock* b = blocks[static_cast<size_t>(engine().random().Range(0, count))].get();
      if (b && IsNextToGap(*b)) Swap(*b);
    }
  }
  if (CheckBlocks()) {
    SolvedEvent.Invoke();
    activated = true;
  }
}

bool Puzzle::IsNextToGap(const PuzzleBlock& block) const {
  if (!emptyPuzzle || &block == emptyPuzzle.get()) return false;
  const eng::Vec3 d = block.transform().localPosition() - emptyPuzzle->transform().localPosition();
  // The limit is on the squared distance, about 0.316 units: 0.3 apart gives 0.09 and passes, 0.32
  // gives 0.1024 and fails. Local positions compare properly only when block and gap share a
  // parent.
  return d.SqrLength() < 0.1f;
}

void Puzzle::Swap(PuzzleBlock& block) {
  PuzzleBlock& gap = *emptyPuzzle;
  // ID and position must change together, or the check would no longer match what is on screen.
  std::swap(block.ID, gap.ID);
  const eng::Vec3 blockPos = block.transform().position();
  block.transform().SetPosition(gap.transform().position());
  gap.transform().SetPosition(blockPos);
}

// An empty entry keeps the puzzle unsolved, while an empty list passes.
bool Puzzle::CheckBlocks() const {
  for (size_t k = 0; k < blocks.size(); ++k) {
    if (!blocks[k] || blocks[k]->ID != static_cast<int>(k)) return false;
  }
  return true;
}

void Puzzle::MovePuzzle(PuzzleBlock* block) {
  if (block && !activated && IsNextToGap(*block)) Swap(*block);
  if (!activated && CheckBlocks()) {
    SolvedEvent.Invoke();
    activated = true;
  }
}

void Puzzle::PlaySound() {
  if (_audio) _audio->Play();
}

void Puzzle::LoadState() {
  if (activated) SolvedEvent.Invoke();
}
