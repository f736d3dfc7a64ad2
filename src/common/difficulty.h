// The difficulty the player chose in the main menu, stored under
// "Dificuldade". A stored value outside the three is read as it is and
// matches none of them (each reader then does what it does for none).
#pragma once

#include "common/prefs_keys.h"

namespace game {

enum Difficulty : int {
  kNoStalker = 0,  // the stalkers stay away; world events can still kill
  kNormal = 1,
  kHard = 2,
};

inline Difficulty ReadDifficulty(const eng::Prefs& prefs) {
  return static_cast<Difficulty>(keys::Get(prefs, keys::kDifficulty));
}

}  // namespace game
