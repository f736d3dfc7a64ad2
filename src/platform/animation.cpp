/*
 * Loads clip lists and animator controllers from designer values and plays them on scene objects
 * frame by frame. AnimationSystem holds raw pointers to the players and animators, which add
 * themselves in Awake and take themselves out in OnDestroy, and evaluates them after the routines,
 * clip players first. An evaluation moves the time on, writes the pose and then fires the events
 * passed since the last one, so event handlers see the new pose. Bindings to the object's children
 * are made lazily: per clip at its first Play, and per animator when its controller's version
 * changes. A generation counter, raised when playback restarts or changes state, cuts off the
 * event window still being fired.
 */
#include "platform/animation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "platform/animation_clip.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace eng {

// ---- designer values ---------------------------------------------------------

template <>
struct FieldTraits<ClipList> {
  static const char* Label() { return "list of clips"; }
  // Keeps every clip that loads and reports the others, so one bad file does
  // not take a player's good clips with it.
  static bool Set(ClipList& f, const Value& v, Resolver& r, std::string& e) {
    // These two early returns leave the old list in place, unlike a bad entry further down.
    if (!v.IsArray()) {
      e = std::string("expected a list of clips or clip file names, got ") + v.TypeName();
      return false;
    }
    if (!r.engine()) {
      e = "clips load only inside a running engine";
      return false;
    }
    ClipLibrary& lib = r.engine()->service<ClipLibrary>();
    ClipList out;
    for (size_t i = 0; i < v.size(); ++i) {
      const Value& c = v.AsArray()[i];
      std::string sub;
      bool ok;
      if (c.IsString()) {
        ok = lib.LoadClips(c.AsString(), out.clips, sub);
      } else {
        auto d = std::make_shared<AnimationClipData>();
        ok = ParseClip(c, *d, sub);
        if (ok) out.clips.push_back(std::move(d));
      }
      // Errors are joined with the entry's index, so bad entries 0 and 2 read "[0]: ...; [2]:
      // ...".
      if (!ok) e += (e.empty() ? "" : "; ") + ("[" + std::to_string(i) + "]: " + sub);
    }
    // The list is replaced even when some entries failed, so a false result here means that errors
    // were collected, not that the field is unchanged.
    f = std::move(out);
    return e.empty();
  }
  // Gives the clips' own names, not the strings or inline objects that Set was given. It reads
  // through each pointer, so the list must hold no null clip.
  static Value Get(const ClipList& f) {
    Value::Array a;
    for (const auto& c : f.clips) a.push_back(Value(c->name));
    return Value(std::move(a));
  }
};

template <>
struct FieldTraits<AnimatorController> {
  static const char* Label() { return "animator"; }
  static bool Set(AnimatorController& f, const Value& v, Resolver& r, std::string& e) {
    if (!r.engine()) {
      e = "animators load only inside a running engine";
      return false;
    }
    ClipLibrary& lib = r.engine()->service<ClipLibrary>();
    // The version goes up before anything is parsed, so a bound Animator drops its old data even
    // when the new value fails: it then finds no controller and plays nothing. A null value takes
    // the same path but counts as success.
    ++f.version;
    f.data.reset();
    if (v.IsNull()) return true;
    if (v.IsString()) return lib.LoadController(v.AsString(), f.data, e);
    auto d = std::make_shared<AnimatorControllerData>();
    if (!ParseController(v, *d, lib, e)) return false;
    f.data = std::move(d);
    return true;
  }
  static Value Get(const AnimatorController& f) {
    return f.data ? Value(f.data->file.empty() ? std::string("(inline)") : f.data->file) : Value();
  }
};

// ---- the animation system ----------------------------------------------------

namespace {

// The double that prints as the float does (0.1f traces as 0.1).
double Shortest(float f) {
  // to_chars writes the fewest digits that read back as the same float and adds no terminator, so
  // one byte is kept for the one strtod needs. A plain cast would turn 0.1f into 0.10000000149.
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf - 1, f);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}

// Fires the events of an unwrapped time window (lo, hi] of a clip that may
// loop: one window per pass it spans (a pass starts with lo < 0).
template <class Stop>
bool FireWindow(const std::vector<BoundClipEvent>& events, double lo, double hi, float len, bool loop, Stop stop) {
  // True means the window ran to its end, false that stop ended it. An empty or backward window,
  // as at speed 0, fires nothing.
  if (events.empty() || hi <= lo) return true;
  if (!loop || len <= 0) return FireClipEvents(events, static_cast<float>(lo), static_cast<float>(std::min<double>(hi, len)), stop);
  // Passes are numbered from 0. With a length of 2, the window (1.5, 4.5] gives passes 0 to 2,
  // fired as (1.5, 2], (-1, 2] and (-1, 0.5].
  long first = lo < 0 ? 0 : static_cast<long>(std::floor(lo / len));
  long last = static_cast<long>(std::floor(hi / len));
  bool skipped = false;
  // Passes 0 to 10 become 7 to 10, four in all. The first one kept is then a whole pass, so
  // skipped makes it start at -1 instead of at lo.
  if (last - first > 3) {  // one huge step fires a few passes, not thousands
    first = last - 3;
    skipped = true;
  }
  for (long p = first; p <= last; ++p) {
    double base = static_cast<double>(p) * len;
    // The window is open at its lower end, so a pass starts at -1 to take in an event at time 0.
    float a = (p == first && !skipped) ? static_cast<float>(lo - base) : -1.0f;
    float b = p == last ? static_cast<float>(hi - base) : len;
    if (!FireClipEvents(events, a, b, stop)) return false;
  }
  return true;
}

