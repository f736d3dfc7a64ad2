/*
 * Checks sound from the file on disk to the samples a listener would hear. A per-test rig writes
 * its own WAV files, starts an engine on that folder and collects its trace lines; a test then
 * loads a small scene from JSON, steps the engine by fixed frame times and compares play state,
 * trace counts and logged errors. Playback ends by engine time, so most tests open no device. The
 * device tests open OpenAL's null or loopback output first and skip themselves where that fails.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/scene.h"

// A component with a list of sounds, as the game's scare banks have.
class AudioTestBank : public eng::Component {
 public:
  // The field name is the JSON key, so a scene can fill the whole vector from an array of file
  // names.
  static void Reflect(eng::TypeBuilder<AudioTestBank>& t) { t.field("sounds", &AudioTestBank::sounds); }
  std::vector<eng::AudioClip> sounds;
};
// Registration lets scene JSON name this type in a component's "type".
ENG_REGISTER_COMPONENT(AudioTestBank);

namespace {

namespace fs = std::filesystem;
using eng::AudioClip;
using eng::AudioSource;

// Writes a sine burst as 16-bit PCM with libsndfile.
void WriteWav(const std::string& path, int frames, int rate, int channels) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // A fatal assertion leaves only this helper, not the test that called it, and is allowed here
  // because the function returns void.
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  std::vector<short> pcm(static_cast<size_t>(frames) * channels);
  // A ramp that climbs from -10000 to 9500 in steps of 500 and repeats every 40 values, peaking
  // near 0.3 of full scale. The index runs over interleaved samples, so in a stereo file each
  // channel gets every second step.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<short>((i % 40) * 500 - 10000);
  // The count is in frames, not samples: 22050 stereo frames take 44100 values from the buffer.
  sf_writef_short(f, pcm.data(), frames);
  sf_close(f);
}

// Content made by the test: sounds/ with two WAVs and a damaged file.
struct AudioRig {
  // Must stay declared before the engine: members are built in declaration order, and the engine's
  // options read this path once the content has been written.
  std::string dir;
  eng::Engine engine;
  std::vector<std::string> trace;

  static std::string MakeContent() {
    // Named after the running test so that tests do not share files. It can therefore only be
    // called inside a test, as there is no current test info outside one.
    std::string d = ::testing::TempDir() + "audio_content_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an earlier run left, so a stale file cannot stand in for one that should be
    // missing.
    fs::remove_all(d);
    fs::create_directories(d + "/sounds");
    WriteWav(d + "/sounds/half.wav", 4000, 8000, 1);       // 0.5 s mono
    WriteWav(d + "/sounds/stereo.wav", 22050, 44100, 2);   // 0.5 s stereo
    WriteWav(d + "/sounds/long.wav", 12000, 8000, 1);      // 1.5 s
    std::ofstream(d + "/sounds/damaged.wav") << "RIFF not really";
    return d;
  }
  static eng::EngineOptions Options(const std::string& d) {
    eng::EngineOptions o;
    o.contentDir = d;
    o.dataDir = d;
    o.quietLog = true;
    return o;
  }
  AudioRig() : dir(MakeContent()), engine(Options(dir)) {
    // The sink holds a pointer to this rig, so the rig must stay where it was built.
    engine.trace().SetSink([this](const std::string& l) { trace.push_back(l); });
  }
  eng::Scene& LoadScene(const std::string& json) {
    // The temporary stream closes at the end of this statement, so the JSON is fully on disk
    // before it is loaded.
    std::ofstream(dir + "/scene.json") << json;
    EXPECT_TRUE(engine.scenes().LoadFileNow(dir + "/scene.json"));
    return *engine.scene();
  }
  int Count(const std::string& needle) const {
    int n = 0;
    // Adds one per matching line, however often the text occurs within it.
    for (const auto& l : trace) n += l.find(needle) != std::string::npos;
    return n;
  }
};

TEST(AudioClip, LengthsComeFromTheFiles) {
  AudioRig r;
  struct Case {
    const char* file;
    bool valid;
    float length;
  } cases[] = {{"sounds/half.wav", true, 0.5f},
               {"sounds/stereo.wav", true, 0.5f},
               {"sounds/long.wav", true, 1.5f},
               {"sounds/damaged.wav", false, 0},
               {"sounds/missing.ogg", false, 0}};
  for (const auto& c : cases) {
    AudioClip clip = eng::LoadAudioClip(r.engine, c.file);
    EXPECT_EQ(clip.valid(), c.valid) << c.file;
    EXPECT_FLOAT_EQ(clip.length(), c.length) << c.file;
    // A clip that failed to load still keeps the name it was asked for.
    EXPECT_EQ(clip.name(), c.file);
  }
  // Cached: the same data, and a bad file is logged once however often it is asked for.
  EXPECT_EQ(eng::LoadAudioClip(r.engine, "sounds/half.wav"), eng::LoadAudioClip(r.engine, "sounds/half.wav"));
  eng::LoadAudioClip(r.engine, "sounds/missing.ogg");
  // One error for the damaged file and one for the missing file, although the missing one was
  // asked for twice.
  EXPECT_EQ(r.engine.log().configErrors(), 2);
}

TEST(AudioSource, PlaysForTheClipLengthAndLoops) {
  AudioRig r;
  eng::Scene& s = r.LoadScene(R"({"objects": [{"id": "radio", "components": [
      {"type": "AudioSource", "clip": "sounds/half.wav", "volume": 0.5}]}]})");
  auto* src = s.FindById("radio")->GetComponent<AudioSource>();
  ASSERT_TRUE(src->clip.valid());
  src->Play();
  EXPECT_EQ(r.Count(R"("ev":"sound","object":"radio","clip":"sounds/half.wav","volume":0.5,"mode":"play")"), 1);
  r.engine.Frame(0.25f);
  EXPECT_TRUE(src->isPlaying());
  // The second quarter second reaches the clip's 0.5 s exactly, which already counts as finished.
  r.engine.Frame(0.25f);
  EXPECT_FALSE(src->isPlaying());

  src->loop = true;
  src->Play();
  // 2.5 s in all, five times the length of the clip.
  for (int i = 0; i < 10; ++i) r.engine.Frame(0.25f);
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());

  // Switched off, it falls silent and cannot be started.
  src->Play();
  src->gameObject().SetActive(false);
  EXPECT_FALSE(src->isPlaying());
  int plays = r.Count(R"("mode":"play")");
  src->Play();
  src->PlayOneShot(src->clip);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(r.Count(R"("mode":"play")"), plays);
}

TEST(AudioSource, OneShotsOverlap) {
  AudioRig r;
  eng::Scene& s = r.LoadScene(R"({"objects": [{"id": "door", "components": [{"type": "AudioSource"}]}]})");
  auto* src = s.FindById("door")->GetComponent<AudioSource>();
  AudioClip shortClip = eng::LoadAudioClip(r.engine, "sounds/half.wav");
  AudioClip longClip = eng::LoadAudioClip(r.engine, "sounds/long.wav");
  src->PlayOneShot(longClip, 0.5f);
  src->PlayOneShot(shortClip);
  EXPECT_EQ(r.Count(R"("mode":"oneshot")"), 2);
  EXPECT_EQ(r.Count(R"("clip":"sounds/long.wav","volume":0.5)"), 1);
  // At 1.0 s the 0.5 s clip is over and the 1.5 s clip is not; the source counts as playing until
  // its last one-shot ends.
  r.engine.Frame(1.0f);
  EXPECT_TRUE(src->isPlaying());  // the long one still sounds
  r.engine.Frame(0.5f);
  EXPECT_FALSE(src->isPlaying());
}

TEST(AudioSource, ClipAtPointIsDestroyedAfterItsLength) {
  AudioRig r;
  eng::Scene& s = r.LoadScene(R"({"objects": []})");
  AudioClip clip = eng::LoadAudioClip(r.engine, "sounds/half.wav");
  AudioSource* src = eng::PlayClipAtPoint(s, clip, {1, 2, 3}, 0.8f);
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src->gameObject().name(), "TempAudio");
  EXPECT_EQ(src->transform().position(), (eng::Vec3{1, 2, 3}));
  EXPECT_FLOAT_EQ(src->spatialBlend, 1);
  EXPECT_EQ(r.Count(R"("ev":"sound","object":"TempAudio","clip":"sounds/half.wav","volume":0.8,"mode":"at")"), 1);
  // Stops at 0.4 s, just short of the clip's length, to show that the object is not removed early.
  for (int i = 0; i < 4; ++i) r.engine.Frame(0.1f);
  EXPECT_NE(s.FindByName("TempAudio"), nullptr);
  r.engine.Frame(0.1f);  // 0.5 s
  EXPECT_EQ(s.FindByName("TempAudio"), nullptr);
  EXPECT_EQ(r.Count(R"("ev":"destroy","object":"TempAudio")"), 1);

  // A missing sound plays nothing, lasts 0 s and goes at the end of the frame.
  eng::Ref<eng::GameObject> silent(
      &eng::PlayClipAtPoint(s, eng::LoadAudioClip(r.engine, "sounds/missing.wav"), {0, 0, 0})->gameObject());
  // The object still exists until a frame runs, so its source can be examined here.
  EXPECT_FALSE(silent->GetComponent<AudioSource>()->isPlaying());
  r.engine.Frame(0.1f);
  EXPECT_FALSE(silent);
}

TEST(AudioSource, BadSoundFieldIsReportedAndTheSourceStaysSilent) {
  AudioRig r;
  eng::Scene& s = r.LoadScene(R"({"objects": [{"id": "creak", "components": [
      {"type": "AudioSource", "clip": "sounds/damaged.wav", "playOnAwake": true}]}]})");
  // Loading the scene logs the error, and the line must name both the object and the file so that
  // content can be traced.
  EXPECT_EQ(r.engine.log().configErrors(), 1);
  const std::string& line = r.engine.log().lastLine();
  EXPECT_NE(line.find("\"creak\""), std::string::npos) << line;
  EXPECT_NE(line.find("damaged.wav"), std::string::npos) << line;
  auto* src = s.FindById("creak")->GetComponent<AudioSource>();
  EXPECT_FALSE(src->isPlaying());
  src->Play();
  r.engine.Frame(0.1f);
  EXPECT_FALSE(src->isPlaying());
}

TEST(AudioSource, OneBadSoundInAListLeavesTheOthers) {
  AudioRig r;
  eng::Scene& s = r.LoadScene(R"({"objects": [{"id": "bank", "components": [{"type": "AudioTestBank",
      "sounds": ["sounds/half.wav", "sounds/missing.wav", "sounds/long.wav"]}]}]})");
  EXPECT_EQ(r.engine.log().configErrors(), 1);
  EXPECT_NE(r.engine.log().lastLine().find("missing.wav"), std::string::npos);
  const auto& sounds = s.FindById("bank")->GetComponent<AudioTestBank>()->sounds;
  // The bad entry keeps its place as an invalid clip, so the indices of the sounds after it do not
  // shift.
  ASSERT_EQ(sounds.size(), 3u);
  EXPECT_TRUE(sounds[0].valid());
  EXPECT_FALSE(sounds[1].valid());
  EXPECT_FLOAT_EQ(sounds[2].length(), 1.5f);
}

TEST(AudioSource, RollOffGains) {
  AudioRig r;
  eng::Scene& s = r.LoadScene(R"({"objects": [{"id": "s", "components": [{"type": "AudioSource",
      "minDistance": 1, "maxDistance": 8}]}]})");
  auto* src = s.FindById("s")->GetComponent<AudioSource>();
  // Linear falls from 1 at the minimum distance to 0 at the maximum: at 4.5, 1 - 3.5 / 7 = 0.5.
  // Logarithmic is minimum over distance, 1 / 4 = 0.25, and holds its value at the maximum from
  // there on, 1 / 8 = 0.125 at 20. The blend mixes that with a full gain of 1, so 0 ignores
  // distance and 0.5 at distance 8 gives 0.5.
  struct Case {
    eng::RollOff rolloff;
    float blend, distance, gain;
  } cases[] = {{eng::RollOff::Linear, 1, 1, 1},       {eng::RollOff::Linear, 1, 4.5f, 0.5f},
               {eng::RollOff::Linear, 1, 8, 0},       {eng::RollOff::Linear, 1, 20, 0},
               {eng::RollOff::Logarithmic, 1, 4, 0.25f}, {eng::RollOff::Logarithmic, 1, 20, 0.125f},
               {eng::RollOff::Linear, 0, 20, 1},      {eng::RollOff::Linear, 0.5f, 8, 0.5f}};
  for (const auto& c : cases) {
    src->rolloff = c.rolloff;
    src->spatialBlend = c.blend;
    // The source sits at the origin, so the x coordinate is the distance.
    EXPECT_NEAR(src->GainAt({c.distance, 0, 0}), c.gain, 1e-5) << c.distance;
  }
}

TEST(AudioListener, MasterVolumeIsClamped) {
  AudioRig r;
  EXPECT_FLOAT_EQ(eng::ListenerVolume(r.engine), 1);
  // The volume is kept per engine and can be set before any scene or listener exists.
  eng::SetListenerVolume(r.engine, 0.3f);
  EXPECT_FLOAT_EQ(eng::ListenerVolume(r.engine), 0.3f);
  eng::SetListenerVolume(r.engine, 4);
  EXPECT_FLOAT_EQ(eng::ListenerVolume(r.engine), 1);
  eng::Scene& s = r.LoadScene(R"({"objects": [{"id": "cam", "components": [{"type": "AudioListener"}]}]})");
  EXPECT_NE(s.FindById("cam")->GetComponent<eng::AudioListener>(), nullptr);
}

// With a device open (the null output here) the same plays run through
// OpenAL: buffers upload, voices start and are given back.
TEST(AudioDevice, PlaysThroughTheNullOutput) {
  // Must run before the device is opened, since OpenAL Soft reads the variable when it starts. The
  // last argument of 0 keeps a driver already chosen in the environment.
  setenv("ALSOFT_DRIVERS", "null", 0);
  AudioRig r;
  if (!eng::OpenAudioDevice(r.engine)) GTEST_SKIP() << "no OpenAL null output on this machine";
  eng::Scene& s = r.LoadScene(R"({"objects": [
      {"id": "cam", "tag": "Viewpoint", "components": [{"type": "AudioListener"}]},
      {"id": "radio", "position": [3, 0, 0], "components": [
        {"type": "AudioSource", "clip": "sounds/half.wav", "spatialBlend": 1, "loop": true}]}]})");
  auto* src = s.FindById("radio")->GetComponent<AudioSource>();
  src->Play();
  src->PlayOneShot(eng::LoadAudioClip(r.engine, "sounds/stereo.wav"));
  eng::PlayClipAtPoint(s, eng::LoadAudioClip(r.engine, "sounds/long.wav"), {0, 0, 5});
  eng::SetListenerVolume(r.engine, 0.5f);
  // 2 s outlasts the 1.5 s clip played at a point, so its object must be gone, while the looping
  // source goes on.
  for (int i = 0; i < 20; ++i) r.engine.Frame(0.1f);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(s.FindByName("TempAudio"), nullptr);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
}

// Renders the next stretch of output and returns its largest absolute sample. The buffer holds two
// floats per frame for stereo. Each call moves the output forward, so it also serves to discard
// audio.
float Peak(eng::Engine& e, int frames) {
  std::vector<float> buf(static_cast<size_t>(frames) * 2);
  EXPECT_TRUE(eng::RenderAudio(e, buf.data(), frames));
  float peak = 0;
  for (float x : buf) peak = std::max(peak, std::fabs(x));
  return peak;
}

// What a listener hears, rendered through the loopback output.
TEST(AudioDevice, LoopbackHearsPlaysVolumeAndDistance) {
  AudioRig r;
  // At 8000 Hz the 400 frames measured at a time are 50 ms.
  if (!eng::OpenAudioLoopback(r.engine, 8000)) GTEST_SKIP() << "no OpenAL loopback on this machine";
  eng::Scene& s = r.LoadScene(R"({"objects": [
      {"id": "ear", "components": [{"type": "AudioListener"}]},
      {"id": "near", "components": [{"type": "AudioSource", "clip": "sounds/long.wav"}]},
      {"id": "far", "position": [0, 0, 20], "components": [{"type": "AudioSource", "clip": "sounds/long.wav",
        "spatialBlend": 1, "maxDistance": 8, "rolloff": "Linear"}]}]})");
  auto* nearSrc = s.FindById("near")->GetComponent<AudioSource>();
  auto* farSrc = s.FindById("far")->GetComponent<AudioSource>();
  EXPECT_LT(Peak(r.engine, 400), 1e-4f);
  farSrc->Play();  // beyond its maximum distance: silent
  r.engine.Frame(0.02f);
  EXPECT_LT(Peak(r.engine, 400), 1e-4f);
  nearSrc->Play();
  r.engine.Frame(0.02f);
  // Far below the clip's own peak of about 0.3, which leaves room for the mixer's scaling.
  EXPECT_GT(Peak(r.engine, 400), 0.05f);
  eng::SetListenerVolume(r.engine, 0);
  Peak(r.engine, 200);  // let the gain change settle
  // Only about 0.1 s of the 1.5 s clip has been rendered by now, so the silence comes from the
  // volume and not from the clip running out.
  EXPECT_LT(Peak(r.engine, 400), 1e-4f);
  // Restored before the stop, so that the last silence can only come from stopping the source.
  eng::SetListenerVolume(r.engine, 1);
  nearSrc->Stop();
  Peak(r.engine, 200);
  EXPECT_LT(Peak(r.engine, 400), 1e-4f);
}

}  // namespace
