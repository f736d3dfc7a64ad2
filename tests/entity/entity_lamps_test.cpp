// The lamp event: only when asked, one lit lamp per cycle, found on the
// object or below it, re-armed by its cooldown.
#include <gtest/gtest.h>

#include "entity/entity_controller_script.h"
#include "entity_world.h"
#include "platform/lights.h"
#include "world/doors/door.h"

using entity_test::World;

namespace {

struct Lamps {
  World w{"entity/lamps.json"};
  EntityControllerScript* ctrl = w.Get<EntityControllerScript>("entity");
  Lamps() {
    EXPECT_TRUE(w.loaded);
    EXPECT_EQ(w.configErrors, 0);
    // Starts have to run before the stop, or routines begun there would go on and could touch the
    // lamps.
    w.t.Frames(1);
    ctrl->StopAllRoutines();
  }
  float lit(const char* id) { return w.Get<eng::Light>(id)->intensity; }
  // Counts just the two lit lamps in reach; the far and the dark one are checked apart.
  int litNear() { return (lit("lampABulb") > 0) + (lit("lampB") > 0); }
};

}  // namespace

TEST(EntityLamps, TheDoorEventLeavesLampsAlone) {
  Lamps l;
  l.ctrl->activity = 10;
  // At activity 10 a roll succeeds 99 times in 100, so five passes all but guarantee door events.
  // Both door flags are reset each time so that no pass is blocked.
  for (int i = 0; i < 5; ++i) {
    l.ctrl->can_close_door_again = true;
    l.ctrl->only_one_door = false;
    l.ctrl->ChanceToInteractWorld();
  }
  EXPECT_EQ(l.litNear(), 2);
  EXPECT_FALSE(l.ctrl->only_one_light);
}

TEST(EntityLamps, OneLitLampInReachGoesOutPerCycle) {
  Lamps l;
  l.ctrl->activity = 10;
  l.ctrl->CheckDoorsAndLightsNearby(false, true);
  EXPECT_EQ(l.litNear(), 1) << "one of the two lit lamps, the dark one skipped";
  EXPECT_EQ(l.lit("lampFar"), 2.0f);
  EXPECT_EQ(l.lit("lampDarkBulb"), 0.0f) << "a dark lamp is not switched back on";
  EXPECT_TRUE(l.ctrl->only_one_light);
  EXPECT_EQ(l.w.Get<Door>("door")->state, 0) << "doors only when asked";
  // only_one_light is still set, so this call must change nothing.
  l.ctrl->CheckDoorsAndLightsNearby(false, true);
  EXPECT_EQ(l.litNear(), 1) << "the same cycle";
  l.w.Run(10.1);  // the lamp cooldown at activity 10 lasts 8 to 10 s
  EXPECT_FALSE(l.ctrl->only_one_light);
  // The lamp put out before is now dark and skipped, which leaves the second one to go out.
  l.ctrl->CheckDoorsAndLightsNearby(false, true);
  EXPECT_EQ(l.litNear(), 0);
}
