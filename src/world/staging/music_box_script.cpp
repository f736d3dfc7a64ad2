/*
 * Plays the box's sound through one audio source, at once or after a delay, and mutes the ambient
 * source through its volume rather than stopping it. Muting and restoring are separate operations:
 * PlayMBMusic leaves the volume at 0 until StartMusicAgainOp has been called and its wait has run
 * out.
 */
#include "world/staging/music_box_script.h"

void MusicBoxScript::Reflect(eng::TypeBuilder<MusicBoxScript>& t) {
  t.field("GM_Ambient_music", &MusicBoxScript::GM_Ambient_music)
      .field("_audio", &MusicBoxScript::_audio)
      .field("music_duration", &MusicBoxScript::music_duration).unit("s");
  t.op("PlayMBMusic", &MusicBoxScript::PlayMBMusic)
      .op("PlaySpiderSound", &MusicBoxScript::PlaySpiderSound)
      .op("PlaySoundAfterTime", &MusicBoxScript::PlaySoundAfterTime)
      .op("StartMusicAgain", &MusicBoxScript::StartMusicAgainOp);
}
ENG_REGISTER_COMPONENT(MusicBoxScript);

void MusicBoxScript::PlayMBMusic() {
  if (GM_Ambient_music) GM_Ambient_music->volume = 0;
  if (_audio) _audio->Play();
}

void MusicBoxScript::PlaySpiderSound() {
  if (_audio) _audio->Play();
}

void MusicBoxScript::PlaySoundAfterTime(float x) { StartRoutine(PlayAfter(x)); }

void MusicBoxScript::StartMusicAgainOp() { StartRoutine(StartMusicAgain()); }

eng::Routine MusicBoxScript::StartMusicAgain() {
  // The wait counts from this call, not from the start of the box's sound: with the default of 10,
  // the volume is back at 1 ten seconds later.
  co_await eng::WaitSeconds(music_duration);
  if (GM_Ambient_music) GM_Ambient_music->volume = 1;
}

eng::Routine MusicBoxScript::PlayAfter(float x) {
  co_await eng::WaitSeconds(x);
  if (_audio) _audio->Play();
}
