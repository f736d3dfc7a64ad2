// A music box: silences the chapter's ambient music while it plays, and plays
// its own sound now or after a delay.
#pragma once

#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/routines.h"

class MusicBoxScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<MusicBoxScript>& t);

  eng::Ref<eng::AudioSource> GM_Ambient_music;
  eng::Ref<eng::AudioSource> _audio;
  float music_duration = 10;

  void PlayMBMusic();
  void PlaySpiderSound();
  void PlaySoundAfterTime(float x);
  // Starts StartMusicAgain (scenes call it, for example from the box's clip).
  void StartMusicAgainOp();

 private:
  eng::Routine StartMusicAgain();
  eng::Routine PlayAfter(float x);
};
