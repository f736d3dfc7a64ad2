// An elevator ride: the player is locked, the screen goes black, the player is
// moved to the destination, and the screen and controls come back.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/routines.h"

class ElevatorScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<ElevatorScript>& t);

  eng::Ref<eng::AudioSource> _audio;
  std::vector<eng::AudioClip> Sounds;  // 0 start, 1 arrival, 2 travel
  eng::Ref<eng::GameObject> _player;
  eng::Ref<eng::Transform> Point_To_Teleport;
  eng::Ref<eng::GameObject> Black_Panel;

  void StartElevator();

 private:
  eng::Routine Ride();
  void PlaySound(size_t index);
  void SetPlayerLocked(bool locked);
};
