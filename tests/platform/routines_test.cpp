// Timed routines: first step at once, scaled and frame waits, ordering,
// stopping, and what deactivation, disabling and destruction do to them.
#include <gtest/gtest.h>

#include "test_components.h"

using namespace testing_eng;

namespace {
const char* kRunner = R"({"objects": [{"id": "r", "components": [{"type": "Runner"}]}, {"id": "q"}]})";

// One frame runs before each test body, so routines start at frame 1 with the clock at 0.02. The
// frame numbers expected in the tests all count from there.
struct Fixture {
  TestEngine t;
  Runner* r;
  Fixture() {
    t.LoadText(kRunner);
    r = t.Get<Runner>("r");
    t.Frames(1);  // frame 1 done
  }
};
}  // namespace

TEST(Routines, FirstStepRunsAtOnceAndWaitsResumeOnTime) {
  Fixture f;
  f.r->StartRoutine(f.r->Seconds("w", 0.1f));
  // The routine's body runs inside StartRoutine up to its first co_await, so the begin mark exists
  // before another frame has passed.
  EXPECT_EQ(f.r->steps, (std::vector<std::string>{"w.begin@1"}));
  f.t.Frames(4);  // frames 2..5: t = 0.10 at frame 5
  EXPECT_EQ(f.r->steps.size(), 1u);
  f.t.Frames(1);
  EXPECT_EQ(f.r->steps.back(), "w.end@6") << "frame 1's time was 0.02, so 0.12 is reached at frame 6";
}

TEST(Routines, ThreeSecondsAtFiftyFramesPerSecondEndsExactly) {
  Fixture f;
  f.r->StartRoutine(f.r->Seconds("w", 3.0f));
  // 3 s at 0.02 s a frame is 150 frames, so the wait begun in frame 1 ends in frame 151. After 149
  // it must still be waiting; a clock that drifted through rounding could miss by one frame.
  f.t.Frames(149);
  EXPECT_EQ(f.r->steps.size(), 1u);
  f.t.Frames(1);
  EXPECT_EQ(f.r->steps.back(), "w.end@151");
}

TEST(Routines, ZeroSecondWaitNeverResumesInTheSameFrame) {
  Fixture f;
  f.r->StartRoutine(f.r->Seconds("z", 0));
  EXPECT_EQ(f.r->steps.size(), 1u);
  f.t.Frames(1);
  EXPECT_EQ(f.r->steps.back(), "z.end@2");
}

TEST(Routines, TimeScaleZeroFreezesSecondsButNotFrames) {
  Fixture f;
  f.t.engine.time().SetTimeScale(0);
  f.r->StartRoutine(f.r->Seconds("s", 0.05f));
  f.r->StartRoutine(f.r->Frames("f", 2));
  f.t.Frames(100);
  EXPECT_EQ(f.r->steps, (std::vector<std::string>{"s.begin@1", "f.begin@1", "f.end@3"}));
  f.t.engine.time().SetTimeScale(1);
  // Time stood still up to frame 101. The 0.05 s wait is short at 0.04 after two more frames and
  // passed at 0.06 after three, hence frame 104.
  f.t.Frames(3);
  EXPECT_EQ(f.r->steps.back(), "s.end@104");
  EXPECT_TRUE(f.t.TraceHas(R"("ev":"timescale","value":0)"));
}

TEST(Routines, DueInTheSameFrameResumeInWaitOrder) {
  Fixture f;
  f.r->StartRoutine(f.r->Frames("a", 1));
  // At 0.02 s a frame this falls due in frame 2 together with both frame waits, so the expected
  // order shows that the kinds are not resumed in separate groups.
  f.r->StartRoutine(f.r->Seconds("b", 0.02f));
  f.r->StartRoutine(f.r->Frames("c", 1));
  f.t.Frames(1);
  EXPECT_EQ(f.r->steps, (std::vector<std::string>{"a.begin@1", "b.begin@1", "c.begin@1", "a.end@2", "b.end@2",
                                                  "c.end@2"}));
}

TEST(Routines, StopAllEndsWaitingAndRunningRoutines) {
  Fixture f;
  f.r->StartRoutine(f.r->Seconds("w", 1));
  f.r->StartRoutine(f.r->StopsAll("s"));
  // 100 frames are 2 s, well past the 1 s wait, which would have ended in frame 51 had it not been
  // stopped.
  f.t.Frames(100);
  // The stopping routine finishes its step and never runs past its next wait;
  // the waiting one never ends.
  EXPECT_EQ(f.r->steps, (std::vector<std::string>{"w.begin@1", "s.begin@1", "s.after-stop@2"}));
  EXPECT_EQ(f.t.engine.scene()->scheduler().CountOwnedBy(f.r), 0u);
}

TEST(Routines, DeactivationStopsThemDisablingDoesNot) {
  Fixture f;
  f.r->StartRoutine(f.r->Frames("keep", 2));
  f.r->SetEnabled(false);
  f.t.Frames(2);
  EXPECT_EQ(f.r->steps.back(), "keep.end@3");
  f.r->SetEnabled(true);
  f.r->StartRoutine(f.r->Frames("gone", 2));
  // Switching off and on with no frame between is enough to drop the routine, and switching on
  // does not bring it back.
  f.t.Obj("r")->SetActive(false);
  f.t.Obj("r")->SetActive(true);
  f.t.Frames(5);
  EXPECT_EQ(f.r->steps.back(), "gone.begin@3");
  // An inactive object starts nothing.
  f.t.Obj("r")->SetActive(false);
  f.r->StartRoutine(f.r->Frames("never", 1));
  // The last step is unchanged, so not even the begin mark of "never" ran.
  EXPECT_EQ(f.r->steps.back(), "gone.begin@3");
}

TEST(Routines, DestructionStopsThem) {
  Fixture f;
  f.r->StartRoutine(f.r->Frames("x", 3));
  f.t.engine.scene()->Destroy(f.t.Obj("r"));
  f.t.Frames(1);
  // The wait was for three frames and only one has passed, so a count of zero can only come from
  // the destruction.
  EXPECT_EQ(f.t.engine.scene()->scheduler().waitingCount(), 0u);
}
