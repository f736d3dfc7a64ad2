// What a listener hears through the loopback output: sides told apart with HRTF on
// and off, walls and closed doors muffling, rooms ringing, the limiter holding a loud
// moment, and a frame with 32 sounds playing allocating nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "audio/audio_rig.h"
#include "platform/reverb_zone.h"

// Counts the test program's allocations while a test asks (the 32-sources frame). The
// address sanitizer keeps operator new to itself: under it the count is not kept.
namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCountsAllocations = false;
#else
constexpr bool kCountsAllocations = true;
// The replacement operators pair malloc with free; GCC cannot see that through them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using audiotest::Capture;
using audiotest::Rig;

// The listener at the origin looking along +Z (the engine's forward); +X is his right.
std::string Listening(const std::string& more) {
  return R"({"objects": [{"id": "ear", "tag": "Viewpoint", "position": [0, 1.6, 0], "components": [{"type": "AudioListener"}]})" +
         more + "]}";
}
std::string Source(const char* id, float x, float y, float z, const char* clip, bool loop = true) {
  return std::string(R"(, {"id": ")") + id + R"(", "position": [)" + std::to_string(x) + "," + std::to_string(y) + "," +
         std::to_string(z) + R"(], "components": [{"type": "AudioSource", "clip": "sounds/)" + clip +
         R"(", "spatialBlend": 1, "minDistance": 1, "maxDistance": 30, "loop": )" + (loop ? "true" : "false") + "}]}";
}

TEST(Headphones, SidesAreToldApartWithAndWithoutHrtf) {
  struct Case {
    const char* where;
    float x, z;
    int louder;  // -1 left, 1 right, 0 neither by much
  } cases[] = {{"left", -3, 0, -1}, {"right", 3, 0, 1}, {"behind", 0, -3, 0}, {"ahead", 0, 3, 0}};
  for (bool hrtf : {true, false}) {
    double brightness[4] = {};  // the highs against the level, by case
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.where) + (hrtf ? " with HRTF" : " panned"));
      Rig r(hrtf);
      if (!r.Open()) GTEST_SKIP() << "no OpenAL loopback on this machine";
      EXPECT_EQ(eng::HrtfActive(r.engine), hrtf);
      eng::Scene& s = r.Load(Listening(Source("steps", c.x, 1.6f, c.z, "noise.wav")));
      s.FindById("steps")->GetComponent<eng::AudioSource>()->Play();
      r.Run(0.2f);
      Capture out = r.Run(0.5f);
      double ild = 20 * std::log10(out.Rms(1) / out.Rms(0));  // right over left, dB
      if (c.louder == 0) {
        EXPECT_LT(std::fabs(ild), 2.0);
      } else {
        EXPECT_GT(ild * c.louder, 6.0) << ild;
      }
      // Only the HRTF delays the far ear (about 0.6 ms at the side); panning only weighs them.
      // (Panned hard to a side the far ear hears nothing at all: there is no lag to find.)
      int lag = out.EarLag();
      brightness[&c - cases] = (out.Highs(0) + out.Highs(1)) / (out.Rms(0) * out.Rms(0) + out.Rms(1) * out.Rms(1));
      if (c.louder == 0) {
        EXPECT_EQ(lag, 0);
      } else if (hrtf) {
        EXPECT_GE(lag * c.louder, -40);
        EXPECT_LE(lag * c.louder, -8) << "the near ear hears first";
      }
    }
    // Behind from ahead: the HRTF dulls a sound from behind (the ears' shadow); panning cannot.
    if (hrtf) {
      EXPECT_LT(brightness[2], 0.7 * brightness[3]);
    } else {
      EXPECT_NEAR(brightness[2], brightness[3], 0.05 * brightness[3]);
    }
  }
}

TEST(Headphones, ThePreferenceSwitchesTheOpenDevice) {
  Rig r(true);
  if (!r.Open()) GTEST_SKIP() << "no OpenAL loopback on this machine";
  r.Load(Listening(""));
  EXPECT_TRUE(eng::HeadphonesOn(r.engine));
  EXPECT_TRUE(eng::HrtfActive(r.engine));
  r.engine.prefs().SetInt(eng::kHeadphonesKey, 0);  // as the settings' toggle writes it
  r.Run(1.0f);
  EXPECT_FALSE(eng::HrtfActive(r.engine));
  eng::SetHeadphones(r.engine, true);
  EXPECT_TRUE(eng::HrtfActive(r.engine));
  EXPECT_EQ(r.engine.prefs().GetInt(eng::kHeadphonesKey, 0), 1);
}

