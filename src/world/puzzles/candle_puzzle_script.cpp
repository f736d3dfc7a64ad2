/*
 * Toggles one candle per call, then compares the whole row with the target pattern. The flag
 * correct follows the current pattern and can fall back to false, while solved stays set after the
 * first match and limits SolvedEvent to one firing.
 */
#include "world/puzzles/candle_puzzle_script.h"

#include <string>

#include "platform/engine.h"
#include "platform/scene.h"

void CandlePuzzleScript::Reflect(eng::TypeBuilder<CandlePuzzleScript>& t) {
  t.field("candles_index", &CandlePuzzleScript::candles_index)
      .field("Correct_Sequence", &CandlePuzzleScript::Correct_Sequence)
      .field("Candle_Flames", &CandlePuzzleScript::Candle_Flames)
      .field("correct", &CandlePuzzleScript::correct).state()
      .field("Unlock_sound", &CandlePuzzleScript::Unlock_sound)
      .field("_audio", &CandlePuzzleScript::_audio)
      .field("_anim", &CandlePuzzleScript::_anim)
      .field("SolvedEvent", &CandlePuzzleScript::SolvedEvent)
      .field("solved", &CandlePuzzleScript::solved).state();
  t.op("LightCandle", &CandlePuzzleScript::LightCandle);
}
ENG_REGISTER_COMPONENT(CandlePuzzleScript);

void CandlePuzzleScript::Start() {
  if (Correct_Sequence.size() < candles_index.size()) {
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "Correct_Sequence",
                               "shorter than candles_index: the puzzle can never be solved");
    reportedShortSequence_ = true;
  }
}

void CandlePuzzleScript::LightCandle(int _candle_index) {
  if (_candle_index < 0 || static_cast<size_t>(_candle_index) >= candles_index.size()) {
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "candles_index",
                               "no candle " + std::to_string(_candle_index));
    return;
  }
  const size_t n = static_cast<size_t>(_candle_index);
  const bool lit = candles_index[n] != 0;
  // Any non-zero state counts as lit and becomes 0, so a starting value of 2 goes to 0 and then to
  // 1.
  candles_index[n] = lit ? 0 : 1;
  // The flame list may be shorter than the candle list; the candle's state changes even without a
  // flame to show it.
  if (n < Candle_Flames.size() && Candle_Flames[n]) Candle_Flames[n]->SetActive(!lit);
  CheckPuzzle();
}

void CandlePuzzleScript::CheckPuzzle() {
  // Values must be equal, not just both lit. With target 1,0,1 and row 1,0,0, toggling candle 2
  // completes the match.
  for (size_t k = 0; k < candles_index.size(); ++k) {
    // A missing target entry never matches, so a short table cannot open the book.
    if (k >= Correct_Sequence.size() || candles_index[k] != Correct_Sequence[k]) {
      correct = false;
      return;
    }
  }
  correct = true;
  if (_audio) _audio->PlayOneShot(Unlock_sound, 1.0f);
  if (_anim) _anim->Play("UnlockBible");
  if (!solved) {
    // Set before the event, so a listener that toggles candles cannot fire it a second time.
    solved = true;
    SolvedEvent.Invoke();
  }
}
