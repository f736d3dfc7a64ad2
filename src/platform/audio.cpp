/*
 * Measures sound files with libsndfile, plays them through OpenAL and times every sound itself, so
 * play state and the trace work the same without a device. A source's play call writes the trace
 * line and tells the observers first; only then does it take a voice from the per-engine service
 * and start it. Loading reads just a file's header, and the samples are decoded and uploaded when
 * a voice first starts the clip. At the end of each frame the scene system advances its registered
 * sources, then places the listener. The system holds raw pointers, so sources and listeners add
 * themselves in Awake and must remove themselves in OnDestroy.
 */
#include "platform/audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "platform/engine.h"
#include "platform/scene.h"

namespace eng {

// Shared by the cache and every AudioClip made from it. A failed load leaves ok false but keeps
// the name, so the clip can still be traced.
struct AudioClipData {
  std::string name;  // the content file name
  std::string path;  // where it was read from
  bool ok = false;
  float length = 0;
  int channels = 0;
  int sampleRate = 0;
  // Mutable because Upload fills it through the const data that clips hold; 0 means not uploaded
  // yet.
  mutable ALuint buffer = 0;  // uploaded on first play with a device open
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

// Decoded clips of one engine and the output device, when there is one.
class AudioService : public EngineService {
 public:
  explicit AudioService(Engine& engine) : engine_(engine) {}
  ~AudioService() override {
    // Voices and buffers are made only with a device open, so without one there is nothing to
    // delete. Sources go before buffers because OpenAL refuses to delete a buffer still attached
    // to a source, and the context is made non-current before it is destroyed.
    if (!device_) return;
    for (ALuint v : voices_) alDeleteSources(1, &v);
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
    // A device stays open once opened. A later request for the default output accepts either kind,
    // while a loopback request succeeds only if the open device is a loopback, which render_
    // shows.
    if (device_) return loopbackRate == 0 || render_;
    const ALCint* attrs = nullptr;
    ALCint loopAttrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                          ALC_FREQUENCY, loopbackRate, 0};
    if (loopbackRate > 0) {
      // The loopback calls belong to an extension, so they are looked up at run time; both must be
      // found or the open fails.
      auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
      render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
      device_ = open && render_ ? open(nullptr) : nullptr;
      attrs = loopAttrs;
    } else {
      device_ = alcOpenDevice(nullptr);
    }
    if (!device_) {
      // render_ may have been found although the device did not open. It must be null again, since
      // Render and the check at the top take it as proof of a loopback device.
      render_ = nullptr;
      engine_.log().Info("audio: no output device; sounds play silently");
      return false;
    }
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
    // The context-wide model serves when sources cannot choose their own; linear roll-off then
    // sounds as inverse distance.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Applies a volume that was set before the device opened.
    alListenerf(AL_GAIN, volume);
    return true;
  }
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
    // Upload comes last because it may decode the whole file; it runs only when there is a voice
    // and a valid clip to play.
    if (!v || !clip.valid() || !Upload(*clip.data())) return;
    // OpenAL does not let the buffer of a playing source be changed, so a replay has to stop the
    // voice first.
    alSourceStop(v);
    alSourcei(v, AL_BUFFER, static_cast<ALint>(clip.data()->buffer));
    alSourcef(v, AL_GAIN, gain);
    // A pitch of zero or less plays at normal speed, and Advance times it by the same rule.
    alSourcef(v, AL_PITCH, src.pitch > 0 ? src.pitch : 1.0f);
    alSourcei(v, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    Place(v, src, clip.data()->channels == 1);
    alSourcePlay(v);
  }
  // Only mono sounds take a position; stereo ones play flat.
  void Place(ALuint v, const AudioSource& src, bool mono) {
    bool positional = mono && src.spatialBlend >= 0.5f;
    // A flat sound sits at the origin relative to the listener, so its distance is zero and
    // roll-off leaves its gain alone.
    alSourcei(v, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
    Vec3 p = positional ? src.transform().position() : Vec3::Zero();
    alSource3f(v, AL_POSITION, p.x, p.y, -p.z);  // OpenAL looks down -Z
    alSourcef(v, AL_REFERENCE_DISTANCE, std::max(src.minDistance, 0.01f));
    alSourcef(v, AL_MAX_DISTANCE, std::max(src.maxDistance, src.minDistance));
    alSourcef(v, AL_ROLLOFF_FACTOR, 1.0f);
    if (perSourceModel_)
      alSourcei(v, AL_DISTANCE_MODEL,
                src.rolloff == RollOff::Linear ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
  }
  void PlaceListener(const Transform& t) {
    if (!device_) return;
    Vec3 p = t.position(), f = t.forward(), u = t.up();
    alListener3f(AL_POSITION, p.x, p.y, -p.z);
    // Z is negated here just as in source positions, so directions agree. A listener at the origin
    // facing (0, 0, 1) becomes one facing (0, 0, -1), and a source at (0, 0, 5) becomes (0, 0,
    // -5), still straight ahead.
    float orient[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListenerfv(AL_ORIENTATION, orient);
  }
  void SetVolume(float v) {
    // Kept even without a device: ListenerVolume reads it, and Open applies it later.
    volume = v;
    if (device_) alListenerf(AL_GAIN, v);
  }

 private:
  // Decodes the file into an OpenAL buffer, once per clip. The path is opened again because Load
  // kept only the measurements.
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
    // The limit checked above caps this at 67108864 samples, or 134217728 bytes, which also fits
    // the ALsizei passed below.
    std::vector<short> pcm(static_cast<size_t>(info.frames) * info.channels);
    // May return fewer frames than the header claims; only those read go into the buffer.
    sf_count_t got = sf_readf_short(f, pcm.data(), info.frames);
    sf_close(f);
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
  // Non-null only while a loopback device is open.
  LPALCRENDERSAMPLESSOFT render_ = nullptr;
  std::vector<ALuint> voices_;
};

// Advances the sources and moves the listener, once a frame.
class AudioSystem : public SceneSystem {
 public:
  explicit AudioSystem(Scene& s) : SceneSystem(s) { sources_.reserve(64); }
  void Add(AudioSource* s) { sources_.push_back(s); }
  void Add(AudioListener* l) { listeners_.push_back(l); }
  void Remove(AudioSource* s) { sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end()); }
  void Remove(AudioListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
  }
  int order() const override { return 100; }

  void Step(FramePhase phase, float) override {
    if (phase != FramePhase::EndOfFrame) return;
    // Unscaled time, so sounds keep running out while the game is paused.
    float dt = scene().engine().time().unscaledDeltaTime();
    for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->Advance(dt);
    AudioService& audio = scene().engine().service<AudioService>();
    // The sources have already advanced, so sounds end on time without a device too.
    if (!audio.open()) return;
    if (const Transform* t = Listener()) audio.PlaceListener(*t);
  }

  // The first enabled listener in the order they were added wins. With neither a listener nor a
  // tagged object this is null, and the output listener stays where it was.
  const Transform* Listener() const {
    for (AudioListener* l : listeners_)
      if (l->isActiveAndEnabled()) return &l->transform();
    GameObject* cam = scene().FindWithTag("Viewpoint");
    return cam ? &cam->transform() : nullptr;
  }

 private:
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
};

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
  // Observers run inside this call, before the state below changes, so isPlaying() still gives
  // them the earlier state. A named clip that failed to load is traced as well, though it never
  // counts as playing.
  Trace(clip, volume, mode);
  playing_ = clip.valid();
  elapsed_ = 0;
  if (!playing_) return;
  AudioService& audio = Audio(engine());
  if (!audio.open()) return;
  // The voice is made on first use and kept, so playing again restarts the same voice instead of
  // adding another.
  if (!voice_) voice_ = audio.Voice();
  audio.Start(voice_, clip, *this, Clamp01(volume), loop);
}

void AudioSource::Play() { Begin("play"); }
void AudioSource::PlayAt() { Begin("at"); }

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
  if (c.name().empty() || !isActiveAndEnabled()) return;
  // With volume 0.8 and scale 1.5 the trace shows about 1.2, while the voice plays at 1.
  float v = volume * volumeScale;
  Trace(c, v, "oneshot");
  if (!c.valid() || c.length() <= 0) return;
  AudioService& audio = Audio(engine());
  // Each one-shot gets its own voice, so it overlaps the clip and other one-shots. Without a
  // device the voice is 0, but the shot is still timed and counts in isPlaying().
  Shot s{c, 0.0, audio.Voice()};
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

// Computes the gain without asking OpenAL, so it needs no device. With distances 1 to 500,
// logarithmic roll-off at distance 4 gives 1 / 4 = 0.25, and a blend of 0.5 at full volume raises
// that to 0.5 + 0.5 * 0.25 = 0.625. Linear roll-off reaches 0 at maxDistance; logarithmic levels
// off at lo / hi.
float AudioSource::GainAt(Vec3 listener) const {
  if (spatialBlend <= 0) return Clamp01(volume);
  float lo = std::max(minDistance, 0.01f);
  float hi = std::max(maxDistance, lo);
  float d = Clamp(Vec3::Distance(transform().position(), listener), lo, hi);
  // Equal distances would divide by zero in the linear case, so they give no attenuation.
  float att = rolloff == RollOff::Linear ? (hi > lo ? 1.0f - (d - lo) / (hi - lo) : 1.0f) : lo / d;
  // A partly positional source mixes the flat and the attenuated gain.
  float blend = Clamp01(spatialBlend);
  return Clamp01(volume) * ((1.0f - blend) + blend * att);
}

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
