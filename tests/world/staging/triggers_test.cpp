// Floor swaps, one-shot sounds, switch-on volumes, scene triggers and
// self-destroying objects. Entries are delivered as the physics step does.
#include <gtest/gtest.h>

#include "tests/enemies/level_fixture.h"
#include "platform/physics.h"
#include "world/staging/activa_objecto_script.h"
#include "world/staging/optimize_deactivate_script.h"
#include "world/staging/play_sound_collider_script.h"
#include "world/staging/trigger_events.h"

using stalker_test::Level;

namespace {

// Calls the handler of one script type directly, so no body has to move and the volume's collider
// is not consulted. Both names must exist in the loaded level, since the results are dereferenced
// at once.
template <class T>
void Enter(Level& l, const char* volume, const char* body) {
  l.Get<T>(volume)->OnTriggerEnter(*l.Obj(body));
}

}  // namespace

// Starting with floor1 on and floor2 off, the first entry must reverse both pairs. The second
// volume then brings floor1 back, which shows that a swap can be undone by another volume.
TEST(FloorSwap, WithBothFlagsTheSecondFloorWins) {
  Level l;
  ASSERT_TRUE(l.Load("world/triggers.json"));
  l.Frames(1);
  Enter<OptimizeDeactivateScript>(l, "swapBoth", "player");
  EXPECT_TRUE(l.Obj("floor2")->activeSelf());
  EXPECT_TRUE(l.Obj("floor2b")->activeSelf());
  EXPECT_FALSE(l.Obj("floor1")->activeSelf());
  EXPECT_FALSE(l.Obj("floor1b")->activeSelf());
  Enter<OptimizeDeactivateScript>(l, "swapFirst", "player");
  EXPECT_TRUE(l.Obj("floor1")->activeSelf());
  EXPECT_FALSE(l.Obj("floor2")->activeSelf());
}

TEST(FloorSwap, IgnoresBodiesThatAreNotThePlayer) {
  Level l;
  ASSERT_TRUE(l.Load("world/triggers.json"));
  l.Frames(1);
  // The floors must keep the state they were loaded with, the opposite of what the player causes
  // at this same volume.
  Enter<OptimizeDeactivateScript>(l, "swapBoth", "crate");
  EXPECT_TRUE(l.Obj("floor1")->activeSelf());
  EXPECT_FALSE(l.Obj("floor2")->activeSelf());
}

TEST(OneShotSound, PlaysOnceAndSwitchesItsBoxOff) {
  Level l;
  ASSERT_TRUE(l.Load("world/triggers.json"));
  l.Frames(1);
  // The crate comes first to prove that a wrong body does not use up the single shot.
  Enter<PlaySoundColliderScript>(l, "oneShot", "crate");
  EXPECT_FALSE(l.Get<PlaySoundColliderScript>("oneShot")->collided);
  Enter<PlaySoundColliderScript>(l, "oneShot", "player");
  // This entry reaches the handler even though the box is already off, so the script itself has to
  // refuse the repeat.
  Enter<PlaySoundColliderScript>(l, "oneShot", "player");
  EXPECT_TRUE(l.Get<PlaySoundColliderScript>("oneShot")->collided);
  EXPECT_FALSE(l.Get<eng::BoxCollider>("oneShot")->enabled());
  EXPECT_EQ(l.Count({"\"sound\"", "\"object\":\"oneShot\""}), 1);
}

TEST(SwitchOnVolume, SwitchesItsObjectOnAtEveryEntry) {
  Level l;
  ASSERT_TRUE(l.Load("world/triggers.json"));
  l.Frames(1);
  Enter<ActivaObjectoScript>(l, "switchOn", "crate");
  EXPECT_FALSE(l.Obj("hidden")->activeSelf());
  Enter<ActivaObjectoScript>(l, "switchOn", "player");
  EXPECT_TRUE(l.Obj("hidden")->activeSelf());
  // Hiding the object by hand between entries tells a repeatable volume from a one-shot one: a
  // latch would leave it hidden.
  l.Obj("hidden")->SetActive(false);
  Enter<ActivaObjectoScript>(l, "switchOn", "player");
  EXPECT_TRUE(l.Obj("hidden")->activeSelf());
}

// Two lamps tell the events apart: eventLamp belongs to the player's entry, restoredLamp to a
// restore after firing. The counter's sound shows how often the entry event ran.
TEST(SceneTrigger, FiresOnceAndARestoreFiresTheSaveEventInstead) {
  Level l;
  ASSERT_TRUE(l.Load("world/triggers.json"));
  l.Frames(1);
  auto* trig = l.Get<TriggerEvents>("trigger");
  trig->LoadState();  // not fired yet: a restore does nothing
  EXPECT_FALSE(l.Obj("restoredLamp")->activeSelf());
  Enter<TriggerEvents>(l, "trigger", "crate");
  EXPECT_FALSE(trig->activated);
  Enter<TriggerEvents>(l, "trigger", "player");
  Enter<TriggerEvents>(l, "trigger", "player");
  EXPECT_TRUE(trig->activated);
  EXPECT_TRUE(l.Obj("eventLamp")->activeSelf());
  EXPECT_EQ(l.Count({"\"sound\"", "\"object\":\"counter\""}), 1);
  trig->LoadState();
  EXPECT_TRUE(l.Obj("restoredLamp")->activeSelf());
  // Still one sound after the restore, so LoadState did not run the entry event again.
  EXPECT_EQ(l.Count({"\"sound\"", "\"object\":\"counter\""}), 1);
}

TEST(DestroyDelay, DestroysItsObjectAfterTheDelay) {
  Level l;
  ASSERT_TRUE(l.Load("world/triggers.json"));
  // The Ref turns false once its object is destroyed, which a raw pointer could not show. It is
  // taken before any frame runs, so the delay is timed from the load: alive at 1.4 seconds, gone
  // by 1.6.
  eng::Ref<eng::GameObject> debris(l.Obj("debris"));
  l.Seconds(1.4);
  EXPECT_TRUE(debris);
  l.Seconds(0.2);
  EXPECT_FALSE(debris);
}