// Evaluates clip players and animators after the routines, on scaled time.
class AnimationSystem : public SceneSystem {
 public:
  explicit AnimationSystem(Scene& s) : SceneSystem(s) {
    players_.reserve(256);
    animators_.reserve(32);
  }
  void Add(ClipPlayer* p) { players_.push_back(p); }
  void Add(Animator* a) { animators_.push_back(a); }
  // Must be called before the object goes away, as the lists hold plain pointers that Step
  // follows.
  void Remove(ClipPlayer* p) { Clear(players_, p); }
  void Remove(Animator* a) { Clear(animators_, a); }

  // An animator asleep at the load (its object switched off) keeps room for
  // what it binds when it wakes, so that waking it allocates nothing.
  void OnSceneLoaded() override {
    for (Component* c : scene().components())
      if (auto* a = dynamic_cast<Animator*>(c)) a->Prepare();
  }

  void Step(FramePhase phase, float dt) override {
    if (phase != FramePhase::AfterRoutines) return;
    stepping_ = true;
    // The loops go by index and read the size afresh, since events fired inside Evaluate may add
    // players and so move the vector's storage. One added during the loop is still reached in this
    // step.
    for (size_t i = 0; i < players_.size(); ++i) {
      ClipPlayer* p = players_[i];
      if (p && p->isActiveAndEnabled()) p->Evaluate(dt);
    }
    // Animators come second, so where a clip player and an animator drive the same property, the
    // animator's value stays.
    for (size_t i = 0; i < animators_.size(); ++i) {
      Animator* a = animators_[i];
      if (a && a->isActiveAndEnabled()) a->Evaluate(dt);
    }
    stepping_ = false;
    if (holes_) {
      Compact(players_);
      Compact(animators_);
      holes_ = false;
    }
  }

 private:
  template <class T>
  void Clear(std::vector<T*>& list, T* x) {
    // During a step the slot is only set to null, because erasing it would shift the later entries
    // and make the loop skip one. Step closes the gaps at its end; outside a step the list is
    // compacted at once.
    for (auto& slot : list)
      if (slot == x) slot = nullptr;
    holes_ = true;
    if (!stepping_) {
      Compact(list);
    }
  }
  template <class T>
  static void Compact(std::vector<T*>& list) {
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
  }
  std::vector<ClipPlayer*> players_;
  std::vector<Animator*> animators_;
  bool stepping_ = false;
  bool holes_ = false;
};

}  // namespace

// ---- ClipPlayer --------------------------------------------------------------

struct ClipPlayer::State {
  // What a player keeps for one clip: its speed, bindings and events. Slots are shared so that the
  // one being played outlives a change of the clip list.
  struct Slot {
    ClipPtr clip;
    float speed = 1;
    bool bound = false;
    std::vector<ClipBinding> bindings;  // one per track
    std::vector<BoundClipEvent> events;
  };
  // Matches clips.clips index by index once Sync has run.
  std::vector<std::shared_ptr<Slot>> slots;
  std::shared_ptr<Slot> current;
  bool playing = false;
  bool fresh = false;  // started since the last evaluation: sample at 0
  // Seconds into the current clip, wrapped for a looping one.
  float time = 0;
  uint32_t generation = 0;
};

ClipPlayer::ClipPlayer() : state_(std::make_unique<State>()) {}
ClipPlayer::~ClipPlayer() = default;

void ClipPlayer::Reflect(TypeBuilder<ClipPlayer>& t) {
  t.field("clips", &ClipPlayer::clips).field("playAutomatically", &ClipPlayer::playAutomatically);
  t.op("Play", &ClipPlayer::PlayOp).op("Stop", &ClipPlayer::Stop);
}

// Brings the slots in line with the public clip list, which may be changed from outside at any
// time. Slots of clips that stay are reused: going from A, B to B, C keeps B's speed and bindings,
// drops A and makes a new slot for C.
void ClipPlayer::Sync() const {
  State& s = *state_;
  bool same = s.slots.size() == clips.clips.size();
  for (size_t i = 0; same && i < s.slots.size(); ++i) same = s.slots[i]->clip == clips.clips[i];
  if (same) return;
  std::vector<std::shared_ptr<State::Slot>> next;
  for (const auto& c : clips.clips) {
    std::shared_ptr<State::Slot> slot;
    for (const auto& old : s.slots)
      if (old->clip == c) slot = old;
    if (!slot) {
      slot = std::make_shared<State::Slot>();
      slot->clip = c;
      // Bound on its first play, into room kept from here.
      if (c) slot->bindings.reserve(c->tracks.size());
    }
    next.push_back(std::move(slot));
  }
  s.slots = std::move(next);
}

