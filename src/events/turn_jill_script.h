// The chapter's ending controller. Its trigger stages the normal (good) or the
// bad ending, chosen by `isNormalEnding`, which the right grave and the book
// raise during play: in place with sounds and panels (`level1`), or by loading
// an ending scene (`level2`: 7 or 6, `level3`: 9 or 8). The book ends the
// chapter through LoadLevelEndingSchoolBook instead (scene 9).
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/routines.h"

class LevelManagerScript;

class TurnJillScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<TurnJillScript>& t);

  bool done = false;  // the in-place ending has started
  eng::Ref<eng::AudioSource> _audio;
  eng::Ref<eng::GameObject> Jill;
  eng::Ref<eng::GameObject> Win;
  eng::Ref<eng::GameObject> Win_bad;
  eng::Ref<eng::GameObject> Win_good;
  eng::Ref<eng::GameObject> BlackPanel;
  bool isNormalEnding = false;
  eng::AudioClip PickUp;
  eng::Ref<eng::AudioSource> Alarm_audioSource;
  bool level1 = true;
  bool level2 = false;
  bool level3 = false;
  eng::Ref<LevelManagerScript> LevelManager;
  std::vector<eng::AudioClip> ToPlayOneShots;

  // Ending scenes by build index.
  static constexpr int kLevel2Good = 7;
  static constexpr int kLevel2Bad = 6;
  static constexpr int kLevel3Good = 9;
  static constexpr int kLevel3Bad = 8;
  static constexpr int kBookEnding = 9;

  void OnTriggerEnter(eng::GameObject& other) override;
  void LoadLevelEndingSchoolBook();
  void WinGameGood();
  void WinGameBad();

 private:
  eng::Routine EndBookLevel();
  eng::Routine WakeUpSound();
  eng::Routine WakeUpCabine();
  void LoadEnding(int index);
};