// A sound in the next room, behind a wall with a door in it: the hinge turned 90
// degrees opens the door out of the way.
TEST(Occlusion, AWallMufflesAndAnOpenDoorLiftsIt) {
  const std::string wall = R"(, {"id": "wall", "position": [-3.5, 1.5, 4], "components": [{"type": "BoxCollider", "size": [5, 3, 0.2]}]},
      {"id": "wall2", "position": [3.5, 1.5, 4], "components": [{"type": "BoxCollider", "size": [5, 3, 0.2]}]},
      {"id": "hinge", "position": [-1, 0, 4], "components": []},
      {"id": "leaf", "parent": "hinge", "position": [1, 1.1, 0], "components": [{"type": "BoxCollider", "size": [2, 2.2, 0.05]}]},
      {"id": "sign", "position": [0, 1.6, 2], "components": [{"type": "BoxCollider", "size": [1, 1, 0.1], "isTrigger": true}]})";
  struct Case {
    const char* name;
    bool door;      // a door in the wall at all
    float hinge;    // the leaf's turn
    bool muffled;
  } cases[] = {{"no wall", false, 0, false}, {"closed door", true, 0, true}, {"open door", true, 90, false}};
  double clearHighs = 0, clearRms = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    if (!r.Open()) GTEST_SKIP() << "no OpenAL loopback on this machine";
    eng::Scene& s = r.Load(Listening(Source("radio", 0, 1.6f, 8, "noise.wav") + (c.door ? wall : "")));
    if (c.door) s.FindById("hinge")->transform().SetLocalEulerAngles({0, c.hinge, 0});
    auto* radio = s.FindById("radio")->GetComponent<eng::AudioSource>();
    radio->Play();
    r.Run(0.6f);
    Capture out = r.Run(0.5f);
    double highs = out.Highs(0) + out.Highs(1), rms = out.Rms(0) + out.Rms(1);
    EXPECT_NEAR(radio->occlusion(), c.muffled ? 1.0f : 0.0f, 1e-3);
    if (!c.door) {
      clearHighs = highs;
      clearRms = rms;
    } else if (c.muffled) {
      EXPECT_LT(highs, clearHighs * 0.1) << "the highs are filtered";
      EXPECT_LT(rms, clearRms * 0.7) << "and the sound is quieter";
    } else {
      EXPECT_GT(highs, clearHighs * 0.8);
      EXPECT_GT(rms, clearRms * 0.9);
    }
  }
}