// Syncs first, so the index fits the current list until that list changes again. Of two clips with
// the same name the first wins; -1 means none.
int ClipPlayer::Find(std::string_view name) const {
  Sync();
  for (size_t i = 0; i < state_->slots.size(); ++i)
    if (state_->slots[i]->clip->name == name) return static_cast<int>(i);
  return -1;
}

// Starts the clip from 0 even if it is already playing. The pose is not written here but at the
// next Evaluate. An unknown name returns false and leaves the current clip running.
bool ClipPlayer::Play(std::string_view name) {
  int i = Find(name);
  if (i < 0) return false;
  State& s = *state_;
  std::shared_ptr<State::Slot> slot = s.slots[i];
  if (!slot->bound) {
    // Set before the attempt, so a clip with broken tracks is bound and reported once, not at each
    // play.
    slot->bound = true;
    const AnimationClipData& c = *slot->clip;
    std::string problems;
    // One binding per track, failed ones included, because Evaluate pairs them by index.
    slot->bindings.resize(c.tracks.size());
    for (size_t k = 0; k < c.tracks.size(); ++k) {
      std::string err;
      // Bind stands first in the condition so that it runs for each track; only the first track's
      // error is kept for the report.
      if (!slot->bindings[k].Bind(gameObject(), c.tracks[k].path, c.tracks[k].property, err) && problems.empty())
        problems = err;
    }
    BindClipEvents(gameObject(), c, slot->events, problems);
    if (!problems.empty()) ReportAnimationError(gameObject(), c.file, "clip \"" + c.name + "\": " + problems);
  }
  s.current = slot;
  s.playing = true;
  s.fresh = true;
  s.time = 0;
  ++s.generation;
  engine().trace().Begin("clip").Str("object", gameObject().traceName()).Str("clip", name).End();
  return true;
}

// Leaves the object in its present pose. Raising the generation also ends the event window if an
// event handler made this call.
void ClipPlayer::Stop() {
  state_->playing = false;
  ++state_->generation;
}

bool ClipPlayer::IsPlaying() const { return state_->playing; }

bool ClipPlayer::IsPlaying(std::string_view name) const {
  return state_->playing && state_->current && state_->current->clip->name == name;
}

bool ClipPlayer::HasClip(std::string_view name) const { return Find(name) >= 0; }

// An unknown clip has length 0, while Speed below gives 1 for it.
float ClipPlayer::ClipLength(std::string_view name) const {
  int i = Find(name);
  return i < 0 ? 0.0f : state_->slots[i]->clip->length;
}

float ClipPlayer::Speed(std::string_view name) const {
  int i = Find(name);
  return i < 0 ? 1.0f : state_->slots[i]->speed;
}

// Zero, negative, infinite and NaN speeds all become 0, which freezes the clip. Time therefore
// does not run backward, and Evaluate's window keeps hi at or above lo.
void ClipPlayer::SetSpeed(std::string_view name, float speed) {
  int i = Find(name);
  if (i >= 0) state_->slots[i]->speed = std::isfinite(speed) && speed > 0 ? speed : 0.0f;
}

void ClipPlayer::ClipNames(std::vector<std::string>& out) const {
  out.clear();
  for (const auto& c : clips.clips) out.push_back(c->name);
}

void ClipPlayer::Awake() {
  if (auto* sys = scene().GetSystem<AnimationSystem>()) sys->Add(this);
  Sync();  // the clips' slots made with the scene, not at a first play in a frame
  if (!playAutomatically.empty() && !Play(playAutomatically))
    ReportAnimationError(gameObject(), "", "playAutomatically: no clip \"" + playAutomatically + "\"");
}

void ClipPlayer::OnDestroy() {
  if (auto* sys = scene().GetSystem<AnimationSystem>()) sys->Remove(this);
}

void ClipPlayer::Evaluate(float dt) {
  State& s = *state_;
  if (!s.playing || !s.current) return;
  // Held by value: an event may restart the player or change its clips.
  std::shared_ptr<State::Slot> slot = s.current;
  const AnimationClipData& c = *slot->clip;
  const float len = c.length;
  const bool loop = c.loop && len > 0;
  double lo, hi;
  // The first evaluation after Play ignores dt and shows the pose at 0; the window (-1, 0] lets an
  // event at time 0 fire.
  if (s.fresh) {
    s.fresh = false;
    lo = -1;
    hi = 0;
  } else {
    lo = s.time;
    hi = s.time + static_cast<double>(dt) * slot->speed;
  }
  float at;
  if (!loop) {
    // Playing is cleared before the events fire, so a handler at the clip's end sees it as stopped
    // and may call Play again. A clip of length 0 ends here on its first evaluation.
    if (hi >= len) {
      hi = len;
      s.playing = false;  // holds the last pose
    }
    at = static_cast<float>(hi);
  } else {
    // Only the sample time wraps; hi stays unwrapped for FireWindow. With length 2, time 1.9 and a
    // step of 0.3, hi is 2.2 and the pose is taken at 0.2.
    at = static_cast<float>(std::fmod(hi, static_cast<double>(len)));
  }
  // Stored before the events, since a handler that calls Play sets the time to 0 and that must not
  // be overwritten.
  s.time = at;
  float v[4];
  const size_t after = c.KeyAfter(at);
  for (size_t k = 0; k < c.tracks.size(); ++k) {
    c.tracks[k].Sample(at, v, after);
    slot->bindings[k].Apply(v);
  }
  // Play and Stop raise the generation, so a changed number tells FireWindow that the remaining
  // events belong to playback that is over.
  const uint32_t gen = s.generation;
  FireWindow(slot->events, lo, hi, len, loop, [&] { return s.generation != gen; });
}

