/*
 * Checks that a default engine can be built and starts at frame zero.
 */
#include <gtest/gtest.h>

#include "platform/engine.h"

TEST(Smoke, EngineStarts) {
  eng::Engine e;
  EXPECT_EQ(e.time().frameCount(), 0u);
}
