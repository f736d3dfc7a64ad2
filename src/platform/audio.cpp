#include "platform/audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>
#include <sndfile.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/reverb_zone.h"
#include "platform/scene.h"

namespace eng {

struct AudioClipData {
  std::string name;  // the content file name
  std::string path;  // where it was read from
  bool ok = false;
  float length = 0;
  int channels = 0;
  int sampleRate = 0;
  mutable ALuint buffer = 0;  // uploaded on first play with a device open
  mutable float peak = 1.0f;  // the loudest sample, measured at the upload
};

// False both for an empty handle and for a file that failed to load.
bool AudioClip::valid() const { return data_ && data_->ok; }

const std::string& AudioClip::name() const {
  // The function returns a reference, so the empty case needs a string that outlives the call.
  static const std::string kNone;
  return data_ ? data_->name : kNone;
}

float AudioClip::length() const { return valid() ? data_->length : 0.0f; }

namespace {

// The most samples (frames times channels) a sound decodes to: 128 MiB of
// 16-bit samples, over ten minutes of 48 kHz stereo. A header claiming more
// is damage.
constexpr sf_count_t kMaxSoundSamples = sf_count_t{64} << 20;

// The mix. Every sound file is levelled by its kind (tools/make_recorded_sounds.py);
// the master bus leaves this much headroom, and the limiter holds the sounding
// peaks under kLimit (-1.5 dBFS, so the output stays under -1 dBFS).
constexpr float kHeadroom = 0.95f;
constexpr float kLimit = 0.84f;
// A positional sound may come out louder in one ear than its gain (HRTF, the
// panning law, the room): its peak counts this much more.
constexpr float kSpatialPeak = 1.3f;
constexpr float kPeakMargin = 1.25f;
constexpr float kLimiterRelease = 0.6f;  // gain regained per second
// Occlusion: each audible positional source is tested this often (a second),
// and the muffling eases in and out over kOcclusionEase seconds.
constexpr float kOcclusionHz = 5.0f;
constexpr float kOcclusionEase = 0.2f;
constexpr float kOccludedGain = 0.5f;     // direct path through a wall
constexpr float kOccludedGainHF = 0.12f;  // and its highs
constexpr float kHeadphonesPoll = 0.5f;   // seconds between looks at the preference

// The EFX entry points (efx.h), looked up when the device has them.
struct Efx {
  LPALGENEFFECTS GenEffects = nullptr;
  LPALDELETEEFFECTS DeleteEffects = nullptr;
  LPALEFFECTI Effecti = nullptr;
  LPALEFFECTF Effectf = nullptr;
  LPALEFFECTFV Effectfv = nullptr;
  LPALGENAUXILIARYEFFECTSLOTS GenSlots = nullptr;
  LPALDELETEAUXILIARYEFFECTSLOTS DeleteSlots = nullptr;
  LPALAUXILIARYEFFECTSLOTI Sloti = nullptr;
  LPALAUXILIARYEFFECTSLOTF Slotf = nullptr;
  LPALGENFILTERS GenFilters = nullptr;
  LPALDELETEFILTERS DeleteFilters = nullptr;
  LPALFILTERI Filteri = nullptr;
  LPALFILTERF Filterf = nullptr;
  template <class F>
  static bool Get(F& f, const char* name) {
    f = reinterpret_cast<F>(alGetProcAddress(name));
    return f != nullptr;
  }
  bool Load() {
    return Get(GenEffects, "alGenEffects") && Get(DeleteEffects, "alDeleteEffects") && Get(Effecti, "alEffecti") &&
           Get(Effectf, "alEffectf") && Get(Effectfv, "alEffectfv") && Get(GenSlots, "alGenAuxiliaryEffectSlots") &&
           Get(DeleteSlots, "alDeleteAuxiliaryEffectSlots") && Get(Sloti, "alAuxiliaryEffectSloti") &&
           Get(Slotf, "alAuxiliaryEffectSlotf") && Get(GenFilters, "alGenFilters") &&
           Get(DeleteFilters, "alDeleteFilters") && Get(Filteri, "alFilteri") && Get(Filterf, "alFilterf");
  }
};

// A room's reverb. "None" is silence: the slot's gain is 0.
EFXEAXREVERBPROPERTIES PresetOf(ReverbPreset p) {
  switch (p) {
    case ReverbPreset::Corridor: return EFX_REVERB_PRESET_HALLWAY;
    case ReverbPreset::SmallRoom: return EFX_REVERB_PRESET_ROOM;
    case ReverbPreset::Hall: return EFX_REVERB_PRESET_CASTLE_HALL;
    case ReverbPreset::Stairwell: return EFX_REVERB_PRESET_STONEROOM;
    case ReverbPreset::Outdoors: return EFX_REVERB_PRESET_FOREST;
    case ReverbPreset::None: break;
  }
  EFXEAXREVERBPROPERTIES r = EFX_REVERB_PRESET_GENERIC;
  r.flGain = 0;
  return r;
}

EFXEAXREVERBPROPERTIES Blend(const EFXEAXREVERBPROPERTIES& a, const EFXEAXREVERBPROPERTIES& b, float t) {
  auto l = [t](float x, float y) { return x + (y - x) * t; };
  EFXEAXREVERBPROPERTIES r = b;
  r.flDensity = l(a.flDensity, b.flDensity);
  r.flDiffusion = l(a.flDiffusion, b.flDiffusion);
  r.flGain = l(a.flGain, b.flGain);
  r.flGainHF = l(a.flGainHF, b.flGainHF);
  r.flGainLF = l(a.flGainLF, b.flGainLF);
  r.flDecayTime = l(a.flDecayTime, b.flDecayTime);
  r.flDecayHFRatio = l(a.flDecayHFRatio, b.flDecayHFRatio);
  r.flDecayLFRatio = l(a.flDecayLFRatio, b.flDecayLFRatio);
  r.flReflectionsGain = l(a.flReflectionsGain, b.flReflectionsGain);
  r.flReflectionsDelay = l(a.flReflectionsDelay, b.flReflectionsDelay);
  r.flLateReverbGain = l(a.flLateReverbGain, b.flLateReverbGain);
  r.flLateReverbDelay = l(a.flLateReverbDelay, b.flLateReverbDelay);
  r.flEchoTime = l(a.flEchoTime, b.flEchoTime);
  r.flEchoDepth = l(a.flEchoDepth, b.flEchoDepth);
  r.flModulationTime = l(a.flModulationTime, b.flModulationTime);
  r.flModulationDepth = l(a.flModulationDepth, b.flModulationDepth);
  r.flAirAbsorptionGainHF = l(a.flAirAbsorptionGainHF, b.flAirAbsorptionGainHF);
  r.flHFReference = l(a.flHFReference, b.flHFReference);
  r.flLFReference = l(a.flLFReference, b.flLFReference);
  r.flRoomRolloffFactor = l(a.flRoomRolloffFactor, b.flRoomRolloffFactor);
  return r;
}

// Decoded clips of one engine and the output device, when there is one.
class AudioService : public EngineService {
 public:
  explicit AudioService(Engine& engine) : engine_(engine) {}
  ~AudioService() override {
    if (!device_) return;
    for (ALuint v : voices_) alDeleteSources(1, &v);
    if (efxOk_) {
      if (slot_) efx_.DeleteSlots(1, &slot_);
      if (effect_) efx_.DeleteEffects(1, &effect_);
      if (filter_) efx_.DeleteFilters(1, &filter_);
    }
    for (auto& [_, e] : cache_)
      if (e.data->buffer) alDeleteBuffers(1, &e.data->buffer);
    alcMakeContextCurrent(nullptr);
    if (context_) alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  // Failures are cached like successes, so a bad file is not read again. firstFailure is true only
  // for the call that created the failed entry, whichever LoadAudioClip overload made it.
  AudioClip Load(const std::string& file, std::string& error, bool& firstFailure) {
    auto it = cache_.find(file);
    firstFailure = false;
    if (it == cache_.end()) {
      Entry e;
      e.data = std::make_shared<AudioClipData>();
      e.data->name = file;
      SF_INFO info{};
      SNDFILE* f = nullptr;
      if (!engine_.files().ContentFile(file, e.data->path, e.error)) {
        e.error = "sound " + e.error;
      } else if (!Files::CheckReadable(e.data->path, file_kinds::kSound, e.error)) {
        // not a regular file, or too large: said in the error
      } else if (!(f = sf_open(e.data->path.c_str(), SFM_READ, &info))) {
        // With a null handle, sf_strerror describes the last failed sf_open.
        e.error = "cannot read sound " + e.data->path + ": " + sf_strerror(nullptr);
      } else {
        sf_close(f);
        // These checks also protect the divisions below: by the channel count in the size limit
        // and by the sample rate in the length. Dividing the limit, rather than multiplying frames
        // by channels, keeps a huge claimed frame count from overflowing. For stereo the limit is
        // 67108864 / 2 = 33554432 frames.
        if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) {
          e.error = "sound " + e.data->path + " is damaged";
        } else if (info.frames > kMaxSoundSamples / info.channels) {
          e.error = "sound " + e.data->path + " is longer than a sound may be (damaged?)";
        } else {
          e.data->ok = true;
          e.data->channels = info.channels;
          e.data->sampleRate = info.samplerate;
          e.data->length = static_cast<float>(static_cast<double>(info.frames) / info.samplerate);
        }
      }
      firstFailure = !e.error.empty();
      it = cache_.emplace(file, std::move(e)).first;
    }
    error = it->second.error;
    return AudioClip(it->second.data);
  }