// ---- Animator ----------------------------------------------------------------

struct Animator::State {
  // The controller data this animator was bound to. It stays alive and in use here even if the
  // public controller field is replaced during a step.
  ControllerPtr ctl;
  uint32_t version = 0;
  bool bound = false;
  // One value per controller parameter, in the same order, held as floats: a bool or trigger is 0
  // or 1.
  std::vector<float> params;
  // One animated property of one object, shared by the states that drive it. During a cross-fade,
  // a takes the value of the state being left and b that of the state being entered.
  struct Channel {
    ClipBinding binding;
    float a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
    bool hasA = false, hasB = false;
  };
  std::vector<Channel> channels;
  struct StateRt {
    std::vector<int> channel;  // per track, -1 when unbound
    std::vector<BoundClipEvent> events;
  };
  std::vector<StateRt> states;
  // Indexes into the controller's states. A prev of 0 or more means that a cross-fade is running.
  int cur = -1, prev = -1;
  // Times are in seconds and do not wrap for loops. evLo is where the last event window ended, and
  // -1 just after a state is entered, so that an event at time 0 fires.
  double time = 0, prevTime = 0, evLo = -1;
  float fadeElapsed = 0, fadeDuration = 0;
  bool fresh = false;
  uint32_t generation = 0;
  // The look-at pass.
  float laWeight = 0, laBody = 0, laHead = 1, laEyes = 0, laClamp = 0.5f;
  Vec3 laPos;
  Ref<GameObject> head, body;
  Quat headRest, bodyRest;
  bool headDriven = false, bodyDriven = false;
  // The object's look-at handlers, found again when its components change.
  struct Handler {
    const Component* component;
    const std::type_info* type;
    LookAtHandler* handler;  // null: the component is none
  };
  std::vector<Handler> handlers;
  std::vector<std::string> reported;
  // Inside the frame step (events, look-at handlers): a new controller waits
  // for the next step, as its data is in use.
  bool evaluating = false;
};

namespace {
// Gives currentStateName something lasting to return by reference when there is no state.
const std::string kNoState;
}

// Binding is put off until something needs it, even a const getter, hence the cast. While events
// or look-at handlers run it does nothing, because Evaluate still holds references into the bound
// data.
void Animator::EnsureBound() const {
  const State& s = *state_;
  if (!s.evaluating && (!s.bound || s.version != controller.version)) const_cast<Animator*>(this)->Bind();
}

Animator::Animator() : state_(std::make_unique<State>()) {}
Animator::~Animator() = default;

void Animator::Reflect(TypeBuilder<Animator>& t) {
  t.field("controller", &Animator::controller);
  t.op("SetBool", &Animator::SetBoolOp)
      .op("SetInteger", &Animator::SetIntegerOp)
      .op("SetFloat", &Animator::SetFloatOp)
      .op("SetTrigger", &Animator::SetTriggerOp)
      .op("ResetTrigger", &Animator::ResetTriggerOp)
      .op("Play", &Animator::PlayOp);
}

void Animator::Report(std::string_view what) const {
  State& s = *state_;
  // The same text is logged once per animator for its whole life, as rebinding does not clear the
  // list. A bad parameter name used in each frame thus gives one report.
  for (const auto& r : s.reported)
    if (r == what) return;
  s.reported.emplace_back(what);
  ReportAnimationError(gameObject(), s.ctl ? s.ctl->file : std::string(), what);
}