TEST(Occlusion, TheDoorOpeningLiftsASoundAlreadyPlaying) {
  Rig r;
  if (!r.Open()) GTEST_SKIP() << "no OpenAL loopback on this machine";
  eng::Scene& s = r.Load(Listening(Source("radio", 0, 1.6f, 8, "noise.wav") +
                                   R"(, {"id": "hinge", "position": [-1, 0, 4], "components": []},
      {"id": "leaf", "parent": "hinge", "position": [1, 1.1, 0], "components": [{"type": "BoxCollider", "size": [2, 2.2, 0.05]}]})"));
  auto* radio = s.FindById("radio")->GetComponent<eng::AudioSource>();
  radio->Play();
  r.Run(0.5f);
  EXPECT_FLOAT_EQ(radio->occlusion(), 1.0f);
  s.FindById("hinge")->transform().SetLocalEulerAngles({0, 90, 0});
  r.Run(0.1f);
  EXPECT_GT(radio->occlusion(), 0.0f) << "eased, not cut";
  r.Run(0.6f);
  EXPECT_FLOAT_EQ(radio->occlusion(), 0.0f);
}

// A corridor with a small room off it, inside a hall: where the listener stands picks the
// smallest zone around him; crossing blends over the zone's seconds.
TEST(ReverbZones, TheListenerHearsTheRoomHeStandsIn) {
  Rig r;
  if (!r.Open()) GTEST_SKIP() << "no OpenAL loopback on this machine";
  eng::Scene& s = r.Load(Listening(R"(,
      {"id": "hall", "position": [0, 2, 0], "components": [{"type": "ReverbZone", "preset": "Hall", "size": [40, 6, 40]}]},
      {"id": "corridor", "position": [0, 1.5, 10], "rotation": [0, 90, 0], "components": [{"type": "ReverbZone", "preset": "Corridor", "size": [12, 3, 2], "blendSeconds": 0.5}]},
      {"id": "room", "position": [6, 1.5, 0], "components": [{"type": "ReverbZone", "preset": "SmallRoom", "center": [0, 0, 1], "size": [3, 3, 3]}]})"));
  struct Case {
    float x, y, z;
    eng::ReverbPreset zone;
  } cases[] = {{0, 1.6f, 0, eng::ReverbPreset::Hall},      {0, 1.6f, 10, eng::ReverbPreset::Corridor},
               {0, 1.6f, 15.5f, eng::ReverbPreset::Corridor},  // along its turned length
               {1.5f, 1.6f, 10, eng::ReverbPreset::Hall},  // beside it, across its width
               {6, 1.6f, 1.5f, eng::ReverbPreset::SmallRoom}, {6, 1.6f, -1, eng::ReverbPreset::Hall},
               {30, 1.6f, 0, eng::ReverbPreset::None},       {0, 5.5f, 0, eng::ReverbPreset::None}};
  for (const auto& c : cases) {
    const eng::ReverbZone* z = eng::ReverbZoneAt(s, {c.x, c.y, c.z});
    EXPECT_EQ(z ? z->preset : eng::ReverbPreset::None, c.zone) << c.x << " " << c.y << " " << c.z;
  }
  eng::Transform& ear = s.FindById("ear")->transform();
  r.Run(1.1f);
  EXPECT_EQ(eng::CurrentReverb(s).to, eng::ReverbPreset::Hall);
  EXPECT_FLOAT_EQ(eng::CurrentReverb(s).weight, 1.0f);
  ear.SetPosition({0, 1.6f, 10});
  r.Run(0.26f);
  eng::ReverbMix half = eng::CurrentReverb(s);
  EXPECT_EQ(half.from, eng::ReverbPreset::Hall);
  EXPECT_EQ(half.to, eng::ReverbPreset::Corridor);
  EXPECT_GT(half.weight, 0.3f);
  EXPECT_LT(half.weight, 0.7f);
  r.Run(0.3f);
  EXPECT_EQ(eng::CurrentReverb(s).from, eng::ReverbPreset::Corridor);
  EXPECT_FLOAT_EQ(eng::CurrentReverb(s).weight, 1.0f);
}

// A click's tail: a hall rings long after it, outside every zone nothing does.
TEST(ReverbZones, AHallRingsAfterAClick) {
  double tails[2];
  for (int hall = 0; hall < 2; ++hall) {
    Rig r;
    if (!r.Open()) GTEST_SKIP() << "no OpenAL loopback on this machine";
    std::string zone = hall ? R"(, {"id": "hall", "components": [{"type": "ReverbZone", "preset": "Hall", "size": [40, 10, 40]}]})" : "";
    eng::Scene& s = r.Load(Listening(Source("clap", 0, 1.6f, 3, "click.wav", false) + zone));
    r.Run(1.2f);  // the room settles
    s.FindById("clap")->GetComponent<eng::AudioSource>()->Play();
    Capture out = r.Run(1.0f);
    tails[hall] = out.Rms(0, audiotest::kRate / 4, audiotest::kRate * 3 / 4);  // 0.25 to 0.75 s after
  }
  EXPECT_LT(tails[0], 1e-4);
  EXPECT_GT(tails[1], 1e-3);
}

// The scream and the chainsaw at once, at arm's length and full volume: the limiter
// keeps the output's peak under -1 dBFS, and lets go once they stop.
TEST(Mix, TheLimiterHoldsALoudMoment) {
  Rig r;
  if (!r.Open()) GTEST_SKIP() << "no OpenAL loopback on this machine";
  eng::Scene& s = r.Load(Listening(Source("stalker", 0.5f, 1.6f, 1, "scream.wav", false) +
                                   Source("saw", -0.5f, 1.6f, 1, "chainsaw_run.wav") +
                                   Source("rev", 0, 1.6f, 0.8f, "chainsaw_rev.wav", false)));
  for (const char* id : {"stalker", "saw", "rev"}) s.FindById(id)->GetComponent<eng::AudioSource>()->Play();
  Capture loud = r.Run(1.5f);
  EXPECT_LT(loud.PeakDb(), -1.0);
  EXPECT_GT(loud.PeakDb(), -6.0) << "held, not silenced";
  EXPECT_LT(eng::MixLimiterGain(r.engine), 1.0f);
  s.FindById("saw")->GetComponent<eng::AudioSource>()->Stop();
  r.Run(3.0f);
  EXPECT_FLOAT_EQ(eng::MixLimiterGain(r.engine), 1.0f);
}

TEST(Mix, AFrameWith32SoundsPlayingAllocatesNothing) {
  if (!kCountsAllocations) GTEST_SKIP() << "allocations are not counted under the address sanitizer";
  Rig r;
  if (!r.Open()) GTEST_SKIP() << "no OpenAL loopback on this machine";
  std::string more = R"(, {"id": "wall", "position": [0, 1.5, 4], "components": [{"type": "BoxCollider", "size": [6, 3, 0.2]}]},
      {"id": "room", "components": [{"type": "ReverbZone", "preset": "Corridor", "size": [20, 6, 20]}]})";
  for (int i = 0; i < 32; ++i) {
    float a = static_cast<float>(i) * 0.19635f;  // round the listener
    more += Source(("s" + std::to_string(i)).c_str(), 6 * std::cos(a), 1.6f, 6 * std::sin(a), "noise.wav");
  }
  eng::Scene& s = r.Load(Listening(more));
  for (int i = 0; i < 32; ++i) s.FindById("s" + std::to_string(i))->GetComponent<eng::AudioSource>()->Play();
  r.Run(1.0f);  // everything has its voice, every list has grown
  eng::Transform& ear = s.FindById("ear")->transform();
  gAllocations = 0;
  gCounting = true;
  for (int i = 0; i < 100; ++i) {
    ear.SetPosition({std::sin(i * 0.1f), 1.6f, std::cos(i * 0.1f)});
    r.engine.Frame(audiotest::kDt);
  }
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
}

}  // namespace
