/*
 * Registers the hit-counting component once, so scene files can name it and wire events to it.
 */
#include "platform/registry.h"
#include "tests/world/puzzles/puzzle_rig.h"

ENG_REGISTER_COMPONENT(PuzzleTestProbe);
