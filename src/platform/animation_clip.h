// Clip and animator data as content defines it (docs/animation.md), the
// per-engine cache of clip and animator files, and the bindings that write a
// clip's values into the scene. Internal to the animation facility.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "platform/handle.h"
#include "platform/value.h"

namespace eng {

class Component;
class GameObject;
struct OpInfo;

enum class ClipProperty : unsigned char { Position, Rotation, Scale, Active, Color, Alpha, Fill, Intensity, Range };

// Number of floats a key of the property carries.
int PropertyWidth(ClipProperty p);

struct ClipTrack {
  std::string path;  // child path from the animated object, "" for itself
  ClipProperty property = ClipProperty::Position;
  bool stepped = false;
  int width = 3;
  std::vector<float> times;   // non-decreasing
  std::vector<float> values;  // `width` floats per key
  // Writes the value at time `t` (clamped to the keys) into out[0..width).
  // `after`: the first key later than `t` when the caller knows it (tracks
  // that share their key times search them once), else kSearch.
  static constexpr size_t kSearch = static_cast<size_t>(-1);
  void Sample(float t, float* out, size_t after = kSearch) const;
};

struct ClipEventData {
  float time = 0;
  std::string call;       // operation name
  std::string component;  // optional component type ("" for any that has the operation)
  Value arg;
};

struct AnimationClipData {
  std::string name;
  std::string file;  // where it was read from ("" for a scene block)
  float length = 0;
  bool loop = false;
  std::vector<ClipTrack> tracks;
  std::vector<ClipEventData> events;  // sorted by time
  bool sharedKeys = false;  // every track has the same key times (a figure's clip keys all its bones at once)
  // For ClipTrack::Sample at `t`: the first key later than `t` when the
  // tracks share their keys, else ClipTrack::kSearch.
  size_t KeyAfter(float t) const;
};

using ClipPtr = std::shared_ptr<const AnimationClipData>;

struct AnimatorParamData {
  enum class Type : unsigned char { Bool, Int, Float, Trigger };
  std::string name;
  Type type = Type::Bool;
  float def = 0;
};

struct AnimatorConditionData {
  enum class Mode : unsigned char { If, IfNot, Greater, Less, Equals, NotEqual };
  int param = -1;
  Mode mode = Mode::If;
  float threshold = 0;
};

struct AnimatorTransitionData {
  int from = -1;  // -1: from any state
  int to = 0;
  std::vector<AnimatorConditionData> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
  float duration = 0;  // seconds of cross-fade
};

struct AnimatorStateData {
  std::string name;
  ClipPtr clip;  // may be null (an empty state)
  float speed = 1;
  int speedParam = -1;  // a float or int parameter that multiplies `speed` (-1: none)
  bool loop = false;
};

struct AnimatorControllerData {
  std::string file;
  std::vector<AnimatorParamData> parameters;
  std::vector<AnimatorStateData> states;
  std::vector<AnimatorTransitionData> transitions;
  int defaultState = 0;
  std::string lookAtHead;  // child paths turned by the look-at pass ("" for none)
  std::string lookAtBody;
  int FindParam(std::string_view name) const;
  int FindState(std::string_view name) const;
};

using ControllerPtr = std::shared_ptr<const AnimatorControllerData>;

// Parses a clip block; false with a message naming the key at fault.
bool ParseClip(const Value& v, AnimationClipData& out, std::string& err);
// Parses an animator block; clip files it names load through `library`.
class ClipLibrary;
bool ParseController(const Value& v, AnimatorControllerData& out, ClipLibrary& library, std::string& err);

// Clip and animator files, read once per engine.
class ClipLibrary : public EngineService {
 public:
  explicit ClipLibrary(Engine& engine) : engine_(engine) {}
  // The clips of a clip file (one clip object, or {"clips": [...]}).
  bool LoadClips(const std::string& file, std::vector<ClipPtr>& out, std::string& err);
  bool LoadController(const std::string& file, ControllerPtr& out, std::string& err);

 private:
  struct Entry {
    std::vector<ClipPtr> clips;
    ControllerPtr controller;
    std::string error;
  };
  bool ReadJson(const std::string& file, Value& out, std::string& err);
  Engine& engine_;
  std::unordered_map<std::string, Entry> clips_, controllers_;
};

// A track bound to its target in the scene.
struct ClipBinding {
  ClipProperty property = ClipProperty::Position;
  Ref<GameObject> object;
  Ref<Component> component;  // the graphic or light the property lives on
  // Binds to `root` or its child at `path`; false with a message when the
  // child or the component the property needs is missing.
  bool Bind(GameObject& root, const std::string& path, ClipProperty p, std::string& err);
  void Apply(const float* v) const;
  // Reads the current value (for blending from the pose at hand).
  void Read(float* out) const;
  bool SameTarget(const ClipBinding& o) const {
    return property == o.property && object.get() == o.object.get();
  }
};

// An event bound to the components of the animated object that offer it.
struct BoundClipEvent {
  float time = 0;
  struct Target {
    Ref<Component> component;
    const OpInfo* op = nullptr;
    Value arg;
  };
  std::vector<Target> targets;
  void Fire() const;
};

// Binds the events of a clip; `err` collects what could not be bound.
void BindClipEvents(GameObject& root, const AnimationClipData& clip, std::vector<BoundClipEvent>& out,
                    std::string& err);

// Fires the events with lo < time <= hi (a pass starts with lo < 0). Stops early
// when `stop` returns true after a call (the player restarted or went away).
template <class Stop>
bool FireClipEvents(const std::vector<BoundClipEvent>& events, float lo, float hi, Stop stop) {
  for (const auto& e : events) {
    if (e.time > hi) break;
    if (e.time > lo) {
      e.Fire();
      if (stop()) return false;
    }
  }
  return true;
}

// Logs a content problem once, naming the file and the object.
void ReportAnimationError(GameObject& obj, std::string_view file, std::string_view what);

}  // namespace eng
