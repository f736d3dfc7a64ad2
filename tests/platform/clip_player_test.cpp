#include <gtest/gtest.h>

#include "tests/platform/anim_rig.h"
#include "platform/lights.h"
#include "platform/ui.h"

ENG_REGISTER_COMPONENT(AnimTestProbe);
ENG_REGISTER_COMPONENT(AnimTestLookAt);

namespace {

using eng::ClipPlayer;
using eng::Vec3;

struct DoorRig : AnimRig {
  ClipPlayer* player = nullptr;
  AnimTestProbe* probe = nullptr;
  eng::Transform* hinge = nullptr;
  DoorRig() {
    Load("clip_scene.json");
    player = Obj("door").GetComponent<ClipPlayer>();
    probe = Obj("door").GetComponent<AnimTestProbe>();
    hinge = &Obj("hinge").transform();
  }
};

TEST(ClipPlayer, ClipFileLoadsWithLengths) {
  DoorRig r;
  ASSERT_NE(r.player, nullptr);
  EXPECT_EQ(r.engine.log().configErrors(), 0) << r.engine.log().lastLine();
  EXPECT_TRUE(r.player->HasClip("Open"));
  EXPECT_FLOAT_EQ(r.player->ClipLength("Open"), 1.0f);
  EXPECT_FLOAT_EQ(r.player->ClipLength("Loop"), 0.5f);
  EXPECT_FLOAT_EQ(r.player->ClipLength("Nope"), 0.0f);
}

// A clip started before a frame is sampled at 0 in that frame, then advances
// by the frame time.
TEST(ClipPlayer, TracksAtChosenTimes) {
  DoorRig r;
  ASSERT_TRUE(r.player->Play("Open"));
  struct Case {
    float time;
    float x, y;
    float scale;  // stepped at 0.5
  } cases[] = {{0, 0, 0, 1}, {0.25f, 0.5f, 1, 1}, {0.5f, 1, 2, 2}, {0.75f, 1.5f, 3, 2}, {1.0f, 2, 4, 2}};
  for (const auto& c : cases) {
    r.engine.Frame(0.25f);
    Vec3 p = r.hinge->localPosition();
    EXPECT_NEAR(p.x, c.x, 1e-4) << "t=" << c.time;
    EXPECT_NEAR(p.y, c.y, 1e-4) << "t=" << c.time;
    EXPECT_FLOAT_EQ(r.hinge->localScale().x, c.scale) << "t=" << c.time;
  }
  EXPECT_FALSE(r.player->IsPlaying());
  r.Frames(3, 0.25f);  // the last pose holds
  EXPECT_NEAR(r.hinge->localPosition().x, 2, 1e-4);
}

TEST(ClipPlayer, EventsFireOncePerPassInTimeOrder) {
  DoorRig r;
  r.player->Play("Open");
  r.Frames(10, 0.1f);  // t = 0.9
  EXPECT_EQ(r.probe->hits, (std::vector<int>{1, 2}));
  r.engine.Frame(0.1f);  // the end, 1.0, is part of the pass
  EXPECT_EQ(r.probe->hits, (std::vector<int>{1, 2, 3}));
  r.Frames(10, 0.1f);
  EXPECT_EQ(r.probe->hits.size(), 3u);  // stopped: nothing more

  r.probe->hits.clear();
  r.player->Play("Loop");  // 0.5 s loop, event at 0.25: four passes in 2 s
  r.Frames(20, 0.1f);
  EXPECT_EQ(r.probe->hits, (std::vector<int>(4, 9)));
  EXPECT_TRUE(r.player->IsPlaying("Loop"));
}

TEST(ClipPlayer, PlayRestartsAndStopsTheOthers) {
  DoorRig r;
  r.player->Play("Open");
  r.Frames(4, 0.2f);  // t = 0.6
  EXPECT_NEAR(r.hinge->localPosition().x, 1.2f, 1e-4);
  r.player->Play("Open");
  r.engine.Frame(0.2f);
  EXPECT_NEAR(r.hinge->localPosition().x, 0, 1e-4);
  EXPECT_EQ(r.probe->hits, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(r.Count("\"ev\":\"clip\",\"object\":\"door\",\"clip\":\"Open\""), 2);

  r.player->Play("Loop");
  EXPECT_FALSE(r.player->IsPlaying("Open"));
  EXPECT_TRUE(r.player->IsPlaying("Loop"));
  r.player->Stop();
  EXPECT_FALSE(r.player->IsPlaying());
}

// An event that starts another clip ends the pass it fired from: later events
// of the old clip stay silent.
TEST(ClipPlayer, EventThatPlaysAnotherClipCutsThePass) {
  DoorRig r;
  r.player->Play("Chain");
  r.Frames(4, 0.2f);  // t = 0.6
  EXPECT_TRUE(r.player->IsPlaying("Loop"));
  EXPECT_TRUE(r.probe->hits.empty());
  r.Frames(3, 0.2f);  // the loop from 0: its event at 0.25
  EXPECT_EQ(r.probe->hits, (std::vector<int>{9}));
}

TEST(ClipPlayer, UnknownNamePlaysNothingAndIsNoError) {
  DoorRig r;
  r.player->Play("Loop");
  size_t lines = r.trace.size();
  EXPECT_FALSE(r.player->Play("Nope"));
  EXPECT_TRUE(r.player->IsPlaying("Loop"));
  EXPECT_EQ(r.trace.size(), lines);
  EXPECT_EQ(r.engine.log().configErrors(), 0);
}

TEST(ClipPlayer, SpeedAndTimeScale) {
  DoorRig r;
  r.player->SetSpeed("Open", 2);
  EXPECT_FLOAT_EQ(r.player->Speed("Open"), 2);
  EXPECT_FLOAT_EQ(r.player->ClipLength("Open"), 1.0f);  // the length is at speed 1
  r.player->Play("Open");
  r.Frames(2, 0.25f);  // t = 0.5
  EXPECT_NEAR(r.hinge->localPosition().x, 1, 1e-4);
  r.engine.time().SetTimeScale(0);  // a paused game freezes the clip
  r.Frames(5, 0.25f);
  EXPECT_NEAR(r.hinge->localPosition().x, 1, 1e-4);
  EXPECT_TRUE(r.player->IsPlaying());
  r.engine.time().SetTimeScale(1);
  r.Frames(2, 0.25f);
  EXPECT_FALSE(r.player->IsPlaying());
}

TEST(ClipPlayer, ActiveFlagAndLightOnAChildPath) {
  DoorRig r;
  auto* light = r.Obj("lamp").GetComponent<eng::Light>();
  r.player->Play("Blink");
  r.engine.Frame(0.25f);  // t = 0
  EXPECT_TRUE(r.Obj("lamp").activeSelf());
  EXPECT_FLOAT_EQ(light->intensity, 1);
  r.engine.Frame(0.25f);  // 0.25
  EXPECT_FLOAT_EQ(light->intensity, 1.5f);
  EXPECT_FLOAT_EQ(light->range, 5);
  r.engine.Frame(0.25f);  // 0.5: switched off
  EXPECT_FALSE(r.Obj("lamp").activeSelf());
  EXPECT_FLOAT_EQ(light->range, 8);
  r.engine.Frame(0.25f);  // 0.75: on again
  EXPECT_TRUE(r.Obj("lamp").activeSelf());
  EXPECT_EQ(r.Count("\"ev\":\"active\",\"object\":\"lamp\""), 2);
}

TEST(ClipPlayer, PanelFadesFromItsOwnBlock) {
  DoorRig r;
  auto* panel = r.Obj("fade").GetComponent<eng::Panel>();
  auto* fader = r.Obj("fade").GetComponent<ClipPlayer>();
  EXPECT_TRUE(fader->IsPlaying("FadeIn"));  // playAutomatically
  r.Frames(3, 0.5f);                        // t = 1
  EXPECT_NEAR(panel->color.a, 0.5f, 1e-5);
  EXPECT_NEAR(panel->fillAmount, 0.5f, 1e-5);
  fader->Play("Red");  // a zero-length clip is a pose
  r.engine.Frame(0.5f);
  EXPECT_EQ(panel->color, (eng::Color{1, 0, 0, 0.5f}));
  EXPECT_FALSE(fader->IsPlaying());
}

TEST(ClipPlayer, BadContentIsReportedOnceAndTheRestPlays) {
  AnimRig r;
  r.Load("bad_scene.json");
  int errors = r.engine.log().configErrors();
  EXPECT_EQ(errors, 3) << r.engine.log().lastLine();  // the clip list and both animators
  auto* p = r.Obj("rig").GetComponent<ClipPlayer>();
  EXPECT_FALSE(p->HasClip("Broken"));
  ASSERT_TRUE(p->Play("Good"));
  r.Frames(2, 0.5f);
  EXPECT_NEAR(r.Obj("rig").transform().localPosition().x, 0.5f, 1e-5);
  // A clip whose child and operation are missing says so once, and plays.
  EXPECT_TRUE(p->Play("Orphan"));
  EXPECT_TRUE(p->Play("Orphan"));
  r.Frames(3, 0.1f);
  EXPECT_EQ(r.engine.log().configErrors(), errors + 1);
  EXPECT_NE(r.engine.log().lastLine().find("\"rig\""), std::string::npos);
  // The animators without a controller go on without one.
  auto* a = r.Obj("rig").GetComponent<eng::Animator>();
  EXPECT_FALSE(a->hasController());
  a->Play("Idle");
  a->SetBool("Walk", true);
  EXPECT_EQ(a->currentStateName(), "");
}

}  // namespace
