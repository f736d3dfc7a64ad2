#include <gtest/gtest.h>

#include <functional>

#include "platform/animation_clip.h"
#include "platform/value.h"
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

// A state's "speedParameter" scales its playback by that parameter's value (a
// walk played at the agent's speed); a negative value holds the clip.
TEST(Animator, ASpeedParameterScalesTheStatesPlayback) {
  struct Case {
    const char* name;
    float pace;
    float z;  // Body z after 0.25 s: the clip moves it 10 m/s at rate 1
  } cases[] = {{"none set: the default 1", -99, 1.25f}, {"twice the default", 2, 2.5f}, {"zero holds", 0, 0}, {"negative holds", -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnimRig r;
    r.Load("speed_scene.json");
    Animator* a = r.Obj("walker").GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(r.engine.log().configErrors(), 0) << r.engine.log().lastLine();
    if (c.pace != -99) a->SetFloat("Pace", c.pace);
    r.engine.Frame(0.02f);  // sampled at 0 in its first frame
    r.Frames(5, 0.05f);
    EXPECT_NEAR(r.Obj("walker_body").transform().localPosition().z, c.z, 1e-3f);
  }
}

TEST(Animator, ASpeedParameterMustBeANumberParameter) {
  struct Case {
    const char* name;
    const char* state;
    bool ok;
  } cases[] = {{"float", R"({"name": "W", "speedParameter": "Pace"})", true},
               {"int", R"({"name": "W", "speedParameter": "Gear"})", true},
               {"bool", R"({"name": "W", "speedParameter": "Walk"})", false},
               {"unknown", R"({"name": "W", "speedParameter": "Nope"})", false},
               {"not a name", R"({"name": "W", "speedParameter": 2})", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = std::string(R"({"parameters": [{"name": "Pace", "type": "float"}, {"name": "Gear", "type": "int"},)") +
                       R"({"name": "Walk", "type": "bool"}], "states": [)" + c.state + "]}";
    eng::Value v;
    std::string err;
    ASSERT_TRUE(eng::ParseJson(text, v, err)) << err;
    AnimRig r;
    eng::ClipLibrary library(r.engine);
    eng::AnimatorControllerData data;
    EXPECT_EQ(eng::ParseController(v, data, library, err), c.ok) << err;
    if (!c.ok) EXPECT_NE(err.find("speedParameter"), std::string::npos) << err;
  }
}

}  // namespace
