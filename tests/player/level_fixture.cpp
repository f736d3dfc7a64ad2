/*
 * Registers KillCounter here, not in the header, so it happens once.
 */
#include "level_fixture.h"

ENG_REGISTER_COMPONENT(KillCounter);
