// Scare triggers: the once-only scare with its glide, overlay, lamp and
// particles; the clean-up times of plain and trap scares.
#include <gtest/gtest.h>

#include "../entity/entity_world.h"
#include "events/scare_script.h"
#include "platform/animation.h"
#include "platform/lights.h"

using entity_test::World;

namespace {

struct Scares {
  World w{"entity/scare.json"};
  Scares() {
    EXPECT_TRUE(w.loaded);
    EXPECT_EQ(w.configErrors, 0);
    w.t.Frames(1);
  }
  // Moves a body into a volume and lets the physics step report it.
  void Enter(const std::string& body, const std::string& volume) {
    w.Obj(body)->transform().SetPosition(w.Obj(volume)->transform().position());
    w.t.Frames(1);
  }
  void Leave(const std::string& body) {
    w.Obj(body)->transform().SetPosition({0, 50, 0});
    w.t.Frames(1);
  }
};

}  // namespace

TEST(ScareTrigger, ThePlayerFiresItOnceWithEverythingItCarries) {
  Scares s;
  eng::Ref<eng::GameObject> glide(s.w.Obj("glide"));
  s.Enter("crate", "glide");
  EXPECT_FALSE(s.w.Get<ScareScript>("glide")->scared) << "only the player scares";
  s.Leave("crate");

  s.Enter("player", "glide");
  auto* scare = s.w.Get<ScareScript>("glide");
  EXPECT_TRUE(scare->scared);
  EXPECT_TRUE(s.w.Obj("monster")->activeSelf());
  EXPECT_TRUE(s.w.Obj("scareImage")->activeSelf());
  EXPECT_TRUE(s.w.Obj("fx")->activeSelf());
  EXPECT_FALSE(s.w.Get<eng::Light>("lamp")->enabled());
  EXPECT_EQ(s.w.Count(R"("ev":"sound","object":"glide","clip":"sounds/scare.wav")"), 1);

  s.Leave("player");
  s.Enter("player", "glide");
  EXPECT_EQ(s.w.Count(R"("ev":"sound","object":"glide","clip":"sounds/scare.wav")"), 1) << "a second entry does nothing";
  s.w.Run(0.2);
  EXPECT_FALSE(s.w.Obj("scareImage")->activeSelf());
  EXPECT_TRUE(glide);
}

TEST(ScareTrigger, TheModelGlidesAlongTheScaresForwardUntilTheScareIsGone) {
  Scares s;
  eng::GameObject* monster = s.w.Obj("monster");
  eng::Ref<eng::GameObject> alive(monster);
  const eng::Vec3 start = monster->transform().position();
  s.w.Get<ScareScript>("glide")->Scare();
  s.w.Run(0.9);
  eng::Vec3 moved = monster->transform().position() - start;
  // The volume faces +X (yaw 90): one step of speed x frame time every 0.03 s
  // (each wait ends on the second 0.02 s frame), so 0.06 a step, 23 steps by 0.9 s:
  // half the designer's speed at this frame rate.
  EXPECT_NEAR(moved.z, 0.0f, 1e-4f);
  EXPECT_NEAR(moved.x, 23 * 0.06f, 0.01f);
  s.w.Run(0.2);
  EXPECT_FALSE(monster->activeSelf()) << "hidden at time_before_destruction";
  float hiddenAt = monster->transform().position().x;
  s.w.Run(1.0);
  EXPECT_GT(monster->transform().position().x, hiddenAt) << "the glide goes on after the model was hidden";
  s.w.Run(1.0);
  EXPECT_FALSE(s.w.Obj("glide")) << "the whole scare is removed at Sound_Duration";
  float lastX = monster->transform().position().x;
  s.w.Run(0.5);
  EXPECT_EQ(monster->transform().position().x, lastX) << "the glide ended with the scare's object";
}

TEST(ScareTrigger, CleanUpTimesOfPlainScares) {
  // "still": the model shows 2 s; Sound_Duration 1 is shorter, so the scare
  // goes one frame after the model is hidden.
  Scares s;
  eng::GameObject* statue = s.w.Obj("statue");
  s.w.Get<ScareScript>("still")->Scare();
  EXPECT_TRUE(statue->activeSelf());
  s.w.Run(1.98);
  EXPECT_TRUE(statue->activeSelf());
  EXPECT_TRUE(s.w.Obj("still"));
  s.w.t.Frames(1);
  EXPECT_FALSE(statue->activeSelf());
  EXPECT_TRUE(s.w.Obj("still"));
  s.w.t.Frames(1);
  EXPECT_FALSE(s.w.Obj("still"));
  EXPECT_EQ(statue->transform().position().z, 5.0f) << "a standing model never moves";
}

TEST(ScareTrigger, TrapScaresWaitForTheNeckStretchOnlyDuringItsFirstPass) {
  struct Case {
    const char* name;
    float wait;          // time_before_destruction
    const char* state;   // state played at the scare ("" keeps the default)
    double removedAfter; // seconds from the scare
  };
  const Case cases[] = {
      {"stretching", 1.0f, "", 7.0},
      {"stretch over", 4.0f, "", 4.0},
      {"another state", 1.0f, "Bite", 1.0},
  };
  for (const Case& c : cases) {
    Scares s;
    auto* trap = s.w.Get<ScareScript>("trap");
    trap->time_before_destruction = c.wait;
    s.w.Obj("jill")->SetActive(true);
    if (*c.state) s.w.Get<eng::Animator>("jill")->Play(c.state);
    trap->Scare();
    double t0 = s.w.now();
    while (s.w.Obj("trap") && s.w.now() - t0 < 20) s.w.t.Frames(1);
    EXPECT_NEAR(s.w.now() - t0, c.removedAfter, 0.05) << c.name;
    EXPECT_TRUE(s.w.Obj("jill")->activeSelf()) << c.name << ": a trap model is not hidden first";
  }
}