// Rebuilds the runtime data from the current controller. Parameters return to their defaults and
// the default state is entered anew, so nothing carries over from the previous controller.
void Animator::Bind() {
  State& s = *state_;
  s.bound = true;
  s.version = controller.version;
  s.ctl = controller.data;
  s.params.clear();
  s.channels.clear();
  s.cur = s.prev = -1;
  s.head.Reset();
  s.body.Reset();
  s.headDriven = s.bodyDriven = false;
  if (!s.ctl) {
    s.states.clear();
    return;
  }
  const AnimatorControllerData& ctl = *s.ctl;
  for (const auto& p : ctl.parameters) s.params.push_back(p.def);
  std::string problems;
  // The states' lists keep the room they had (Prepare keeps it ahead).
  s.states.resize(ctl.states.size());
  for (size_t i = 0; i < ctl.states.size(); ++i) {
    const ClipPtr& clip = ctl.states[i].clip;
    State::StateRt& rt = s.states[i];
    rt.channel.clear();
    if (!clip) {
      rt.events.clear();
      continue;
    }
    for (const auto& track : clip->tracks) {
      State::Channel ch;
      std::string err;
      if (!ch.binding.Bind(gameObject(), track.path, track.property, err)) {
        if (problems.empty()) problems = "state \"" + ctl.states[i].name + "\": " + err;
        // A track that fails to bind still takes its place in the list, because Pose looks
        // channels up by track index.
        rt.channel.push_back(-1);
        continue;
      }
      // Tracks of different states that drive the same property share a channel. If two states
      // both rotate one arm, both point to the same entry, and that is how Pose can blend between
      // them.
      int found = -1;
      for (size_t c = 0; c < s.channels.size(); ++c)
        if (s.channels[c].binding.SameTarget(ch.binding)) found = static_cast<int>(c);
      if (found < 0) {
        found = static_cast<int>(s.channels.size());
        s.channels.push_back(ch);
      }
      rt.channel.push_back(found);
    }
    std::string evErr;
    BindClipEvents(gameObject(), *clip, rt.events, evErr);
    if (!evErr.empty() && problems.empty()) problems = "state \"" + ctl.states[i].name + "\": " + evErr;
  }
  auto bone = [&](const std::string& path, Ref<GameObject>& out, Quat& rest, bool& driven) {
    if (path.empty()) return;
    Transform* t = transform().Find(path);
    if (!t) {
      if (problems.empty()) problems = "lookAt: no child \"" + path + "\"";
      return;
    }
    out.Reset(&t->gameObject());
    // The rest rotation is the one the bone has at bind time. LookAtPass returns to it in each
    // frame when no track rotates the bone.
    rest = t->localRotation();
    for (const auto& ch : s.channels)
      if (ch.binding.property == ClipProperty::Rotation && ch.binding.object.get() == &t->gameObject()) driven = true;
  };
  // Must follow the loop over the states: driven is found by searching the finished channels.
  bone(ctl.lookAtHead, s.head, s.headRest, s.headDriven);
  bone(ctl.lookAtBody, s.body, s.bodyRest, s.bodyDriven);
  if (!problems.empty()) Report(problems);
  Enter(ctl.defaultState, 0);
  s.fresh = true;
}

// Sets room aside without binding anything. Bind clears and refills the same vectors, which keep
// their capacity, and resizes the states to the same count.
void Animator::Prepare() {
  State& s = *state_;
  if (s.bound || !controller.data) return;
  const AnimatorControllerData& ctl = *controller.data;
  s.params.reserve(ctl.parameters.size());
  s.states.resize(ctl.states.size());
  size_t tracks = 0;
  for (size_t i = 0; i < ctl.states.size(); ++i) {
    const ClipPtr& clip = ctl.states[i].clip;
    if (!clip) continue;
    tracks += clip->tracks.size();
    State::StateRt& rt = s.states[i];
    rt.channel.reserve(clip->tracks.size());
    rt.events.resize(clip->events.size());
    for (auto& e : rt.events) e.targets.reserve(gameObject().components().size());
  }
  // The total of all tracks is an upper bound, since Bind merges those with the same target.
  s.channels.reserve(tracks);
  s.handlers.reserve(gameObject().components().size());
}

void Animator::Awake() {
  if (auto* sys = scene().GetSystem<AnimationSystem>()) sys->Add(this);
  EnsureBound();
}

void Animator::OnDestroy() {
  if (auto* sys = scene().GetSystem<AnimationSystem>()) sys->Remove(this);
}

// Turns a name into an index into params, binding first if needed; -1 means that a problem was
// reported and the caller must do nothing or return its default.
int Animator::Param(std::string_view name, int type) const {
  State& s = *state_;
  EnsureBound();
  if (!s.ctl) {
    Report("has no animator controller (parameter \"" + std::string(name) + "\")");
    return -1;
  }
  int i = s.ctl->FindParam(name);
  if (i < 0) {
    Report("no parameter \"" + std::string(name) + "\"");
    return -1;
  }
  auto t = s.ctl->parameters[i].type;
  using Type = AnimatorParamData::Type;
  // A trigger can be used as a bool but not the reverse, and int and float stand in for each
  // other. SetFloat of 1.5 on an int parameter keeps 1.5, which GetInteger then cuts to 1.
  bool ok = static_cast<int>(t) == type ||
            (type == static_cast<int>(Type::Bool) && t == Type::Trigger) ||
            (type == static_cast<int>(Type::Float) && t == Type::Int) ||
            (type == static_cast<int>(Type::Int) && t == Type::Float);
  if (!ok) {
    Report("parameter \"" + std::string(name) + "\" is of another type");
    return -1;
  }
  return i;
}

void Animator::SetBool(std::string_view name, bool v) {
  int i = Param(name, static_cast<int>(AnimatorParamData::Type::Bool));
  // An unchanged value returns early, so setting it again in each frame does not fill the trace.
  if (i < 0 || state_->params[i] == (v ? 1.0f : 0.0f)) return;
  state_->params[i] = v ? 1.0f : 0.0f;
  engine().trace().Begin("anim").Str("object", gameObject().traceName()).Str("param", name).Bool("value", v).End();
}

