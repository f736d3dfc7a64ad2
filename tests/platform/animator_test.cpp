#include <gtest/gtest.h>

#include <functional>

#include "tests/platform/anim_rig.h"

namespace {

using eng::Animator;

struct StalkerRig : AnimRig {
  Animator* anim = nullptr;
  AnimTestProbe* probe = nullptr;
  StalkerRig() {
    Load("animator_scene.json");
    anim = Obj("stalker").GetComponent<Animator>();
    probe = Obj("stalker").GetComponent<AnimTestProbe>();
  }
  eng::Vec3 body() { return Obj("body").transform().localPosition(); }
};

TEST(Animator, StartsInItsDefaultState) {
  StalkerRig r;
  EXPECT_EQ(r.engine.log().configErrors(), 0) << r.engine.log().lastLine();
  ASSERT_TRUE(r.anim->hasController());
  EXPECT_EQ(r.anim->currentStateName(), "Idle");
  EXPECT_EQ(r.Count("\"ev\":\"anim\",\"object\":\"stalker\",\"state\":\"Idle\""), 1);
}

// Each parameter kind drives its transition within one frame.
TEST(Animator, TransitionsOnEachParameterKind) {
  struct Case {
    const char* name;
    std::function<void(Animator&)> set;
    const char* state;
  } cases[] = {
      {"bool", [](Animator& a) { a.SetBool("Walk", true); }, "Walk"},
      {"int", [](Animator& a) { a.SetInteger("Mode", 2); }, "Crouch"},
      {"int not matching", [](Animator& a) { a.SetInteger("Mode", 1); }, "Idle"},
      {"float", [](Animator& a) { a.SetFloat("Speed", 3.0f); }, "Run"},
      {"float below", [](Animator& a) { a.SetFloat("Speed", 2.5f); }, "Idle"},
      {"trigger", [](Animator& a) { a.SetTrigger("Hit"); }, "Attack"},
  };
  for (const auto& c : cases) {
    StalkerRig r;
    r.engine.Frame(0.02f);
    c.set(*r.anim);
    r.engine.Frame(0.02f);
    EXPECT_EQ(r.anim->currentStateName(), c.state) << c.name;
  }
}

TEST(Animator, TriggerIsConsumedAndExitTimeReturns) {
  StalkerRig r;
  r.engine.Frame(0.1f);
  r.anim->SetTrigger("Hit");
  r.anim->SetTrigger("Hit");  // already set: no second trace line
  EXPECT_TRUE(r.anim->GetBool("Hit"));
  r.engine.Frame(0.1f);
  EXPECT_EQ(r.anim->currentStateName(), "Attack");
  EXPECT_FALSE(r.anim->GetBool("Hit"));
  EXPECT_EQ(r.Count("\"trigger\":\"Hit\""), 1);
  // Attack lasts 0.5 s; its exit time of 1 sends it back to Idle, once.
  r.Frames(4, 0.1f);
  EXPECT_EQ(r.anim->currentStateName(), "Attack");
  EXPECT_NEAR(r.anim->normalizedTime(), 0.8f, 1e-5);
  r.engine.Frame(0.1f);
  EXPECT_EQ(r.anim->currentStateName(), "Idle");
  r.Frames(10, 0.1f);
  EXPECT_EQ(r.Count("\"state\":\"Attack\""), 1);
  EXPECT_EQ(r.probe->hits, (std::vector<int>{7, 5}));  // attack at 0.25, then idle at 0.5
}

TEST(Animator, ParameterChangesAreTracedOnlyWhenTheyChange) {
  StalkerRig r;
  r.anim->SetBool("Walk", true);
  r.anim->SetBool("Walk", true);
  r.anim->SetFloat("Speed", 1.5f);
  r.anim->SetFloat("Speed", 1.5f);
  r.anim->SetInteger("Mode", 0);  // the default: no change
  EXPECT_EQ(r.Count("\"param\":\"Walk\",\"value\":true"), 1);
  EXPECT_EQ(r.Count("\"param\":\"Speed\",\"value\":1.5"), 1);
  EXPECT_EQ(r.Count("\"param\":\"Mode\""), 0);
  EXPECT_TRUE(r.anim->GetBool("Walk"));
  EXPECT_FLOAT_EQ(r.anim->GetFloat("Speed"), 1.5f);
}

TEST(Animator, UnknownParameterAndStateAreLoggedOnce) {
  StalkerRig r;
  r.anim->SetBool("Fly", true);
  r.anim->SetBool("Fly", true);
  r.anim->Play("Sleep");
  r.anim->Play("Sleep");
  EXPECT_EQ(r.engine.log().configErrors(), 2);
  EXPECT_EQ(r.anim->currentStateName(), "Idle");
}

TEST(Animator, PlayByNameAndNormalisedTimePastOneOnALoop) {
  StalkerRig r;
  r.anim->SetBool("Walk", true);  // else Walk's own transition leaves at once
  r.anim->Play("Walk");           // 0.5 s loop
  r.engine.Frame(0.25f);
  EXPECT_EQ(r.anim->currentStateName(), "Walk");
  EXPECT_FLOAT_EQ(r.anim->normalizedTime(), 0);
  r.Frames(5, 0.25f);  // 1.25 s: two and a half passes
  EXPECT_NEAR(r.anim->normalizedTime(), 2.5f, 1e-5);
  r.anim->Play("Run");  // the same clip at double speed
  r.Frames(2, 0.25f);
  EXPECT_NEAR(r.anim->normalizedTime(), 1.0f, 1e-5);
  // A state that does not loop stops at 1.
  r.anim->SetBool("Walk", false);
  r.anim->Play("Attack");
  r.Frames(10, 0.25f);
  EXPECT_EQ(r.anim->currentStateName(), "Idle");
  r.anim->Play("Dead");
  r.Frames(3, 0.5f);
  EXPECT_FLOAT_EQ(r.anim->normalizedTime(), 1.0f);
  EXPECT_EQ(r.body(), (eng::Vec3{0, -1, 0}));
}

TEST(Animator, CrossFadeBlendsThePoses) {
  StalkerRig r;
  r.anim->SetBool("Walk", true);
  r.engine.Frame(0.02f);
  EXPECT_EQ(r.anim->currentStateName(), "Walk");
  EXPECT_NEAR(r.body().z, 10, 1e-4);
  r.anim->SetBool("Walk", false);  // back to Idle over 0.1 s
  r.engine.Frame(0.05f);
  EXPECT_EQ(r.anim->currentStateName(), "Idle");
  EXPECT_NEAR(r.body().z, 10, 1e-4);  // the fade starts from the walk
  r.engine.Frame(0.05f);
  EXPECT_NEAR(r.body().z, 5, 1e-3);  // half way
  r.engine.Frame(0.05f);
  EXPECT_NEAR(r.body().z, 0, 1e-4);
}

TEST(Animator, DisabledAnimatorHoldsItsPose) {
  StalkerRig r;
  r.Frames(4, 0.1f);
  eng::Vec3 pose = r.body();
  float t = r.anim->normalizedTime();
  r.anim->SetEnabled(false);
  r.anim->SetBool("Walk", true);
  r.Frames(5, 0.1f);
  EXPECT_EQ(r.anim->currentStateName(), "Idle");
  EXPECT_EQ(r.body(), pose);
  EXPECT_FLOAT_EQ(r.anim->normalizedTime(), t);
  r.anim->SetEnabled(true);
  r.engine.Frame(0.1f);
  EXPECT_EQ(r.anim->currentStateName(), "Walk");
}

TEST(Animator, LookAtTurnsHeadAndBodyWhileAHandlerAsks) {
  StalkerRig r;
  auto* look = r.Obj("stalker").GetComponent<AnimTestLookAt>();
  eng::Transform& head = r.Obj("head").transform();
  r.engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(r.anim->lookAtWeight(), 0);
  look->active = true;
  r.engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(r.anim->lookAtWeight(), 1);
  eng::Vec3 to = (r.Obj("target").transform().position() - head.position()).Normalized();
  EXPECT_GT(eng::Vec3::Dot(head.forward(), to), 0.999f);
  // With the handler quiet again, the head goes back to the animation's pose.
  look->active = false;
  r.engine.Frame(0.02f);
  EXPECT_GT(eng::Vec3::Dot(head.forward(), eng::Vec3::Forward()), 0.999f);
  // Body weight turns the body about the vertical only.
  look->active = true;
  look->body = 1;
  r.engine.Frame(0.02f);
  eng::Transform& body = r.Obj("body").transform();
  EXPECT_GT(body.forward().x, 0.999f);
  EXPECT_NEAR(body.forward().y, 0, 1e-5);
  // Fully clamped, a head turns at most a right angle toward a target behind it.
  look->body = 0;
  look->clamp = 1;
  r.Obj("target").transform().SetPosition(head.position() + eng::Vec3{0, 0, -10});
  r.engine.Frame(0.02f);
  EXPECT_NEAR(eng::Vec3::Angle(head.forward(), eng::Vec3::Forward()), 90, 0.1);
}

// Scene events and simulator calls reach the animator by operation name.
TEST(Animator, OperationsForSceneEvents) {
  StalkerRig r;
  const eng::TypeInfo* t = eng::Registry::Get().Find("Animator");
  ASSERT_NE(t, nullptr);
  using eng::Value;
  t->FindOp("SetBool")->call(r.anim, Value(Value::Array{Value("Walk"), Value(true)}));
  t->FindOp("SetInteger")->call(r.anim, Value(Value::Array{Value("Mode"), Value(3)}));
  EXPECT_TRUE(r.anim->GetBool("Walk"));
  EXPECT_EQ(r.anim->GetInteger("Mode"), 3);
  t->FindOp("Play")->call(r.anim, Value("Dead"));
  EXPECT_EQ(r.anim->currentStateName(), "Dead");
}

}  // namespace
