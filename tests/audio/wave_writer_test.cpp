// The game's real output path, captured by OpenAL Soft's wave writer: a configuration made
// here (drivers = wave, the file in this test's scratch directory) handed to a child run of
// this program, which opens the default device as the game does and plays the scream and
// the chainsaw together; the file it leaves holds them, under -1 dBFS.
//
// The wave writer mixes on its own clock, so the child paces its frames by the wall clock;
// the levels measured do not depend on the pacing.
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
#include "support/run_command.h"

namespace {

constexpr const char* kChildDir = "HORROR_WAVE_WRITER_DIR";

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
  if (std::getenv(kChildDir)) GTEST_SKIP() << "the child's own run";
  const std::string dir = testsupport::ScratchSubdir("wave_writer");
  const std::string conf = dir + "/alsoft.conf", out = dir + "/out.wav";
  std::ofstream(conf) << "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\nsample-type = int16\n"
                      << "[wave]\nfile = " << out << "\n";
  char self[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  int status = -1;
  std::string log = testing_support::RunCommand(std::string("env -u ALSOFT_DRIVERS ALSOFT_CONF='") + conf + "' " +
                                                    kChildDir + "='" + dir + "' '" + self +
                                                    "' --gtest_filter=WaveWriter.ChildPlaysALoudMoment",
                                                status);
  ASSERT_EQ(status, 0) << log;

  SF_INFO info{};
  SNDFILE* f = sf_open(out.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr) << "no capture: " << log;
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.samplerate, 44100);
  audiotest::Capture c;
  c.lr.resize(static_cast<size_t>(info.frames) * 2);
  sf_readf_float(f, c.lr.data(), info.frames);
  sf_close(f);
  EXPECT_GT(c.frames(), 44100u) << "over a second captured";
  EXPECT_LT(c.PeakDb(), -1.0);
  EXPECT_GT(c.PeakDb(), -9.0) << "and it was heard";
}

}  // namespace
