// A hinged door driven by named open and close clips. It remembers the side
// it was opened from, can be key-locked (locked, keyID) and, independently,
// held shut by any number of locks (locksCount).
#pragma once

#include <string>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/event.h"
#include "platform/objects.h"
#include "platform/registry.h"

class Door : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<Door>& t);

  eng::Ref<eng::ClipPlayer> animationDoor;
  std::string openNameA;
  std::string openNameB;
  std::string closeNameA;
  std::string closeNameB;
  std::string tryOpenName;
  bool locked = false;
  std::string openSound;  // content file names of the four sounds
  std::string closeSound;
  std::string tryOpenSound;
  std::string unlockSound;
  int keyID = 0;
  int state = 0;
  int locksCount = 0;
  bool dontPlayTryOpen = false;
  eng::Event onOpen;  // called each time the door swings open

  void Awake() override;
  void InteractDoor(int sideID);
  void UnlockDoor();
  void UpdateState();
  void LoadState();

 private:
  eng::AudioSource* PlayClipAt(const eng::AudioClip& clip, eng::Vec3 position);
  void ReleaseBody();

  eng::AudioClip openClip_, closeClip_, tryOpenClip_, unlockClip_;
};
