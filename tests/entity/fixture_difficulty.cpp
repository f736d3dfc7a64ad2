/*
 * Registers the fixture's difficulty component with the engine's component registry.
 */
#include "fixture_difficulty.h"

using entity_test::FixtureDifficulty;
ENG_REGISTER_COMPONENT(FixtureDifficulty);
