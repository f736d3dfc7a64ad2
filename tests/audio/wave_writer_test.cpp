// The game's real output path, captured by OpenAL Soft's wave writer: a configuration made
// here (drivers = wave, the file in this test's scratch directory) handed to a child run of
// this program, which opens the default device as the game does and plays the scream and
// the chainsaw together, or 20 s of a chapter on normal with the player walking; the file
// it leaves holds them under -1 dBFS (and a chapter at an RMS between -24 and -14 dBFS).
//
// The wave writer mixes on its own clock, so a child paces its frames by the wall clock (the
// game's frames stay those of the fixed step and seed); the levels measured do not depend on
// the pacing. The same chapters are measured frame-locked through the loopback output in
// chapter_mix_test.cpp.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "audio/audio_rig.h"
#include "content/content_game.h"
#include "support/run_command.h"

namespace {

constexpr const char* kChildDir = "HORROR_WAVE_WRITER_DIR";
constexpr const char* kChildChapter = "HORROR_WAVE_WRITER_CHAPTER";

// A wave writer's configuration writing to `out`.
void WriteConf(const std::string& conf, const std::string& out) {
  std::ofstream(conf) << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\nsample-type = int16\n"
                      << "[wave]\nfile = " << out << "\n";
}

std::string Self() {
  char self[PATH_MAX] = {};
  return readlink("/proc/self/exe", self, sizeof self - 1) > 0 ? self : "";
}

// The child's command line: this program on one test, with the wave writer configured.
std::string ChildCommand(const std::string& conf, const std::string& env, const char* test) {
  return "env -u ALSOFT_DRIVERS ALSOFT_CONF='" + conf + "' " + env + " '" + Self() + "' --gtest_filter=" + test;
}

audiotest::Capture ReadCapture(const std::string& path) {
  audiotest::Capture c;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return c;
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.samplerate, 44100);
  c.lr.resize(static_cast<size_t>(info.frames) * 2);
  sf_readf_float(f, c.lr.data(), info.frames);
  sf_close(f);
  return c;
}

TEST(WaveWriter, ChildPlaysALoudMoment) {
  const char* dir = std::getenv(kChildDir);
  if (!dir) GTEST_SKIP() << "run by WaveWriter.CapturesALoudMomentUnderMinusOneDb";
  audiotest::Rig r;
  ASSERT_TRUE(eng::OpenAudioDevice(r.engine)) << "no wave writer: " << r.engine.log().lastLine();
  eng::Scene& s = r.Load(R"({"objects": [
      {"id": "ear", "tag": "Viewpoint", "position": [0, 1.6, 0], "components": [{"type": "AudioListener"}]},
      {"id": "stalker", "position": [0.6, 1.6, 1], "components": [{"type": "AudioSource", "clip": "sounds/scream.wav", "spatialBlend": 1}]},
      {"id": "saw", "position": [-0.6, 1.6, 1], "components": [{"type": "AudioSource", "clip": "sounds/chainsaw_run.wav", "spatialBlend": 1, "loop": true}]}]})");
  s.FindById("stalker")->GetComponent<eng::AudioSource>()->Play();
  s.FindById("saw")->GetComponent<eng::AudioSource>()->Play();
  auto next = std::chrono::steady_clock::now();
  for (int i = 0; i < 125; ++i) {  // 2.5 s
    r.engine.Frame(audiotest::kDt);
    next += std::chrono::milliseconds(20);
    std::this_thread::sleep_until(next);
  }
}

TEST(WaveWriter, CapturesALoudMomentUnderMinusOneDb) {
  if (std::getenv(kChildDir) || std::getenv(kChildChapter)) GTEST_SKIP() << "a child's own run";
  const std::string dir = testsupport::ScratchSubdir("wave_writer");
  const std::string conf = dir + "/alsoft.conf", out = dir + "/out.wav";
  WriteConf(conf, out);
  int status = -1;
  std::string log = testing_support::RunCommand(
      ChildCommand(conf, std::string(kChildDir) + "='" + dir + "'", "WaveWriter.ChildPlaysALoudMoment"), status);
  ASSERT_EQ(status, 0) << log;
  audiotest::Capture c = ReadCapture(out);
  EXPECT_GT(c.frames(), 44100u) << "over a second captured: " << log;
  EXPECT_LT(c.PeakDb(), -1.0);
  EXPECT_GT(c.PeakDb(), -9.0) << "and it was heard";
}

TEST(WaveWriter, ChildPlaysAChapter) {
  const char* index = std::getenv(kChildChapter);
  if (!index) GTEST_SKIP() << "run by WaveWriter.EachChapterIsHeardAndNothingClips";
  contenttest::Game g(1, 17);
  ASSERT_TRUE(eng::OpenAudioDevice(g.engine)) << "no wave writer: " << g.engine.log().lastLine();
  ASSERT_TRUE(g.LoadIndex(std::atoi(index)));
  auto next = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) {  // 20 s
    float t = static_cast<float>(i) * contenttest::kDt;
    g.engine.input().SetAxis("Vertical", t > 3.5f ? 1.0f : 0.0f);
    g.engine.input().SetAxis("Horizontal", std::fmod(t, 6.0f) < 1.0f ? 0.6f : 0.0f);
    g.engine.Frame(contenttest::kDt);
    next += std::chrono::milliseconds(20);
    std::this_thread::sleep_until(next);
  }
}

// The four chapters at once, each in a child of its own.
TEST(WaveWriter, EachChapterIsHeardAndNothingClips) {
  if (std::getenv(kChildDir) || std::getenv(kChildChapter)) GTEST_SKIP() << "a child's own run";
  struct Case {
    const char* chapter;
    int index;
  } cases[] = {{"hospital", 2}, {"woods", 3}, {"crew", 4}, {"prison", 5}};
  const std::string dir = testsupport::ScratchSubdir("wave_writer_chapters");
  std::string cmd;
  for (const Case& c : cases) {
    const std::string base = dir + "/" + c.chapter;
    WriteConf(base + ".conf", base + ".wav");
    cmd += "( " + ChildCommand(base + ".conf", std::string(kChildChapter) + "=" + std::to_string(c.index),
                               "WaveWriter.ChildPlaysAChapter") +
           " > '" + base + ".log' 2>&1 || echo '" + c.chapter + " failed' ) & ";
  }
  int status = -1;
  std::string log = testing_support::RunCommand(cmd + "wait", status);
  EXPECT_EQ(log.find("failed"), std::string::npos) << log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    audiotest::Capture out = ReadCapture(dir + "/" + c.chapter + ".wav");
    EXPECT_GT(out.frames(), 44100u * 19) << "20 s captured";
    std::printf("%s through the wave writer: peak %.1f dBFS, RMS %.1f dBFS\n", c.chapter, out.PeakDb(), out.RmsDb());
    EXPECT_LT(out.PeakDb(), -1.0);
    EXPECT_GE(out.RmsDb(), -24.0);
    EXPECT_LE(out.RmsDb(), -14.0);
  }
}

}  // namespace
