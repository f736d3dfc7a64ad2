/*
 * Passes a toggle to the puzzle under this candle's index, then plays the audio source that Start
 * found on the same object. The sound plays even when no puzzle is set.
 */
#include "world/puzzles/candle_script.h"

#include "world/puzzles/candle_puzzle_script.h"

void CandleScript::Reflect(eng::TypeBuilder<CandleScript>& t) {
  t.field("CandlePuzzle", &CandleScript::CandlePuzzle).field("index", &CandleScript::index);
  t.op("LightOrOffCandle", &CandleScript::LightOrOffCandle);
}
ENG_REGISTER_COMPONENT(CandleScript);

void CandleScript::Start() { _audio.Reset(gameObject().GetComponent<eng::AudioSource>()); }

void CandleScript::LightOrOffCandle() {
  if (CandlePuzzle) CandlePuzzle->LightCandle(index);
  if (_audio) _audio->Play();
}