void Animator::SetInteger(std::string_view name, int v) {
  int i = Param(name, static_cast<int>(AnimatorParamData::Type::Int));
  if (i < 0 || state_->params[i] == static_cast<float>(v)) return;
  state_->params[i] = static_cast<float>(v);
  engine().trace().Begin("anim").Str("object", gameObject().traceName()).Str("param", name).Int("value", v).End();
}

void Animator::SetFloat(std::string_view name, float v) {
  int i = Param(name, static_cast<int>(AnimatorParamData::Type::Float));
  // A NaN or infinite value is dropped and the old one stays.
  if (i < 0 || !std::isfinite(v) || state_->params[i] == v) return;
  state_->params[i] = v;
  engine().trace().Begin("anim").Str("object", gameObject().traceName()).Str("param", name).Num("value", Shortest(v)).End();
}

void Animator::SetTrigger(std::string_view name) {
  int i = Param(name, static_cast<int>(AnimatorParamData::Type::Trigger));
  // A trigger stays set until a transition that tests it is taken or ResetTrigger clears it.
  // Setting it again meanwhile has no further effect.
  if (i < 0 || state_->params[i] != 0) return;
  state_->params[i] = 1;
  engine().trace().Begin("anim").Str("object", gameObject().traceName()).Str("trigger", name).End();
}

void Animator::ResetTrigger(std::string_view name) {
  int i = Param(name, static_cast<int>(AnimatorParamData::Type::Trigger));
  if (i >= 0) state_->params[i] = 0;
}

bool Animator::GetBool(std::string_view name) const {
  int i = Param(name, static_cast<int>(AnimatorParamData::Type::Bool));
  return i >= 0 && state_->params[i] != 0;
}

int Animator::GetInteger(std::string_view name) const {
  int i = Param(name, static_cast<int>(AnimatorParamData::Type::Int));
  return i < 0 ? 0 : static_cast<int>(state_->params[i]);
}

float Animator::GetFloat(std::string_view name) const {
  int i = Param(name, static_cast<int>(AnimatorParamData::Type::Float));
  return i < 0 ? 0.0f : state_->params[i];
}

// Asks the public controller directly, so it neither binds nor reports a missing name. That makes
// it a quiet test before Play.
bool Animator::HasState(std::string_view name) const { return controller.data && controller.data->FindState(name) >= 0; }

bool Animator::HasParameter(std::string_view name) const {
  return controller.data && controller.data->FindParam(name) >= 0;
}

void Animator::Play(std::string_view name) {
  State& s = *state_;
  EnsureBound();
  int i = s.ctl ? s.ctl->FindState(name) : -1;
  if (i < 0) {
    Report(s.ctl ? "no state \"" + std::string(name) + "\"" : "has no animator controller (state \"" + std::string(name) + "\")");
    return;
  }
  // A fade of 0 cuts straight to the state and ends any running cross-fade. The parameters keep
  // their values.
  Enter(i, 0);
  s.fresh = true;
}

void Animator::Enter(int state, float fade) {
  State& s = *state_;
  // Fading needs a different state to come from, so re-entering the current state is a cut. The
  // old time is saved in prevTime before it is reset below.
  if (fade > 0 && s.cur >= 0 && s.cur != state) {
    s.prev = s.cur;
    s.prevTime = s.time;
    s.fadeElapsed = 0;
    s.fadeDuration = fade;
  } else {
    s.prev = -1;
  }
  s.cur = state;
  s.time = 0;
  s.evLo = -1;
  ++s.generation;
  engine().trace().Begin("anim").Str("object", gameObject().traceName()).Str("state", s.ctl->states[state].name).End();
}

const std::string& Animator::currentStateName() const {
  const State& s = *state_;
  EnsureBound();
  return s.ctl && s.cur >= 0 ? s.ctl->states[s.cur].name : kNoState;
}

// A state's playback rate: its speed, times its speed parameter's value
// (0 for a negative value) when it names one.
float Animator::Rate(int st) const {
  const State& s = *state_;
  const AnimatorStateData& d = s.ctl->states[st];
  if (d.speedParam < 0) return d.speed;
  return d.speed * std::max(0.0f, s.params[d.speedParam]);
}

float Animator::StateLength(int st) const {
  const ClipPtr& clip = state_->ctl->states[st].clip;
  // An empty state or a pose counts one second, so exit times still work on it.
  return clip && clip->length > 0 ? clip->length : 1.0f;
}

float Animator::normalizedTime() const {
  const State& s = *state_;
  if (!s.ctl || s.cur < 0) return 0;
  // For a loop the whole part counts finished passes: 5 seconds of a 2 second clip give 2.5, where
  // a state that does not loop gives 1.
  float n = static_cast<float>(s.time / StateLength(s.cur));
  return s.ctl->states[s.cur].loop ? n : std::min(n, 1.0f);
}

