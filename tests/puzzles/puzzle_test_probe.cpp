/*
 * Registers PuzzleTestProbe with the engine's component registry through the platform macro.
 */
#include "platform/registry.h"
#include "puzzle_rig.h"

ENG_REGISTER_COMPONENT(PuzzleTestProbe);
