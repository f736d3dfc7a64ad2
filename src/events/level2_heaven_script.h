// The second chapter's change of ambience at its ending (called by scene or
// animation events): a fade, the flower and the chainsaw stalker removed, the
// difficulty cleared, and for the good ending white fog and the heaven music.
#pragma once

#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/registry.h"

class GameControll;
class TurnJillScript;

class Level2HeavenScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<Level2HeavenScript>& t);

  eng::Ref<eng::AudioSource> _audio;  // the ambient music
  eng::AudioClip Heaven_music;
  bool go_to_heaven = false;
  eng::Ref<TurnJillScript> Check_Ending;
  eng::Ref<eng::GameObject> Flower;
  eng::Ref<GameControll> GC;
  eng::Ref<eng::GameObject> ChainsawMan;

  void SetAmbient();
};
