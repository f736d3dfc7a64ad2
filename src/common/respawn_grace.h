// The grace after a (re)spawn: for a few seconds after the player gets control
// back a threat does not start a chase, so a death is never followed at once by
// the next. One piece every threat carries (the stalker, the chainsaw stalker,
// the entity): a designer struct field "grace" with the length on normal and
// on hard, started by the game controller's respawn through the threats'
// "StartRespawnGrace" operation (game::StartRespawnGrace). It runs on the
// scaled clock (a pause holds it) whether the threat is switched on or not.
#pragma once

#include "platform/registry.h"

namespace eng {
class Scene;
}

namespace game {

struct RespawnGrace {
  static void Reflect(eng::TypeBuilder<RespawnGrace>& t);
  float seconds = 9;      // on normal (and any other difficulty)
  float hardSeconds = 6;  // on hard: shorter, still fair
  double until = -1;      // run-time: the scaled time the grace ends at

  // Starts the grace for the difficulty (game::Difficulty) at the scaled time `now`.
  void Start(int difficulty, double now) { until = now + (difficulty == 2 ? hardSeconds : seconds); }
  bool active(double now) const { return now < until; }
};

// Starts the grace on every threat of the scene (every component with the
// operation "StartRespawnGrace"), switched on or not.
void StartRespawnGrace(eng::Scene& scene, int difficulty);

}  // namespace game
