// Audio: clips decoded from content files (OGG Vorbis or WAV), sources, one-shot
// sounds at a point, and the listener's master volume. OpenAL Soft plays them
// in the windowed game; headless runs use a null device, and every play
// appears in the trace ("sound": object, clip, volume, mode).
//
// With a device open: 3-D sound for headphones (HRTF) or plain stereo panning
// by the "Headphones" preference, the room's reverb (ReverbZone), walls that
// muffle positional sounds (a ray from the listener a few times a second), the
// best resampler the device has, and a limiter that keeps the mix's peaks under
// -1 dBFS. docs/audio.md tells the mix.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/block_pool.h"
#include "platform/math.h"
#include "platform/objects.h"
#include "platform/registry.h"

namespace eng {

struct AudioClipData;

// A decoded clip, shared. Designer value: a content file name ("sounds/x.ogg").
// A missing or damaged file is logged once and gives an empty clip that plays
// nothing and lasts 0 s.
class AudioClip {
 public:
  AudioClip() = default;
  explicit AudioClip(std::shared_ptr<const AudioClipData> d) : data_(std::move(d)) {}
  bool valid() const;
  // The file name it was loaded from ("" for none).
  const std::string& name() const;
  float length() const;
  const AudioClipData* data() const { return data_.get(); }
  bool operator==(const AudioClip& o) const { return data_ == o.data_; }

 private:
  std::shared_ptr<const AudioClipData> data_;
};

// Loads (and caches) a clip by content file name. A file that cannot be read
// is logged once (naming it) and gives an invalid clip carrying the name.
AudioClip LoadAudioClip(Engine& engine, const std::string& file);
// The same without logging: `error` says what went wrong ("" when it loaded).
AudioClip LoadAudioClip(Engine& engine, const std::string& file, std::string& error);

// Designer value: a content file name; "" or null for no clip.
template <>
struct FieldTraits<AudioClip> {
  static const char* Label() { return "sound file"; }
  static bool Set(AudioClip& f, const Value& v, Resolver& r, std::string& e) {
    if (v.IsNull() || (v.IsString() && v.AsString().empty())) {
      f = AudioClip();
      return true;
    }
    if (!v.IsString()) {
      e = std::string("expected a sound file name, got ") + v.TypeName();
      return false;
    }
    if (!r.engine()) {
      e = "sounds load only inside a running engine";
      return false;
    }
    f = LoadAudioClip(*r.engine(), v.AsString(), e);
    return e.empty();
  }
  static Value Get(const AudioClip& f) { return Value(f.name()); }
};

// A list of sounds keeps the ones that load when another is bad (each bad
// one is still reported), so one missing file does not silence the rest.
template <>
struct FieldTraits<std::vector<AudioClip>> {
  static std::string Label() { return "list of sound files"; }
  static bool Set(std::vector<AudioClip>& f, const Value& v, Resolver& r, std::string& e) {
    if (!v.IsArray()) {
      e = std::string("expected a list of sound file names, got ") + v.TypeName();
      return false;
    }
    std::vector<AudioClip> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      std::string sub;
      if (!FieldTraits<AudioClip>::Set(out[i], v.AsArray()[i], r, sub))
        e += (e.empty() ? "" : "; ") + ("[" + std::to_string(i) + "]: " + sub);
    }
    f = std::move(out);
    return e.empty();
  }
  static Value Get(const std::vector<AudioClip>& f) {
    Value::Array a;
    for (const auto& c : f) a.push_back(Value(c.name()));
    return Value(std::move(a));
  }
};

// Opens the output device (the windowed game; headless runs never do). False,
// with a log line, when there is none: sounds then play silently.
bool OpenAudioDevice(Engine& engine);
// Instead of a device: a loopback output that renders only when asked, for
// tests that listen to what is played (ALC_SOFT_loopback).
bool OpenAudioLoopback(Engine& engine, int sampleRate);
// Renders `frames` frames of interleaved stereo float samples from the loopback.
bool RenderAudio(Engine& engine, float* stereo, int frames);

// The preference that picks 3-D sound for headphones (1, the default: HRTF) or
// stereo panning for speakers (0). The device follows a change within half a
// second of game time, or at once through SetHeadphones.
inline constexpr const char* kHeadphonesKey = "Headphones";
bool HeadphonesOn(Engine& engine);
void SetHeadphones(Engine& engine, bool on);
// The open device renders through an HRTF now.
bool HrtfActive(Engine& engine);
// The limiter's gain now (1: nothing held back).
float MixLimiterGain(Engine& engine);

enum class RollOff { Logarithmic, Linear };
}  // namespace eng
ENG_ENUM(eng::RollOff, "Logarithmic", "Linear");
namespace eng {

class AudioSource : public Component {
 public:
  static void Reflect(TypeBuilder<AudioSource>& t);
  AudioClip clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  float spatialBlend = 0.0f;  // 0 flat, 1 fully positional
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  RollOff rolloff = RollOff::Logarithmic;

  void Play();
  void PlayOneShot(const AudioClip& c, float volumeScale = 1.0f);
  void Stop();
  // The clip or a one-shot still sounds (time counts unscaled: a paused game
  // does not cut a sound short).
  bool isPlaying() const;
  // The gain the roll-off gives at a listener position (1 for a flat source).
  float GainAt(Vec3 listener) const;
  // How much walls muffle it where the listener is: 0 a clear path, 1 blocked
  // (eased over a fraction of a second). Measured only with a device open.
  float occlusion() const { return occlusion_; }
  // Fully positional, mono: placed in the world (muffled, reverberant).
  bool positional() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // The audio system's frame step (unscaled seconds).
  void Advance(float dt);
  void PlayAt();  // PlayClipAtPoint's start ("at" in the trace)

 private:
  friend class AudioSystem;
  void Begin(const char* mode);
  void Trace(const AudioClip& c, float v, const char* mode);
  void StopOneShots();
  float Attenuation(Vec3 listener) const;
  bool playing_ = false;
  double elapsed_ = 0;
  float occlusion_ = 0;        // eased toward occlusionTarget_
  float occlusionTarget_ = 0;
  float occlusionApplied_ = 0;  // what the voices' filters hold
  struct Shot {
    AudioClip clip;
    double elapsed;
    unsigned voice;  // output voice, 0 without a device
    float gain;
  };
  std::vector<Shot, PoolAllocator<Shot>> shots_;  // from the block pool: a first one-shot allocates nothing
  unsigned voice_ = 0;
};

// The listener follows this object's position and orientation (else the
// object tagged "Viewpoint").
class AudioListener : public Component {
 public:
  static void Reflect(TypeBuilder<AudioListener>& t);
  void Awake() override;
  void OnDestroy() override;
};

// Plays a clip at a world position on a temporary object named "TempAudio",
// destroyed after the clip's length. Returns its source.
AudioSource* PlayClipAtPoint(Scene& scene, const AudioClip& clip, Vec3 position, float volume = 1.0f);

// Told of every sound as it starts (a played clip, a one-shot, a clip at a
// point), after the trace line; the captions listen. Returns an id for
// RemoveSoundObserver. Observers run inside the play call.
using SoundObserver = std::function<void(const AudioSource& source, const AudioClip& clip)>;
int AddSoundObserver(Engine& engine, SoundObserver observer);
void RemoveSoundObserver(Engine& engine, int id);

// The listener's master volume, 0 to 1.
float ListenerVolume(Engine& engine);
void SetListenerVolume(Engine& engine, float volume);

}  // namespace eng