  float volume = 1.0f;

  // The default output, or with `loopbackRate` > 0 a loopback device that
  // renders on request (tests listen to real output through it).
  bool Open(int loopbackRate = 0) {
    if (device_) return loopbackRate == 0 || render_;
    headphones_ = engine_.prefs().GetInt(kHeadphonesKey, 1) != 0;
    if (loopbackRate > 0) {
      auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
      render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
      device_ = open && render_ ? open(nullptr) : nullptr;
      loopbackRate_ = loopbackRate;
    } else {
      device_ = alcOpenDevice(nullptr);
    }
    if (!device_) {
      render_ = nullptr;
      engine_.log().Info("audio: no output device; sounds play silently");
      return false;
    }
    ALCint attrs[16];
    Attributes(attrs);
    context_ = alcCreateContext(device_, attrs);
    if (!context_ || !alcMakeContextCurrent(context_)) {
      engine_.log().Info("audio: cannot start the output device; sounds play silently");
      if (context_) alcDestroyContext(context_);
      alcCloseDevice(device_);
      device_ = nullptr;
      context_ = nullptr;
      render_ = nullptr;
      return false;
    }
    perSourceModel_ = alIsExtensionPresent("AL_EXT_source_distance_model");
    if (perSourceModel_) alEnable(AL_SOURCE_DISTANCE_MODEL);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // The resamplers are listed from the cheapest to the best.
    resampler_ = -1;
    if (alIsExtensionPresent("AL_SOFT_source_resampler")) {
      ALint n = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
      if (n > 0) resampler_ = n - 1;
    }
    efxOk_ = alcIsExtensionPresent(device_, "ALC_EXT_EFX") && efx_.Load();
    if (efxOk_) StartEfx();
    ApplyGain();
    return true;
  }
  // The context's attributes: HRTF by the preference, one auxiliary send (the
  // room), the loopback's format. The HRTF data sets are made for 44.1 and 48 kHz:
  // a loopback below that is not asked for one. The device's own output limiter
  // keeps its default (on for integer output); ours holds the mix under it.
  void Attributes(ALCint* a) const {
    int i = 0;
    a[i++] = ALC_HRTF_SOFT;
    a[i++] = headphones_ && (loopbackRate_ == 0 || loopbackRate_ >= 44100) ? ALC_TRUE : ALC_FALSE;
    a[i++] = ALC_MAX_AUXILIARY_SENDS;
    a[i++] = 1;
    if (loopbackRate_ > 0) {
      a[i++] = ALC_FORMAT_CHANNELS_SOFT;
      a[i++] = ALC_STEREO_SOFT;
      a[i++] = ALC_FORMAT_TYPE_SOFT;
      a[i++] = ALC_FLOAT_SOFT;
      a[i++] = ALC_FREQUENCY;
      a[i++] = loopbackRate_;
    }
    a[i] = 0;
  }
  void StartEfx() {
    alGetError();
    efx_.GenEffects(1, &effect_);
    efx_.Effecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    eaxReverb_ = alGetError() == AL_NO_ERROR;
    if (!eaxReverb_) efx_.Effecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    efx_.GenSlots(1, &slot_);
    efx_.GenFilters(1, &filter_);
    efx_.Filteri(filter_, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    if (alGetError() != AL_NO_ERROR) {
      engine_.log().Info("audio: no room reverb on this device");
      efxOk_ = false;
      return;
    }
    SetReverb(PresetOf(ReverbPreset::None));
  }
  bool SetHeadphones(bool on) {
    headphones_ = on;
    if (!device_) return true;
    auto reset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(device_, "alcResetDeviceSOFT"));
    if (!reset) return false;
    ALCint attrs[16];
    Attributes(attrs);
    return reset(device_, attrs) == ALC_TRUE;
  }
  bool headphones() const { return headphones_; }
  bool HrtfActive() const {
    if (!device_ || !alcIsExtensionPresent(device_, "ALC_SOFT_HRTF")) return false;
    ALCint status = 0;
    alcGetIntegerv(device_, ALC_HRTF_SOFT, 1, &status);
    return status == ALC_TRUE;
  }
  // The room's reverb on the one effect slot every positional voice sends to.
  void SetReverb(const EFXEAXREVERBPROPERTIES& r) {
    if (!efxOk_) return;
    if (eaxReverb_) {
      efx_.Effectf(effect_, AL_EAXREVERB_DENSITY, r.flDensity);
      efx_.Effectf(effect_, AL_EAXREVERB_DIFFUSION, r.flDiffusion);
      efx_.Effectf(effect_, AL_EAXREVERB_GAIN, r.flGain);
      efx_.Effectf(effect_, AL_EAXREVERB_GAINHF, r.flGainHF);
      efx_.Effectf(effect_, AL_EAXREVERB_GAINLF, r.flGainLF);
      efx_.Effectf(effect_, AL_EAXREVERB_DECAY_TIME, r.flDecayTime);
      efx_.Effectf(effect_, AL_EAXREVERB_DECAY_HFRATIO, r.flDecayHFRatio);
      efx_.Effectf(effect_, AL_EAXREVERB_DECAY_LFRATIO, r.flDecayLFRatio);
      efx_.Effectf(effect_, AL_EAXREVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
      efx_.Effectf(effect_, AL_EAXREVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
      efx_.Effectf(effect_, AL_EAXREVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
      efx_.Effectf(effect_, AL_EAXREVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
      efx_.Effectf(effect_, AL_EAXREVERB_ECHO_TIME, r.flEchoTime);
      efx_.Effectf(effect_, AL_EAXREVERB_ECHO_DEPTH, r.flEchoDepth);
      efx_.Effectf(effect_, AL_EAXREVERB_MODULATION_TIME, r.flModulationTime);
      efx_.Effectf(effect_, AL_EAXREVERB_MODULATION_DEPTH, r.flModulationDepth);
      efx_.Effectf(effect_, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
      efx_.Effectf(effect_, AL_EAXREVERB_HFREFERENCE, r.flHFReference);
      efx_.Effectf(effect_, AL_EAXREVERB_LFREFERENCE, r.flLFReference);
      efx_.Effectf(effect_, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
      efx_.Effecti(effect_, AL_EAXREVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
    } else {
      efx_.Effectf(effect_, AL_REVERB_DENSITY, r.flDensity);
      efx_.Effectf(effect_, AL_REVERB_DIFFUSION, r.flDiffusion);
      efx_.Effectf(effect_, AL_REVERB_GAIN, r.flGain);
      efx_.Effectf(effect_, AL_REVERB_GAINHF, r.flGainHF);
      efx_.Effectf(effect_, AL_REVERB_DECAY_TIME, r.flDecayTime);
      efx_.Effectf(effect_, AL_REVERB_DECAY_HFRATIO, r.flDecayHFRatio);
      efx_.Effectf(effect_, AL_REVERB_REFLECTIONS_GAIN, r.flReflectionsGain);
      efx_.Effectf(effect_, AL_REVERB_REFLECTIONS_DELAY, r.flReflectionsDelay);
      efx_.Effectf(effect_, AL_REVERB_LATE_REVERB_GAIN, r.flLateReverbGain);
      efx_.Effectf(effect_, AL_REVERB_LATE_REVERB_DELAY, r.flLateReverbDelay);
      efx_.Effectf(effect_, AL_REVERB_AIR_ABSORPTION_GAINHF, r.flAirAbsorptionGainHF);
      efx_.Effectf(effect_, AL_REVERB_ROOM_ROLLOFF_FACTOR, r.flRoomRolloffFactor);
      efx_.Effecti(effect_, AL_REVERB_DECAY_HFLIMIT, r.iDecayHFLimit);
    }
    efx_.Sloti(slot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect_));
    efx_.Slotf(slot_, AL_EFFECTSLOT_GAIN, r.flGain > 0 ? 1.0f : 0.0f);
  }
  // The direct path's filter of a voice: 0 clear, 1 behind a wall. The filter's
  // settings are copied into the voice, so one filter object serves them all.
  void Muffle(ALuint v, float occlusion) {
    if (!efxOk_ || !v) return;
    if (occlusion <= 0.001f) {
      alSourcei(v, AL_DIRECT_FILTER, AL_FILTER_NULL);
      return;
    }
    efx_.Filterf(filter_, AL_LOWPASS_GAIN, 1.0f + (kOccludedGain - 1.0f) * occlusion);
    efx_.Filterf(filter_, AL_LOWPASS_GAINHF, 1.0f + (kOccludedGainHF - 1.0f) * occlusion);
    alSourcei(v, AL_DIRECT_FILTER, static_cast<ALint>(filter_));
  }
  bool efx() const { return efxOk_; }
  void SetLimiter(float g) {
    if (g == limiter_) return;
    limiter_ = g;
    ApplyGain();
  }
  float limiter() const { return limiter_; }
  bool open() const { return device_ != nullptr; }
  bool Render(float* out, int frames) {
    if (!render_ || frames <= 0) return false;
    render_(device_, out, frames);
    return true;
  }

  // A voice (AL source), 0 without a device.
  ALuint Voice() {
    if (!device_) return 0;
    ALuint v = 0;
    alGenSources(1, &v);
    if (alGetError() != AL_NO_ERROR) return 0;
    // Listed so the destructor can delete voices that were never released.
    voices_.push_back(v);
    return v;
  }
  // Accepts 0, so callers can pass on what Voice gave them without checking for a device.
  void Release(ALuint v) {
    if (!v || !device_) return;
    alSourceStop(v);
    alDeleteSources(1, &v);
    voices_.erase(std::remove(voices_.begin(), voices_.end(), v), voices_.end());
  }

  // Starts `clip` on voice `v` with the source's settings.
  void Start(ALuint v, const AudioClip& clip, const AudioSource& src, float gain, bool loop) {
    if (!v || !clip.valid() || !Upload(*clip.data())) return;
    alSourceStop(v);
    alSourcei(v, AL_BUFFER, static_cast<ALint>(clip.data()->buffer));
    alSourcef(v, AL_GAIN, gain);
    alSourcef(v, AL_PITCH, src.pitch > 0 ? src.pitch : 1.0f);
    alSourcei(v, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    if (resampler_ >= 0) alSourcei(v, AL_SOURCE_RESAMPLER_SOFT, resampler_);
    Place(v, src, clip.data()->channels == 1);
    if (efxOk_) {
      // Only sounds in the world ring in its rooms; music, beds and the interface stay dry.
      bool inRoom = src.positional() && clip.data()->channels == 1;
      alSource3i(v, AL_AUXILIARY_SEND_FILTER, inRoom ? static_cast<ALint>(slot_) : AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
      Muffle(v, inRoom ? src.occlusion() : 0.0f);
    }
    alSourcePlay(v);
  }
  // Only mono sounds take a position; stereo ones play flat.
  void Place(ALuint v, const AudioSource& src, bool mono) {
    bool positional = mono && src.spatialBlend >= 0.5f;
    alSourcei(v, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
    Vec3 p = positional ? src.transform().position() : Vec3::Zero();
    alSource3f(v, AL_POSITION, p.x, p.y, -p.z);  // OpenAL looks down -Z
    alSourcef(v, AL_REFERENCE_DISTANCE, std::max(src.minDistance, 0.01f));
    alSourcef(v, AL_MAX_DISTANCE, std::max(src.maxDistance, src.minDistance));
    alSourcef(v, AL_ROLLOFF_FACTOR, 1.0f);
    // The room's share fades with distance as the direct sound does: a sound beyond its
    // maximum distance is not heard in the reverb either.
    alSourcef(v, AL_ROOM_ROLLOFF_FACTOR, 1.0f);
    if (perSourceModel_)
      alSourcei(v, AL_DISTANCE_MODEL,
                src.rolloff == RollOff::Linear ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
  }
  void PlaceListener(const Transform& t) {
    if (!device_) return;
    Vec3 p = t.position(), f = t.forward(), u = t.up();
    alListener3f(AL_POSITION, p.x, p.y, -p.z);
    float orient[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListenerfv(AL_ORIENTATION, orient);
  }
  void SetVolume(float v) {
    volume = v;
    ApplyGain();
  }
  void ApplyGain() {
    if (device_) alListenerf(AL_GAIN, volume * kHeadroom * limiter_);
  }

 private:
  bool Upload(const AudioClipData& d) {
    if (d.buffer) return true;
    SF_INFO info{};
    SNDFILE* f = sf_open(d.path.c_str(), SFM_READ, &info);
    if (!f) return false;
    // The file may have changed since it was measured at load.
    if (info.channels <= 0 || info.frames < 0 || info.frames > kMaxSoundSamples / info.channels) {
      sf_close(f);
      return false;
    }
    std::vector<short> pcm(static_cast<size_t>(info.frames) * info.channels);
    sf_count_t got = sf_readf_short(f, pcm.data(), info.frames);
    sf_close(f);
    int peak = 0;
    for (sf_count_t i = 0; i < got * info.channels; ++i) peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
    d.peak = static_cast<float>(peak) / 32767.0f;
    if (info.channels > 2) {
      engine_.log().Info("audio: " + d.path + " has more than two channels; not played");
      return false;
    }
    alGenBuffers(1, &d.buffer);
    alBufferData(d.buffer, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(got * info.channels * sizeof(short)), info.samplerate);
    return alGetError() == AL_NO_ERROR;
  }

  struct Entry {
    std::shared_ptr<AudioClipData> data;
    // Empty when the file loaded.
    std::string error;
  };
  Engine& engine_;
  std::unordered_map<std::string, Entry> cache_;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  bool perSourceModel_ = false;
  LPALCRENDERSAMPLESSOFT render_ = nullptr;
  int loopbackRate_ = 0;
  std::vector<ALuint> voices_;
  bool headphones_ = true;
  ALint resampler_ = -1;
  Efx efx_;
  bool efxOk_ = false, eaxReverb_ = false;
  ALuint effect_ = 0, slot_ = 0, filter_ = 0;
  float limiter_ = 1.0f;
};

}  // namespace

// Advances the sources and moves the listener, once a frame; with a device
// open also the room, the walls between the listener and each sound, and the
// limiter. Nothing here allocates once the lists have grown.
class AudioSystem : public SceneSystem {
 public:
  explicit AudioSystem(Scene& s) : SceneSystem(s) {
    sources_.reserve(64);
    zones_.reserve(16);
  }
  void Add(AudioSource* s) { sources_.push_back(s); }
  void Add(AudioListener* l) { listeners_.push_back(l); }
  void Add(ReverbZone* z) { zones_.push_back(z); }
  void Remove(AudioSource* s) { sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end()); }
  void Remove(AudioListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
  }
  void Remove(ReverbZone* z) { zones_.erase(std::remove(zones_.begin(), zones_.end(), z), zones_.end()); }
  int order() const override { return 100; }

  void Step(FramePhase phase, float) override {
    if (phase != FramePhase::EndOfFrame) return;
    float dt = scene().engine().time().unscaledDeltaTime();
    for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->Advance(dt);
    AudioService& audio = scene().engine().service<AudioService>();
    if (!audio.open()) return;
    FollowHeadphones(audio, dt);
    const Transform* t = Listener();
    if (t) audio.PlaceListener(*t);
    Vec3 ear = t ? t->position() : Vec3::Zero();
    Room(audio, ear, dt);
    if (t) Walls(audio, ear, dt);
    Limit(audio, ear, dt);
  }

  // The first enabled listener in the order they were added wins. With neither a listener nor a
  // tagged object this is null, and the output listener stays where it was.
  const Transform* Listener() const {
    for (AudioListener* l : listeners_)
      if (l->isActiveAndEnabled()) return &l->transform();
    GameObject* cam = scene().FindWithTag("Viewpoint");
    return cam ? &cam->transform() : nullptr;
  }

  const ReverbZone* ZoneAt(Vec3 p) const {
    const ReverbZone* best = nullptr;
    for (const ReverbZone* z : zones_)
      if (z->isActiveAndEnabled() && z->Contains(p) && (!best || z->Volume() < best->Volume())) best = z;
    return best;
  }
  ReverbMix mix() const { return mix_; }

  // A sound starting now is heard through the wall at once, not from the next test.
  void TestNow(AudioSource& s) {
    const Transform* t = Listener();
    if (!t || !s.positional()) return;
    float o = Blocked(PhysicsOf(scene()), t->position(), s) ? 1.0f : 0.0f;
    s.occlusion_ = s.occlusionTarget_ = s.occlusionApplied_ = o;
  }

 private:
  // The preference may change in a menu: the device follows it.
  void FollowHeadphones(AudioService& audio, float dt) {
    sincePoll_ += dt;
    if (sincePoll_ < kHeadphonesPoll) return;
    sincePoll_ = 0;
    bool want = scene().engine().prefs().GetInt(kHeadphonesKey, 1) != 0;
    if (want != audio.headphones()) audio.SetHeadphones(want);
  }

  // The zone the listener stands in, blended in from the one left.
  void Room(AudioService& audio, Vec3 ear, float dt) {
    const ReverbZone* z = ZoneAt(ear);
    ReverbPreset want = z ? z->preset : ReverbPreset::None;
    if (want != mix_.to) {
      // Leaving mid-blend starts the next blend from what is heard now.
      current_ = Blend(PresetOf(mix_.from), PresetOf(mix_.to), mix_.weight);
      mix_.from = mix_.to;
      mix_.to = want;
      mix_.weight = 0;
      blendSeconds_ = z ? std::max(z->blendSeconds, 0.0f) : 1.0f;
      start_ = current_;
    }
    if (mix_.weight >= 1.0f && applied_) return;
    mix_.weight = blendSeconds_ > 0 ? std::min(1.0f, mix_.weight + dt / blendSeconds_) : 1.0f;
    audio.SetReverb(Blend(start_, PresetOf(mix_.to), mix_.weight));
    applied_ = true;
    if (mix_.weight >= 1.0f) mix_.from = mix_.to;
  }

  // A few ray tests a frame, round the audible positional sources, and every
  // source's muffling eased toward what its last test found.
  void Walls(AudioService& audio, Vec3 ear, float dt) {
    const size_t n = sources_.size();
    if (n == 0) return;
    budget_ += static_cast<float>(n) * kOcclusionHz * dt;
    int tests = std::min(static_cast<int>(budget_), static_cast<int>(n));
    budget_ -= static_cast<float>(tests);
    Physics& physics = PhysicsOf(scene());
    for (int i = 0; i < tests; ++i) {
      next_ = (next_ + 1) % n;
      AudioSource* s = sources_[next_];
      if (!s->isActiveAndEnabled() || !s->positional() || !s->isPlaying()) continue;
      s->occlusionTarget_ = Blocked(physics, ear, *s) ? 1.0f : 0.0f;
    }
    const float step = dt / kOcclusionEase;
    for (AudioSource* s : sources_) {
      float& o = s->occlusion_;
      o = o < s->occlusionTarget_ ? std::min(s->occlusionTarget_, o + step) : std::max(s->occlusionTarget_, o - step);
      if (std::fabs(o - s->occlusionApplied_) < 0.02f && !(o == s->occlusionTarget_ && o != s->occlusionApplied_)) continue;
      s->occlusionApplied_ = o;
      if (!audio.efx() || !s->positional()) continue;
      if (s->voice_ && s->clip.data() && s->clip.data()->channels == 1) audio.Muffle(s->voice_, o);
      for (auto& shot : s->shots_)
        if (shot.clip.data() && shot.clip.data()->channels == 1) audio.Muffle(shot.voice, o);
    }
  }

  // Level geometry between the ear and the sound: trigger volumes, characters
  // and the sound's own object (or what carries it) do not count.
  static bool Blocked(Physics& physics, Vec3 ear, const AudioSource& s) {
    Vec3 at = s.transform().position();
    Vec3 d = at - ear;
    float left = d.Length();
    if (left < 0.3f || left > s.maxDistance) return false;
    Vec3 dir = d * (1.0f / left);
    Vec3 from = ear;
    for (int hits = 0; hits < 6; ++hits) {
      RaycastHit hit;
      if (!physics.Raycast(from, dir, left, hit)) return false;
      if (hit.distance >= left - 0.25f) return false;  // the wall or floor the sound stands by
      bool passes = !hit.collider || hit.collider->isTrigger || Carries(hit.object, s.gameObject());
      if (!passes) return true;
      float skip = hit.distance + 0.02f;
      from = from + dir * skip;
      left -= skip;
    }
    return false;
  }
  static bool Carries(const GameObject* o, const GameObject& sound) {
    for (const GameObject* g = &sound; g; g = g->parent())
      if (g == o) return true;
    return false;
  }

  // The sounding peaks at the ear, held under the limit: the gain drops at
  // once and comes back slowly. Peaks of different sounds seldom meet, so
  // they add as powers (with a margin), never below the loudest alone.
  void Limit(AudioService& audio, Vec3 ear, float dt) {
    float loudest = 0, power = 0;
    auto add = [&](float p) {
      loudest = std::max(loudest, p);
      power += p * p;
    };
    for (const AudioSource* s : sources_) {
      if (!s->isActiveAndEnabled()) continue;
      float att = s->Attenuation(ear) * (s->positional() ? kSpatialPeak : 1.0f);
      if (s->playing_ && s->clip.data()) add(s->clip.data()->peak * Clamp01(s->volume) * att);
      for (const auto& shot : s->shots_)
        if (shot.clip.data()) add(shot.clip.data()->peak * shot.gain * att);
    }
    float peak = std::max(loudest, kPeakMargin * std::sqrt(power)) * audio.volume * kHeadroom;
    float want = peak > kLimit ? kLimit / peak : 1.0f;
    float g = audio.limiter();
    audio.SetLimiter(want < g ? want : std::min(want, g + kLimiterRelease * dt));
  }

  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  std::vector<ReverbZone*> zones_;
  ReverbMix mix_;
  EFXEAXREVERBPROPERTIES current_ = PresetOf(ReverbPreset::None), start_ = PresetOf(ReverbPreset::None);
  float blendSeconds_ = 1.0f;
  bool applied_ = false;
  float budget_ = 0;
  size_t next_ = 0;
  float sincePoll_ = 0;
};

void AddReverbZone(Scene& scene, ReverbZone* zone) {
  if (auto* sys = scene.GetSystem<AudioSystem>()) sys->Add(zone);
}
void RemoveReverbZone(Scene& scene, ReverbZone* zone) {
  if (auto* sys = scene.GetSystem<AudioSystem>()) sys->Remove(zone);
}
const ReverbZone* ReverbZoneAt(Scene& scene, Vec3 world) {
  auto* sys = scene.GetSystem<AudioSystem>();
  return sys ? sys->ZoneAt(world) : nullptr;
}
ReverbMix CurrentReverb(Scene& scene) {
  auto* sys = scene.GetSystem<AudioSystem>();
  return sys ? sys->mix() : ReverbMix{};
}

namespace {

AudioService& Audio(Engine& e) { return e.service<AudioService>(); }

// The double that prints as the float does (0.8f traces as 0.8).
double Shortest(float f) {
  char buf[32];
  // Gives the shortest digits that read back as the same float; widening 0.8f directly would give
  // about 0.800000012. One byte is held back for the terminator.
  auto res = std::to_chars(buf, buf + sizeof buf - 1, f);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}

}  // namespace

AudioClip LoadAudioClip(Engine& engine, const std::string& file, std::string& error) {
  bool first = false;
  return Audio(engine).Load(file, error, first);
}

AudioClip LoadAudioClip(Engine& engine, const std::string& file) {
  std::string error;
  bool first = false;
  AudioClip c = Audio(engine).Load(file, error, first);
  // Only the first failure is logged, so many sources naming the same bad file give one line.
  if (first) engine.log().ConfigError(file, "", "", error);
  return c;
}

bool OpenAudioDevice(Engine& engine) { return Audio(engine).Open(); }

// A rate of 0 would make Open choose the default output, so it is refused here.
bool OpenAudioLoopback(Engine& engine, int sampleRate) { return sampleRate > 0 && Audio(engine).Open(sampleRate); }

bool RenderAudio(Engine& engine, float* stereo, int frames) { return Audio(engine).Render(stereo, frames); }

float ListenerVolume(Engine& engine) { return Audio(engine).volume; }

bool HeadphonesOn(Engine& engine) { return engine.prefs().GetInt(kHeadphonesKey, 1) != 0; }

void SetHeadphones(Engine& engine, bool on) {
  engine.prefs().SetInt(kHeadphonesKey, on ? 1 : 0);
  Audio(engine).SetHeadphones(on);
}

bool HrtfActive(Engine& engine) { return Audio(engine).HrtfActive(); }

float MixLimiterGain(Engine& engine) { return Audio(engine).limiter(); }

void SetListenerVolume(Engine& engine, float volume) {
  // NaN and infinity give full volume; finite values are clamped, so 1.5 becomes 1.
  Audio(engine).SetVolume(std::isfinite(volume) ? Clamp01(volume) : 1.0f);
}

// ---- AudioSource -------------------------------------------------------------

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("spatialBlend", &AudioSource::spatialBlend)
      .field("minDistance", &AudioSource::minDistance)
      .field("maxDistance", &AudioSource::maxDistance)
      .field("rolloff", &AudioSource::rolloff);
  t.op("Play", &AudioSource::Play).op("Stop", &AudioSource::Stop);
}

void AudioSource::Awake() {
  if (auto* sys = scene().GetSystem<AudioSystem>()) sys->Add(this);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

// A source switched off falls silent, as its sound would stop with it.
void AudioSource::OnDisable() { Stop(); }

// Stop runs while the voice still exists, and the system must drop its pointer before this object
// goes away.
void AudioSource::OnDestroy() {
  Stop();
  if (auto* sys = scene().GetSystem<AudioSystem>()) sys->Remove(this);
  Audio(engine()).Release(voice_);
  voice_ = 0;
}

namespace {
// Ids count up from 1 and are not reused, so a stale id removes nothing.
class SoundObservers : public EngineService {
 public:
  explicit SoundObservers(Engine&) {}
  int Add(SoundObserver o) {
    list_.push_back({++last_, std::move(o)});
    return last_;
  }
  void Remove(int id) {
    list_.erase(std::remove_if(list_.begin(), list_.end(), [id](const auto& e) { return e.first == id; }), list_.end());
  }
  void Tell(const AudioSource& s, const AudioClip& c) {
    // Each observer is copied before it runs: it may add or remove observers
    // (itself included). Those added during the call wait for the next sound.
    const size_t n = list_.size();
    // The size is read again each turn because an observer may have shortened the list below n.
    for (size_t i = 0; i < n && i < list_.size(); ++i) {
      SoundObserver o = list_[i].second;
      o(s, c);
    }
  }

 private:
  std::vector<std::pair<int, SoundObserver>> list_;
  int last_ = 0;
};
}  // namespace

int AddSoundObserver(Engine& engine, SoundObserver observer) {
  return engine.service<SoundObservers>().Add(std::move(observer));
}
void RemoveSoundObserver(Engine& engine, int id) { engine.service<SoundObservers>().Remove(id); }

// Takes the volume before clamping, so the trace shows what was asked for rather than what is
// heard.
void AudioSource::Trace(const AudioClip& c, float v, const char* mode) {
  engine()
      .trace()
      .Begin("sound")
      .Str("object", gameObject().traceName())
      .Str("clip", c.name())
      .Num("volume", Shortest(v))
      .Str("mode", mode)
      .End();
  engine().service<SoundObservers>().Tell(*this, c);
}

void AudioSource::Begin(const char* mode) {
  // No clip, or a source switched off (it would stop at once): nothing plays.
  if (clip.name().empty() || !isActiveAndEnabled()) return;
  Trace(clip, volume, mode);
  playing_ = clip.valid();
  elapsed_ = 0;
  if (!playing_) return;
  AudioService& audio = Audio(engine());
  if (!audio.open()) return;
  if (auto* sys = scene().GetSystem<AudioSystem>()) sys->TestNow(*this);
  if (!voice_) voice_ = audio.Voice();
  audio.Start(voice_, clip, *this, Clamp01(volume), loop);
}

void AudioSource::Play() { Begin("play"); }
void AudioSource::PlayAt() { Begin("at"); }

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
  if (c.name().empty() || !isActiveAndEnabled()) return;
  float v = volume * volumeScale;
  Trace(c, v, "oneshot");
  if (!c.valid() || c.length() <= 0) return;
  AudioService& audio = Audio(engine());
  if (audio.open())
    if (auto* sys = scene().GetSystem<AudioSystem>()) sys->TestNow(*this);
  Shot s{c, 0.0, audio.Voice(), Clamp01(v)};
  audio.Start(s.voice, c, *this, Clamp01(v), false);
  shots_.push_back(std::move(s));
}

void AudioSource::StopOneShots() {
  AudioService& audio = Audio(engine());
  for (auto& s : shots_) audio.Release(s.voice);
  shots_.clear();
}

void AudioSource::Stop() {
  playing_ = false;
  elapsed_ = 0;
  // The voice is only stopped, not released, so the next Play can reuse it.
  if (voice_ && Audio(engine()).open()) alSourceStop(voice_);
  StopOneShots();
}

bool AudioSource::isPlaying() const { return playing_ || !shots_.empty(); }

// Time runs at the pitch, so a 2 s clip at pitch 2 ends after 1 s. A looping clip does not end
// here; it plays until Stop.
void AudioSource::Advance(float dt) {
  const double rate = pitch > 0 ? pitch : 1.0;
  if (playing_) {
    elapsed_ += dt * rate;
    if (!loop && elapsed_ >= clip.length()) playing_ = false;
  }
  if (shots_.empty()) return;
  AudioService& audio = Audio(engine());
  for (auto& s : shots_) s.elapsed += dt * rate;
  for (size_t i = 0; i < shots_.size();) {
    if (shots_[i].elapsed >= shots_[i].clip.length()) {
      audio.Release(shots_[i].voice);
      // The next shot moves into this slot, so the index stays put.
      shots_.erase(shots_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  if (audio.open() && voice_ && playing_ && spatialBlend >= 0.5f && clip.data() && clip.data()->channels == 1) {
    Vec3 p = transform().position();
    alSource3f(voice_, AL_POSITION, p.x, p.y, -p.z);
  }
}

bool AudioSource::positional() const { return spatialBlend >= 0.5f; }

// The roll-off alone, as the output applies it (a partly positional source
// mixes the flat and the attenuated gain).
float AudioSource::Attenuation(Vec3 listener) const {
  if (spatialBlend <= 0) return 1.0f;
  float lo = std::max(minDistance, 0.01f);
  float hi = std::max(maxDistance, lo);
  float d = Clamp(Vec3::Distance(transform().position(), listener), lo, hi);
  float att = rolloff == RollOff::Linear ? (hi > lo ? 1.0f - (d - lo) / (hi - lo) : 1.0f) : lo / d;
  float blend = Clamp01(spatialBlend);
  return (1.0f - blend) + blend * att;
}

float AudioSource::GainAt(Vec3 listener) const { return Clamp01(volume) * Attenuation(listener); }

AudioSource* PlayClipAtPoint(Scene& scene, const AudioClip& clip, Vec3 position, float volume) {
  GameObject* obj = scene.CreateObject("TempAudio");
  obj->transform().SetPosition(position);
  auto* src = obj->AddComponent<AudioSource>();
  src->clip = clip;
  src->volume = volume;
  src->spatialBlend = 1.0f;
  // The clip, volume and blend must be set first, since the start reads them.
  src->PlayAt();
  // The delay is the clip's length at the default pitch of 1. The returned source goes with the
  // object, so callers must not keep the pointer longer.
  scene.Destroy(obj, clip.length());
  return src;
}

// ---- AudioListener -----------------------------------------------------------

void AudioListener::Reflect(TypeBuilder<AudioListener>&) {}

void AudioListener::Awake() {
  if (auto* sys = scene().GetSystem<AudioSystem>()) sys->Add(this);
}

void AudioListener::OnDestroy() {
  if (auto* sys = scene().GetSystem<AudioSystem>()) sys->Remove(this);
}

ENG_REGISTER_COMPONENT(AudioSource);
ENG_REGISTER_COMPONENT(AudioListener);

// Registers the factory during static initialisation; the sources and listeners above find the
// resulting system through GetSystem.
static const bool kAudioSystem =
    RegisterSceneSystem([](Scene& s) -> std::unique_ptr<SceneSystem> { return std::make_unique<AudioSystem>(s); });

}  // namespace eng
