// A row of candles lit and snuffed one by one: whenever the lit pattern lands
// on the target pattern, the unlock sound plays and the book opens; the first
// time it does, SolvedEvent fires (the chapter says so and moves on).
#pragma once

#include <vector>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/event.h"
#include "platform/objects.h"
#include "platform/registry.h"

class CandlePuzzleScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<CandlePuzzleScript>& t);

  std::vector<int> candles_index;     // 0 unlit, anything else lit
  std::vector<int> Correct_Sequence;  // the target state of each candle
  std::vector<eng::Ref<eng::GameObject>> Candle_Flames;
  bool correct = false;
  eng::AudioClip Unlock_sound;
  eng::Ref<eng::AudioSource> _audio;
  eng::Ref<eng::ClipPlayer> _anim;  // the book
  eng::Event SolvedEvent;           // the first time the pattern is right
  bool solved = false;              // SolvedEvent has fired (run-time state)

  void Start() override;
  void LightCandle(int _candle_index);

 private:
  void CheckPuzzle();
  bool reportedShortSequence_ = false;
};
