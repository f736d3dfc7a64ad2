// Audio: clips decoded from content files (OGG Vorbis or WAV), sources, one-shot
// sounds at a point, and the listener's master volume. OpenAL Soft plays them
// in the windowed game; headless runs use a null device, and every play
// appears in the trace ("sound": object, clip, volume, mode).
#pragma once

#include <memory>
#include <string>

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

// Loads (and caches) a clip by content file name.
AudioClip LoadAudioClip(Engine& engine, const std::string& file);

enum class RollOff { Logarithmic, Linear };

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
  bool isPlaying() const;
};

// Plays a clip at a world position on a temporary object named "TempAudio",
// destroyed after the clip's length. Returns its source.
AudioSource* PlayClipAtPoint(Scene& scene, const AudioClip& clip, Vec3 position, float volume = 1.0f);

// The listener's master volume, 0 to 1.
float ListenerVolume(Engine& engine);
void SetListenerVolume(Engine& engine, float volume);

}  // namespace eng
