// A small audio world for tests that listen: content made in the scratch directory
// (seeded noise, a click, and a few of the game's own sounds), an engine on it with
// a loopback output at 44.1 kHz rendered frame by frame, and measures of what came out.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/scenes.h"
#include "support/scratch_dir.h"

namespace audiotest {

inline constexpr int kRate = 44100;
inline constexpr float kDt = 0.02f;
inline constexpr int kFramesPerStep = 882;  // kDt at kRate

// Mono 16-bit PCM at 44.1 kHz from float samples.
inline void WriteMono(const std::string& path, const std::vector<float>& samples) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

// White noise from a fixed seed, at `level` peak.
inline std::vector<float> Noise(int frames, float level, uint32_t seed = 7) {
  std::vector<float> out(static_cast<size_t>(frames));
  for (float& x : out) {
    seed = seed * 1664525u + 1013904223u;
    x = level * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
  }
  return out;
}

// Stereo float output, interleaved.
struct Capture {
  std::vector<float> lr;
  size_t frames() const { return lr.size() / 2; }
  double Rms(int ch, size_t from = 0, size_t to = SIZE_MAX) const {
    to = std::min(to, frames());
    double s = 0;
    for (size_t i = from; i < to; ++i) s += static_cast<double>(lr[2 * i + ch]) * lr[2 * i + ch];
    return to > from ? std::sqrt(s / static_cast<double>(to - from)) : 0;
  }
  // Both channels together.
  double RmsDb() const {
    double s = 0;
    for (float x : lr) s += static_cast<double>(x) * x;
    return 10 * std::log10(std::max(s / std::max<size_t>(lr.size(), 1), 1e-20));
  }
  double PeakDb() const {
    float p = 0;
    for (float x : lr) p = std::max(p, std::fabs(x));
    return 20 * std::log10(std::max(static_cast<double>(p), 1e-10));
  }
  // The energy of the sample-to-sample change: a rough measure of the highs.
  double Highs(int ch) const {
    double s = 0;
    for (size_t i = 1; i < frames(); ++i) {
      double d = static_cast<double>(lr[2 * i + ch]) - lr[2 * (i - 1) + ch];
      s += d * d;
    }
    return s / std::max<size_t>(frames(), 1);
  }
  // The lag (samples, positive: the right ear hears later) that best lines the ears up.
  int EarLag(int maxLag = 40) const {
    int best = 0;
    double bestC = -1e30;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
      double c = 0;
      for (size_t i = static_cast<size_t>(maxLag); i + static_cast<size_t>(maxLag) < frames(); ++i)
        c += static_cast<double>(lr[2 * i]) * lr[2 * (i + static_cast<size_t>(lag)) + 1];
      if (c > bestC) bestC = c, best = lag;
    }
    return best;
  }
};

struct Rig {
  std::string dir;
  eng::Engine engine;

  static std::string MakeContent() {
    namespace fs = std::filesystem;
    std::string d = testsupport::ScratchSubdir(std::string("audio_") +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(d + "/sounds");
    WriteMono(d + "/sounds/noise.wav", Noise(kRate, 0.5f));
    std::vector<float> click(kRate / 2, 0.0f);
    auto burst = Noise(441, 0.8f, 3);
    std::copy(burst.begin(), burst.end(), click.begin());
    WriteMono(d + "/sounds/click.wav", click);
    for (const char* f : {"scream.wav", "chainsaw_run.wav", "chainsaw_rev.wav"})
      fs::copy_file(std::string(HORROR_SOURCE_DIR) + "/content/sounds/" + f, d + "/sounds/" + f,
                    fs::copy_options::overwrite_existing);
    return d;
  }
  static eng::EngineOptions Options(const std::string& d) {
    eng::EngineOptions o;
    o.contentDir = d;
    o.dataDir = d;
    o.quietLog = true;
    o.seed = 5;
    return o;
  }
  explicit Rig(bool headphones = true) : dir(MakeContent()), engine(Options(dir)) {
    engine.prefs().OpenInMemory();
    engine.prefs().SetInt(eng::kHeadphonesKey, headphones ? 1 : 0);
  }
  bool Open() { return eng::OpenAudioLoopback(engine, kRate); }
  eng::Scene& Load(const std::string& json) {
    std::ofstream(dir + "/scene.json") << json;
    EXPECT_TRUE(engine.scenes().LoadFileNow(dir + "/scene.json"));
    return *engine.scene();
  }
  // Frames at the fixed step, each followed by its share of output.
  Capture Run(float seconds) {
    Capture c;
    int n = static_cast<int>(seconds / kDt + 0.5f);
    c.lr.resize(static_cast<size_t>(n) * kFramesPerStep * 2);
    for (int i = 0; i < n; ++i) {
      engine.Frame(kDt);
      eng::RenderAudio(engine, c.lr.data() + static_cast<size_t>(i) * kFramesPerStep * 2, kFramesPerStep);
    }
    return c;
  }
};

}  // namespace audiotest
