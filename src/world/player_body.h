// The player as the world's objects handle it: held still (an elevator ride),
// hidden in a hiding place with its view held within a window, and the
// surface its footsteps sound on. PlayerController (src/player) is the one
// implementation; the world reaches the player only through this.
#pragma once

#include "platform/math.h"
#include "platform/objects.h"

class HidePlace;

class PlayerBody : public eng::Component {
 public:
  bool locked = false;
  bool clampByY = false;    // the yaw window clampYaxis holds (inside a hiding place)
  eng::Vec2 clampXaxis;     // the pitch window, degrees
  eng::Vec2 clampYaxis;     // the yaw window, degrees
  eng::Ref<HidePlace> hidePlace;

  // 1 takes the hidden posture, 0 leaves it.
  virtual void Hide(int state) = 0;
  // 0 concrete, 1 grass, 2 silenced; other values do nothing.
  virtual void ChangeFootSteps(int x) = 0;
};