// Takes at most one transition per call. Those from any state, stored with from as -1, are tried
// before those of the current state, and within a group the first in the controller's order wins.
bool Animator::TryTransitions() {
  State& s = *state_;
  if (s.prev >= 0) return false;  // a cross-fade runs to its end
  const AnimatorControllerData& ctl = *s.ctl;
  using Mode = AnimatorConditionData::Mode;
  using Type = AnimatorParamData::Type;
  // Not wrapped, so a looping state that has passed its exit time once stays past it: with exit
  // time 0.9, a condition that first holds at 1.2 is acted on at once.
  const float norm = static_cast<float>(s.time / StateLength(s.cur));
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& t : ctl.transitions) {
      if (t.from != (pass == 0 ? -1 : s.cur)) continue;
      if (t.hasExitTime && norm < t.exitTime) continue;
      // All conditions must hold, so a transition without any holds as soon as its exit time, if
      // it has one, is reached.
      bool holds = true, trigger = false;
      for (const auto& c : t.conditions) {
        float v = s.params[c.param];
        trigger = trigger || ctl.parameters[c.param].type == Type::Trigger;
        switch (c.mode) {
          case Mode::If: holds = v != 0; break;
          case Mode::IfNot: holds = v == 0; break;
          case Mode::Greater: holds = v > c.threshold; break;
          case Mode::Less: holds = v < c.threshold; break;
          case Mode::Equals: holds = v == c.threshold; break;
          case Mode::NotEqual: holds = v != c.threshold; break;
        }
        if (!holds) break;
      }
      if (!holds) continue;
      // From any state, a transition held by a lasting condition would restart
      // its target every frame; only a trigger may re-enter the current state.
      if (t.from < 0 && t.to == s.cur && !trigger) continue;
      // Triggers are used up only by the transition that is taken; one tested by a transition that
      // failed stays set for later frames.
      for (const auto& c : t.conditions)
        if (ctl.parameters[c.param].type == Type::Trigger) s.params[c.param] = 0;
      Enter(t.to, t.duration);
      return true;
    }
  }
  return false;
}

namespace {
float PoseTime(const AnimatorStateData& st, double time) {
  // A missing clip or a pose of length 0 is sampled at 0. Otherwise 5 seconds in a 2 second clip
  // give 1 when looping and 2 when not.
  if (!st.clip || st.clip->length <= 0) return 0;
  double len = st.clip->length;
  return static_cast<float>(st.loop ? std::fmod(time, len) : std::min(time, len));
}
}  // namespace

void Animator::Pose() {
  State& s = *state_;
  const AnimatorControllerData& ctl = *s.ctl;
  // Channels that neither state drives keep both flags false and are not written, so their
  // property stays as it was.
  for (auto& ch : s.channels) ch.hasA = ch.hasB = false;
  auto sample = [&](int st, double time, bool intoA) {
    const ClipPtr& clip = ctl.states[st].clip;
    if (!clip) return;
    float at = PoseTime(ctl.states[st], time);
    const auto& map = s.states[st].channel;
    const size_t after = clip->KeyAfter(at);
    for (size_t k = 0; k < clip->tracks.size(); ++k) {
      if (map[k] < 0) continue;
      State::Channel& ch = s.channels[map[k]];
      clip->tracks[k].Sample(at, intoA ? ch.a : ch.b, after);
      (intoA ? ch.hasA : ch.hasB) = true;
    }
  };
  if (s.prev >= 0) sample(s.prev, s.prevTime, true);
  sample(s.cur, s.time, false);
  // The weight of the state being entered, from 0 to 1 over the fade; without a fade it counts
  // fully.
  const float w = s.prev >= 0 && s.fadeDuration > 0 ? Clamp01(s.fadeElapsed / s.fadeDuration) : 1.0f;
  float out[4];
  for (auto& ch : s.channels) {
    // On/off values cannot be blended and switch to the new state's value at once. A property
    // driven by only one of the two states is written at full strength, without the weight.
    if (ch.hasA && ch.hasB && ch.binding.property != ClipProperty::Active) {
      const int n = PropertyWidth(ch.binding.property);
      // Angles turn the short way round: halfway from 350 to 10 is 360, where a plain Lerp would
      // pass through 180.
      const bool angles = ch.binding.property == ClipProperty::Rotation;
      for (int i = 0; i < n; ++i)
        out[i] = angles ? ch.a[i] + DeltaAngle(ch.a[i], ch.b[i]) * w : Lerp(ch.a[i], ch.b[i], w);
      ch.binding.Apply(out);
    } else if (ch.hasB) {
      ch.binding.Apply(ch.b);
    } else if (ch.hasA) {
      ch.binding.Apply(ch.a);
    }
  }
}

// Fires for the current state only; a state being faded out fires no events.
void Animator::FireEvents(double lo, double hi) {
  State& s = *state_;
  const AnimatorStateData& st = s.ctl->states[s.cur];
  const auto& events = s.states[s.cur].events;
  if (events.empty()) return;
  const uint32_t gen = s.generation;
  const float len = st.clip ? st.clip->length : 0;
  FireWindow(events, lo, hi, len, st.loop && len > 0, [&] { return s.generation != gen; });
}

