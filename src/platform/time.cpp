/*
 * Keeps the engine's frame clocks and produces repeatable random numbers. BeginFrame advances a
 * scaled and a real clock from the same frame time, while changes to the scale or target rate are
 * traced only when the value differs. The generator's sequence depends on nothing but its seed and
 * the order of draws, so an added draw shifts the later results.
 */
#include "platform/time.h"

#include "platform/trace.h"

namespace eng {

void Time::SetTimeScale(float s) {
  if (s < 0) s = 0;
  if (s == timeScale_) return;
  timeScale_ = s;
  trace_.Begin("timescale").Num("value", s).End();
}

void Time::SetTargetFrameRate(int fps) {
  if (fps == targetFrameRate_) return;
  targetFrameRate_ = fps;
  trace_.Begin("framerate").Int("value", fps).End();
}

void Time::BeginFrame(double unscaledDt) {
  ++frame_;
  unscaledDeltaTime_ = static_cast<float>(unscaledDt);
  deltaTime_ = static_cast<float>(unscaledDt * timeScale_);
  // Sums kept in double from the exact frame time, so 50 frames of 0.02 s
  // are 1 s and not 0.99999997.
  time_ += unscaledDt * timeScale_;
  realTime_ += unscaledDt;
}

static uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

void Random::Seed(uint64_t seed) {
  // splitmix64 spreads the seed over the state.
  uint64_t z = seed;
  for (int i = 0; i < 2; ++i) {
    z += 0x9e3779b97f4a7c15ULL;
    uint64_t x = z;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    x ^= x >> 31;
    s_[2 * i] = static_cast<uint32_t>(x);
    s_[2 * i + 1] = static_cast<uint32_t>(x >> 32);
  }
  // The generator cannot leave an all-zero state: it would return 0 forever.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextU32() {
  uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Maps 32 random bits onto the span by multiplying and keeping the high half: with span 6, a
  // draw of 0x80000000 gives 3. The result stays below the span.
  uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
  return static_cast<int>(minInclusive + static_cast<int64_t>(r));
}

float Random::Value01() { return static_cast<float>(NextU32() / 4294967295.0); }

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value01();
}

}  // namespace eng
