// One candle of a candle puzzle: the interaction ray toggles it.
#pragma once

#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/registry.h"

class CandlePuzzleScript;

class CandleScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<CandleScript>& t);

  eng::Ref<CandlePuzzleScript> CandlePuzzle;
  int index = 0;  // this candle's place in the puzzle's lists

  void Start() override;
  void LightOrOffCandle();

 private:
  eng::Ref<eng::AudioSource> _audio;
};