void Animator::Evaluate(float dt) {
  State& s = *state_;
  EnsureBound();
  if (!s.ctl || s.cur < 0) return;
  // A state set by Bind or Play shows its time 0 first, without losing this frame's dt from its
  // start.
  if (s.fresh) {
    s.fresh = false;
  } else {
    s.time += static_cast<double>(dt) * Rate(s.cur);
    if (s.prev >= 0) {
      s.prevTime += static_cast<double>(dt) * Rate(s.prev);
      s.fadeElapsed += dt;
      // Cleared before TryTransitions, so a new transition can begin in the very frame in which a
      // fade ends.
      if (s.fadeElapsed >= s.fadeDuration) s.prev = -1;
    }
  }
  // Runs before Pose and before evLo is read, so a state entered now is posed and fires its events
  // at time 0 in this same frame.
  TryTransitions();
  Pose();
  double lo = s.evLo;
  // Moved on before the events fire: a handler that calls Play resets it to -1 through Enter, and
  // that has to last until the next frame.
  s.evLo = s.time;
  // From here on the states, events and controller data are held by reference, so a controller
  // assigned by a handler is bound at the next Evaluate.
  s.evaluating = true;
  FireEvents(lo, s.time);
  LookAtPass();
  s.evaluating = false;
}

// ---- look-at -----------------------------------------------------------------

void Animator::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
  State& s = *state_;
  s.laWeight = Clamp01(weight);
  s.laBody = Clamp01(body);
  s.laHead = Clamp01(head);
  s.laEyes = Clamp01(eyes);
  s.laClamp = Clamp01(clamp);
}

void Animator::SetLookAtPosition(Vec3 target) { state_->laPos = target; }
float Animator::lookAtWeight() const { return state_->laWeight; }
float Animator::lookAtBodyWeight() const { return state_->laBody; }
float Animator::lookAtHeadWeight() const { return state_->laHead; }
Vec3 Animator::lookAtPosition() const { return state_->laPos; }

// Runs after Pose, because the bones turn away from the pose just written.
void Animator::LookAtPass() {
  State& s = *state_;
  // The handlers set the pass afresh every frame; a frame without one leaves
  // the head to the animation.
  s.laWeight = 0;
  const auto& components = gameObject().components();
  // The cached handler list is compared by address and by type, since a new component of another
  // class may get the address of a removed one. This spares the dynamic casts in frames where
  // nothing changed.
  bool same = s.handlers.size() == components.size();
  for (size_t i = 0; same && i < components.size(); ++i) {
    const Component* c = components[i].get();
    same = s.handlers[i].component == c && s.handlers[i].type == &typeid(*c);
  }
  if (!same) {
    s.handlers.clear();
    for (const auto& owned : components) {
      Component* c = owned.get();
      s.handlers.push_back({c, &typeid(*c), dynamic_cast<LookAtHandler*>(c)});
    }
  }
  for (const auto& h : s.handlers)
    if (h.handler && h.component->isActiveAndEnabled()) h.handler->OnAnimatorLookAt(*this);
  auto turn = [&](Ref<GameObject>& bone, Quat rest, bool driven, float w, bool yawOnly) {
    GameObject* b = bone.get();
    if (!b) return;
    Transform& t = b->transform();
    // A bone that no track rotates would keep last frame's turn and add to it, so it is put back
    // first. This comes before the weight test so that the bone also returns when the weight drops
    // to 0.
    if (!driven) t.SetLocalRotation(rest);
    if (w <= 0) return;
    Vec3 dir = s.laPos - t.position();
    // Dropping the height keeps the body upright, turning it only about the vertical axis.
    if (yawOnly) dir.y = 0;
    // A target at the bone itself, or straight above or below for the body, gives no direction to
    // turn to.
    if (dir.SqrLength() < 1e-8f) return;
    Quat from = t.rotation();
    Quat to = Quat::LookRotation(dir.Normalized());
    // The clamp narrows how far a bone may turn from its animated pose: 0
    // turns freely, 1 at most a right angle. (Full clamp still turns: the
    // stalker asks for every weight at 1 and must face the player.)
    float limit = 180.0f - 90.0f * s.laClamp;
    // At the default clamp of 0.5 the limit is 135 degrees: a target 160 degrees away is cut to
    // 135, and a weight of 0.4 then turns the bone by 54.
    to = Quat::RotateTowards(from, to, limit);
    t.SetRotation(Quat::Slerp(from, to, w));
  };
  // The body goes first, so that a head beneath it in the hierarchy is aimed from where the turned
  // body has put it.
  turn(s.body, s.bodyRest, s.bodyDriven, s.laWeight * s.laBody, true);
  turn(s.head, s.headRest, s.headDriven, s.laWeight * s.laHead, false);
}

ENG_REGISTER_COMPONENT(ClipPlayer);
ENG_REGISTER_COMPONENT(Animator);

// Registers at program start the factory for the system that both Awake methods look up with
// GetSystem.
static const bool kAnimationSystem = RegisterSceneSystem(
    [](Scene& s) -> std::unique_ptr<SceneSystem> { return std::make_unique<AnimationSystem>(s); });

}  // namespace eng
