// What the entity's hunting body (EntityEnemyScript) may ask of the presence
// that summons it (EntityControllerScript): the one owner of a hunt. The body
// knows only this; the presence drives the body (ChangeRageMode, LeavePlayer)
// and keeps the activity, the summons and the restarts.
#pragma once

#include "platform/math.h"
#include "platform/objects.h"

class EntityHuntOwner : public eng::Component {
 public:
  // The hunt's caption, its side seen from the player taken from `body`.
  virtual void HuntCaption(eng::Transform* body) = 0;
  // The body strikes: the meter's sound stops.
  virtual void HuntStrikes() = 0;
  // The kill's delay is over: the appearance ends with the kill.
  virtual void HuntKilled() = 0;
  // The hunt ended without a kill (its time ran out, or it was called off).
  virtual void HuntLeft() = 0;
};
