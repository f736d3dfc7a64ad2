// The scare overlay: how long the image shows, overlapping scares, and the
// interference effect spread over frames.
#include <gtest/gtest.h>

#include "entity/scare_canvas_script.h"
#include "entity_world.h"

using entity_test::World;

namespace {

struct Overlay {
  World w{"entity/scare_canvas.json"};
  ScareCanvasScript* canvas = w.Get<ScareCanvasScript>("overlay");
  eng::GameObject* image = w.Obj("scare");
  Overlay() {
    EXPECT_TRUE(w.loaded);
    EXPECT_EQ(w.configErrors, 0);
    w.t.Frames(1);
  }
};

}  // namespace

TEST(ScareCanvas, ShowsTheImageForItsTimeThenHidesIt) {
  struct Case {
    float time;
    int framesShown;  // whole frames of 0.02 s during which the image is up
  };
  for (Case c : {Case{0.1f, 5}, Case{0.0f, 1}, Case{0.3f, 15}}) {
    Overlay o;
    o.canvas->_time = c.time;
    o.canvas->ScarePlayer();
    EXPECT_TRUE(o.image->activeSelf()) << c.time;
    int shown = 0;
    while (o.image->activeSelf() && shown < 100) {
      o.w.t.Frames(1);
      ++shown;
    }
    EXPECT_EQ(shown, c.framesShown) << "time " << c.time;
  }
}

TEST(ScareCanvas, TheFirstOfTwoOverlappingScaresHidesTheImage) {
  Overlay o;
  o.canvas->StartRoutine(o.canvas->Scare());  // ends at 0.1 s
  o.w.t.Frames(3);
  o.canvas->StartRoutine(o.canvas->Scare());  // would end 0.06 s later
  o.w.t.Frames(1);
  EXPECT_TRUE(o.image->activeSelf());
  o.w.t.Frames(1);
  EXPECT_FALSE(o.image->activeSelf()) << "the first scare hides it while the second still waits";
  o.w.t.Frames(3);  // the second one ends here and hides it again
  EXPECT_FALSE(o.image->activeSelf());
  o.w.t.Frames(10);
  EXPECT_FALSE(o.image->activeSelf());
}

TEST(ScareCanvas, InterferenceAlternatesTheTwoSpritesForTwoSeconds) {
  Overlay o;
  auto* noise = o.w.Get<eng::Image>("noise");
  o.canvas->Interferencia();
  EXPECT_TRUE(o.image->activeSelf());
  EXPECT_TRUE(o.canvas->interfering());
  std::vector<std::string> seen{noise->sprite};
  int frames = 0;
  while (o.canvas->interfering() && frames < 500) {
    o.w.t.Frames(1);
    seen.push_back(noise->sprite);
    ++frames;
  }
  EXPECT_FALSE(o.image->activeSelf());
  EXPECT_NEAR(frames * 0.02, 2.0, 0.03);
  // Within a period the sprite changes every frame; a frame at the period's
  // end only resets its clock and leaves the sprite as it was.
  EXPECT_EQ(seen[0], "ui/noise_a.png");
  EXPECT_EQ(seen[1], "ui/noise_b.png");
  EXPECT_EQ(seen[2], "ui/noise_a.png");
  int changes = 0, holds = 0;
  for (size_t i = 1; i + 1 < seen.size(); ++i) (seen[i] != seen[i - 1] ? changes : holds)++;
  EXPECT_GT(changes, 80);
  EXPECT_GE(holds, 5);  // one held frame per 0.3 s period
  EXPECT_LE(holds, 8);
}

TEST(ScareCanvas, ASecondInterferenceRestartsTheClocksInsteadOfRunningTwice) {
  Overlay o;
  o.canvas->Interferencia();
  o.w.Run(1.5);
  o.canvas->Interferencia();
  EXPECT_EQ(o.canvas->_clock, 0.0f);
  o.w.Run(1.0);
  EXPECT_TRUE(o.canvas->interfering()) << "2 s from the second call";
  o.w.Run(1.1);
  EXPECT_FALSE(o.canvas->interfering());
  EXPECT_FALSE(o.image->activeSelf());
}

TEST(ScareCanvas, SwitchingTheOverlayOffEndsTheEffectAndLetsItStartAgain) {
  Overlay o;
  o.canvas->Interferencia();
  o.w.t.Frames(2);
  o.canvas->gameObject().SetActive(false);
  EXPECT_FALSE(o.canvas->interfering());
  o.canvas->gameObject().SetActive(true);
  o.canvas->Interferencia();
  EXPECT_TRUE(o.canvas->interfering());
  o.w.Run(2.1);
  EXPECT_FALSE(o.canvas->interfering());
}
