// The mix as a player hears it: 20 s of each chapter on normal, the stick walking the
// player on and turning him, captured through the loopback output at 44.1 kHz at the
// default volume. Nothing clips (peaks under -1 dBFS) and the mix is heard (RMS between
// -24 and -14 dBFS).
#include <gtest/gtest.h>

#include <cmath>

#include "audio/audio_rig.h"
#include "content/content_game.h"

namespace {

struct Levels {
  double peakDb, rmsDb;
};

Levels CaptureChapter(int index, bool headphones) {
  contenttest::Game g(1, 17);
  g.engine.prefs().SetInt(eng::kHeadphonesKey, headphones ? 1 : 0);
  if (!eng::OpenAudioLoopback(g.engine, audiotest::kRate)) return {-200, -200};
  EXPECT_TRUE(g.LoadIndex(index));
  audiotest::Capture out;
  constexpr int kSteps = 1000;  // 20 s at the fixed step
  out.lr.resize(static_cast<size_t>(kSteps) * audiotest::kFramesPerStep * 2);
  for (int i = 0; i < kSteps; ++i) {
    float t = static_cast<float>(i) * contenttest::kDt;
    // Still through the lives screen, then walking on with a slow turn now and then.
    g.engine.input().SetAxis("Vertical", t > 3.5f ? 1.0f : 0.0f);
    g.engine.input().SetAxis("Horizontal", std::fmod(t, 6.0f) < 1.0f ? 0.6f : 0.0f);
    g.engine.Frame(contenttest::kDt);
    eng::RenderAudio(g.engine, out.lr.data() + static_cast<size_t>(i) * audiotest::kFramesPerStep * 2,
                     audiotest::kFramesPerStep);
  }
  return {out.PeakDb(), out.RmsDb()};
}

TEST(ChapterMix, EachChapterIsHeardAndNothingClips) {
  struct Case {
    const char* chapter;
    int index;
  } cases[] = {{"hospital", 2}, {"woods", 3}, {"crew", 4}, {"prison", 5}};
  for (const Case& c : cases) {
    for (bool headphones : {true, false}) {
      SCOPED_TRACE(std::string(c.chapter) + (headphones ? " on headphones" : " on speakers"));
      Levels l = CaptureChapter(c.index, headphones);
      if (l.peakDb < -150) GTEST_SKIP() << "no OpenAL loopback on this machine";
      std::printf("%s %s: peak %.1f dBFS, RMS %.1f dBFS\n", c.chapter, headphones ? "HRTF" : "stereo", l.peakDb, l.rmsDb);
      EXPECT_LT(l.peakDb, -1.0);
      EXPECT_GE(l.rmsDb, -24.0);
      EXPECT_LE(l.rmsDb, -14.0);
    }
  }
}

}  // namespace
