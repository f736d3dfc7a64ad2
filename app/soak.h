// "horror soak": plays chapters headless under seeded random input (presses,
// axes, look drags, taps, pauses) and reports what a player would call a
// soft-lock: a catch that never ends in a respawn or a game over, a threat
// standing still in a mode that walks, a player who cannot move.
#pragma once

#include <string>
#include <vector>

namespace app {

// horror soak [--chapters 2,3,4,5] [--difficulties 1,2] [--minutes M] [--runs N]
//             [--seed S] [--keep DIR] [--keep-all] [--traces DIR] [--verbose]
// Exit status: 0 with no fault, 1 with one or more, 2 for bad arguments.
int RunSoak(const std::vector<std::string>& args, const std::string& contentDir);

}  // namespace app
