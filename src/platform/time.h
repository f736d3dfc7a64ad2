// Frame time, time scale, target frame rate, and the seeded random generator.
#pragma once

#include <cstdint>

namespace eng {

class Trace;

class Time {
 public:
  explicit Time(Trace& trace) : trace_(trace) {}
  // Scaled time of this frame, and unscaled.
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  // Scaled seconds since start (what timed routines wait on), and real seconds.
  double time() const { return time_; }
  double realTime() const { return realTime_; }
  uint64_t frameCount() const { return frame_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s);
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps);

  // Advances to the next frame (engine only).
  void BeginFrame(double unscaledDt);

 private:
  Trace& trace_;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1;
  double time_ = 0, realTime_ = 0;
  uint64_t frame_ = 0;
  int targetFrameRate_ = 60;
};

// One seeded generator (xoshiro128**). Range(int, int) excludes its upper
// bound; Range(float, float) includes both.
class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  // min <= r < max; returns min when max <= min.
  int Range(int minInclusive, int maxExclusive);
  // min <= r <= max.
  float Range(float minInclusive, float maxInclusive);
  // 0 <= r <= 1.
  float Value01();

 private:
  uint32_t s_[4];
};

}  // namespace eng
