// A cutscene fires its character's attack.
#include <gtest/gtest.h>

#include "../entity/entity_world.h"
#include "events/cutscene_script.h"
#include "platform/animation.h"

TEST(Cutscene, TriggerAttackFiresTheAnimatorsAttack) {
  entity_test::World w("entity/scare.json");
  ASSERT_TRUE(w.loaded);
  eng::GameObject* jill = w.Obj("jill");
  jill->SetActive(true);
  auto* cut = jill->AddComponent<CutsceneScript>();
  w.t.Frames(1);
  cut->TriggerAttack();
  // The state is read by name two frames after the call, so the check covers the animator's way
  // into Bite and not just a set trigger.
  w.t.Frames(2);
  EXPECT_EQ(w.Get<eng::Animator>("jill")->currentStateName(), "Bite");
}
