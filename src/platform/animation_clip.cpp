/*
 * Turns clip and animator JSON into checked data and ties that data to live objects, so that
 * playing a clip needs no more parsing or name lookup. ParseClip and ParseController fill plain
 * structs and stop at the first error with a message that names the spot, and ClipLibrary calls
 * them once for a file name and keeps the result or the error. ParseController calls back into the
 * library for clips named by file. At run time a ClipBinding joins one track to an object or
 * component: ClipTrack::Sample makes the floats and ClipBinding::Apply writes them. BindClipEvents
 * does the same for events, which BoundClipEvent::Fire then calls.
 */
#include "platform/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "platform/lights.h"
#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace eng {

// Number of floats one key of this property takes. ParseKey checks keys against it and Sample
// steps through the flat value array by it, so a new property with more than one value needs its
// own case here or it falls into the default of 1.
int PropertyWidth(ClipProperty p) {
  switch (p) {
    case ClipProperty::Position:
    case ClipProperty::Rotation:
    case ClipProperty::Scale: return 3;
    case ClipProperty::Color: return 4;
    default: return 1;
  }
}

namespace {

// One row of the table that maps a name in the data to its property.
struct PropName {
  const char* name;
  ClipProperty p;
};
// A new property also needs a look at PropertyWidth, Bind, Apply, Read and the error text in
// ParseClip. Those switches have a default branch, so the compiler need not point out one that was
// left behind.
constexpr PropName kProps[] = {{"position", ClipProperty::Position}, {"rotation", ClipProperty::Rotation},
                               {"scale", ClipProperty::Scale},       {"active", ClipProperty::Active},
                               {"color", ClipProperty::Color},       {"alpha", ClipProperty::Alpha},
                               {"fill", ClipProperty::Fill},         {"intensity", ClipProperty::Intensity},
                               {"range", ClipProperty::Range}};

// An unknown name returns false and leaves out as it was.
bool ParseProperty(const std::string& s, ClipProperty& out) {
  for (const auto& p : kProps)
    if (s == p.name) {
      out = p.p;
      return true;
    }
  return false;
}

// Refuses keys outside the allowed list, so a misspelled optional key becomes an error instead of
// a silent default. The value has to be an object already, which callers check first or ensure by
// how they build it.
bool CheckKeys(const Value& v, std::initializer_list<const char*> allowed, const std::string& where,
               std::string& err) {
  for (const auto& [k, _] : v.AsObject()) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || k == a;
    if (!ok) {
      err = where + "unknown key \"" + k + "\"";
      return false;
    }
  }
  return true;
}

// A missing key counts as success and leaves out alone, so the default is whatever the caller put
// there before. Only a value of the wrong type, an infinity or a NaN fails. A caller that must
// know whether the key was given has to call Find itself, as ParseClip does for the length.
bool GetNumber(const Value& obj, const char* key, float& out, std::string& err, const std::string& where) {
  const Value* v = obj.Find(key);
  if (!v) return true;
  if (!v->IsNumber() || !std::isfinite(v->AsFloat())) {
    err = where + key + ": expected a number";
    return false;
  }
  out = static_cast<float>(v->AsFloat());
  return true;
}

// Same contract as GetNumber: a missing key keeps the value already in out. States use this to
// start from their clip's loop flag and let their own key override it.
bool GetBoolKey(const Value& obj, const char* key, bool& out, std::string& err, const std::string& where) {
  const Value* v = obj.Find(key);
  if (!v) return true;
  if (!v->IsBool()) {
    err = where + key + ": expected true or false";
    return false;
  }
  out = v->AsBool();
  return true;
}

// Appends a key's values: flat ([t, x, y, z]) or nested ([t, [x, y, z]]).
bool ParseKey(const Value& k, int width, ClipTrack& t, std::string& err) {
  if (!k.IsArray() || k.size() < 2 || !k.AsArray()[0].IsNumber()) {
    err = "expected [time, value...]";
    return false;
  }
  // Both forms end up as one array plus the index of its first value. [0.5, 1, 2, 3] reads the
  // outer array from index 1, and [0.5, [1, 2, 3]] reads the inner one from index 0; each gives
  // three values. The two-element test keeps a one-value key such as [0, 1] in the flat form,
  // since its second element is no array.
  const auto& a = k.AsArray();
  const Value::Array* vals = &a;
  size_t first = 1;
  if (a.size() == 2 && a[1].IsArray()) {
    vals = &a[1].AsArray();
    first = 0;
  }
  if (vals->size() - first != static_cast<size_t>(width)) {
    err = "expected " + std::to_string(width) + " value" + (width > 1 ? "s" : "") + " after the time";
    return false;
  }
  // Values go into the track before the time is checked, so a failed key can leave values without
  // a matching time. That does no harm because ParseClip drops the whole track on failure; after
  // success values holds exactly width floats for each time.
  for (size_t i = first; i < vals->size(); ++i) {
    const Value& x = (*vals)[i];
    if (x.IsBool()) {
      t.values.push_back(x.AsBool() ? 1.0f : 0.0f);
    } else if (x.IsNumber() && std::isfinite(x.AsFloat())) {
      t.values.push_back(static_cast<float>(x.AsFloat()));
    } else {
      err = "values are numbers";
      return false;
    }
  }
  float time = static_cast<float>(a[0].AsFloat());
  // Equal times are let through on purpose of the order test: two keys at the same time make a
  // jump. Sample needs the times sorted for its binary search.
  if (!std::isfinite(time) || time < 0 || (!t.times.empty() && time < t.times.back())) {
    err = "key times are 0 or more, in order";
    return false;
  }
  t.times.push_back(time);
  return true;
}

}  // namespace

// Writes width floats for time t. The caller may pass the index of the first key later than t in
// after, to save the search; it must come from the same t and from equal key times, as KeyAfter
// gives it. A track without keys leaves out untouched.
void ClipTrack::Sample(float t, float* out, size_t after) const {
  const size_t n = times.size();
  if (n == 0) return;
  // hi is the first key strictly later than t. With keys at 0, 1, 1 and 2 and t = 1, hi is 3, so
  // the second of the two keys at 1 applies from that moment on.
  const size_t hi = after != kSearch ? after : std::upper_bound(times.begin(), times.end(), t) - times.begin();
  // Before the first key the first value holds, and from the last key on the last value holds;
  // nothing is extrapolated. A stepped track takes the same branch between keys and keeps the
  // value of the key already reached.
  if (hi == 0 || hi == n || stepped) {
    size_t k = hi == 0 ? 0 : hi - 1;
    for (int i = 0; i < width; ++i) out[i] = values[k * width + i];
    return;
  }
  size_t lo = hi - 1;
  float span = times[hi] - times[lo];
  // With keys of 10 at time 1 and 20 at time 3, t = 1.5 gives f = 0.5 / 2 = 0.25 and a value of
  // 12.5. The span test avoids a division by zero.
  float f = span > 0 ? (t - times[lo]) / span : 1.0f;
  // Each number is mixed on its own, rotation included. Angles keyed 350 and 370 pass through 360
  // halfway, while 350 and 10 pass through 180.
  for (int i = 0; i < width; ++i) out[i] = Lerp(values[lo * width + i], values[hi * width + i], f);
}

// Fills out step by step, so after a failure it holds part of a clip; the callers here throw that
// object away. On success every track has at least one key, its times are in order and the events
// are sorted by time.
bool ParseClip(const Value& v, AnimationClipData& out, std::string& err) {
  if (!v.IsObject()) {
    err = std::string("a clip is an object, got ") + v.TypeName();
    return false;
  }
  if (!CheckKeys(v, {"name", "length", "loop", "tracks", "events"}, "", err)) return false;
  const Value* name = v.Find("name");
  if (!name || !name->IsString() || name->AsString().empty()) {
    err = "name: every clip needs a name";
    return false;
  }
  out.name = name->AsString();
  std::string where = "clip \"" + out.name + "\": ";
  // Remembered apart from the value, because a written length of 0 is valid and must not be
  // replaced by the last key time below. Poses rely on this.
  bool hasLength = v.Find("length") != nullptr;
  if (!GetNumber(v, "length", out.length, err, where) || !GetBoolKey(v, "loop", out.loop, err, where))
    return false;
  if (out.length < 0) {
    err = where + "length: a length is 0 or more";
    return false;
  }
  // Latest time of a key or event, the fallback for a clip without a length.
  float lastKey = 0;
  if (const Value* tracks = v.Find("tracks")) {
    if (!tracks->IsArray()) {
      err = where + "tracks: expected a list";
      return false;
    }
    for (size_t i = 0; i < tracks->size(); ++i) {
      const Value& tv = tracks->AsArray()[i];
      std::string tw = where + "tracks[" + std::to_string(i) + "].";
      if (!tv.IsObject()) {
        err = tw + " expected an object";
        return false;
      }
      if (!CheckKeys(tv, {"path", "property", "interp", "keys"}, tw, err)) return false;
      ClipTrack t;
      if (const Value* p = tv.Find("path")) {
        if (!p->IsString()) {
          err = tw + "path: expected a child path";
          return false;
        }
        t.path = p->AsString();
      }
      const Value* prop = tv.Find("property");
      if (!prop || !prop->IsString() || !ParseProperty(prop->AsString(), t.property)) {
        err = tw + "property: expected one of position, rotation, scale, active, color, alpha, fill, "
                   "intensity, range";
        return false;
      }
      // Has to be set before the keys are read, since ParseKey checks the number of values against
      // it.
      t.width = PropertyWidth(t.property);
      if (const Value* in = tv.Find("interp")) {
        if (!in->IsString() || (in->AsString() != "linear" && in->AsString() != "step")) {
          err = tw + "interp: expected \"linear\" or \"step\"";
          return false;
        }
        t.stepped = in->AsString() == "step";
      }
      if (t.property == ClipProperty::Active) t.stepped = true;  // a flag has no in-between
      const Value* keys = tv.Find("keys");
      // An empty list is refused here, which is what lets the code below call times.back() and
      // Sample hold a first or last value.
      if (!keys || !keys->IsArray() || keys->size() == 0) {
        err = tw + "keys: expected a list of keys";
        return false;
      }
      for (size_t k = 0; k < keys->size(); ++k) {
        std::string sub;
        if (!ParseKey(keys->AsArray()[k], t.width, t, sub)) {
          err = tw + "keys[" + std::to_string(k) + "]: " + sub;
          return false;
        }
      }
      lastKey = std::max(lastKey, t.times.back());
      out.tracks.push_back(std::move(t));
    }
  }
  if (const Value* events = v.Find("events")) {
    if (!events->IsArray()) {
      err = where + "events: expected a list";
      return false;
    }
    for (size_t i = 0; i < events->size(); ++i) {
      const Value& ev = events->AsArray()[i];
      std::string ew = where + "events[" + std::to_string(i) + "].";
      if (!ev.IsObject()) {
        err = ew + " expected an object";
        return false;
      }
      if (!CheckKeys(ev, {"time", "call", "arg", "component"}, ew, err)) return false;
      ClipEventData e;
      const Value* call = ev.Find("call");
      if (!call || !call->IsString() || call->AsString().empty()) {
        err = ew + "call: expected an operation name";
        return false;
      }
      e.call = call->AsString();
      if (!GetNumber(ev, "time", e.time, err, ew)) return false;
      if (e.time < 0) {
        err = ew + "time: a time is 0 or more";
        return false;
      }
      if (const Value* c = ev.Find("component")) {
        if (!c->IsString()) {
          err = ew + "component: expected a component type";
          return false;
        }
        e.component = c->AsString();
      }
      // Kept as raw data. Its type can only be checked once the operation is known, which happens
      // in BindClipEvents.
      if (const Value* a = ev.Find("arg")) e.arg = *a;
      lastKey = std::max(lastKey, e.time);
      out.events.push_back(std::move(e));
    }
    // The stable sort keeps events with the same time in the order they were written.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const ClipEventData& a, const ClipEventData& b) { return a.time < b.time; });
  }
  // Keys ending at 1.5 and an event at 2 give a length of 2. A written length is kept even when it
  // is shorter than the last key.
  if (!hasLength) out.length = lastKey;
  // When all tracks have equal key times, one search can serve the whole clip. A clip without
  // tracks also gets true here, without front() being called, so KeyAfter tests for that case
  // itself.
  out.sharedKeys = std::all_of(out.tracks.begin(), out.tracks.end(),
                               [&](const ClipTrack& t) { return t.times == out.tracks.front().times; });
  return true;
}

// Finds the key index that Sample takes as its after argument, once for all tracks. If the tracks
// differ in their times it returns kSearch, and Sample then searches for each track.
size_t AnimationClipData::KeyAfter(float t) const {
  if (!sharedKeys || tracks.empty()) return ClipTrack::kSearch;
  const auto& times = tracks.front().times;
  return std::upper_bound(times.begin(), times.end(), t) - times.begin();
}

// The index is what conditions and speed parameters store, so the list must keep its order after
// parsing. Returns -1 for an unknown name. ParseController refuses duplicates, so the first match
// is the only one.
int AnimatorControllerData::FindParam(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// Works as FindParam does; transitions and the default state store the index it returns.
int AnimatorControllerData::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {

bool ParseCondition(const Value& c, const AnimatorControllerData& ctl, AnimatorConditionData& out,
                    std::string& err) {
  using Mode = AnimatorConditionData::Mode;
  using Type = AnimatorParamData::Type;
  if (!c.IsObject()) {
    err = "expected an object";
    return false;
  }
  if (!CheckKeys(c, {"param", "mode", "value"}, "", err)) return false;
  const Value* p = c.Find("param");
  // The index is stored and tested in one go. The parameters must be parsed by now, because the
  // parameter's type decides which modes are allowed.
  if (!p || !p->IsString() || (out.param = ctl.FindParam(p->AsString())) < 0) {
    err = "param: not a parameter of this animator";
    return false;
  }
  Type type = ctl.parameters[out.param].type;
  const Value* m = c.Find("mode");
  // An omitted mode becomes an empty string. That means "true" for a bool and is fine for a
  // trigger, but int and float conditions refuse it further down.
  std::string mode = m && m->IsString() ? m->AsString() : "";
  if (m && !m->IsString()) {
    err = "mode: expected a string";
    return false;
  }
  if (type == Type::Trigger) {
    if (!mode.empty() && mode != "trigger") {
      err = "mode: a trigger condition has no mode but \"trigger\"";
      return false;
    }
    // A trigger is tested like a bool that is true, so it shares that mode and takes no threshold.
    out.mode = Mode::If;
    return true;
  }
  if (type == Type::Bool) {
    if (mode.empty() || mode == "true") out.mode = Mode::If;
    else if (mode == "false") out.mode = Mode::IfNot;
    else {
      err = "mode: a bool condition is \"true\" or \"false\"";
      return false;
    }
    return true;
  }
  if (mode == "greater") out.mode = Mode::Greater;
  else if (mode == "less") out.mode = Mode::Less;
  else if (mode == "equals") out.mode = Mode::Equals;
  else if (mode == "notEqual") out.mode = Mode::NotEqual;
  else {
    err = "mode: expected \"greater\", \"less\", \"equals\" or \"notEqual\"";
    return false;
  }
  const Value* v = c.Find("value");
  if (!v || !v->IsNumber()) {
    err = "value: expected a number";
    return false;
  }
  out.threshold = static_cast<float>(v->AsFloat());
  return true;
}

// A pose: values held while the state is current ([{"path", "property", "value"}]).
bool ParsePose(const Value& pose, const std::string& name, AnimationClipData& out, std::string& err) {
  if (!pose.IsArray()) {
    err = "pose: expected a list of {\"path\", \"property\", \"value\"}";
    return false;
  }
  // The pose is rewritten as clip data and given to ParseClip, so its names and value counts pass
  // the same checks as a real clip. An entry with the value 0.5 becomes the keys [[0, 0.5]], and
  // one with [1, 2, 3] becomes [[0, [1, 2, 3]]], the nested key form.
  Value::Array tracks;
  for (const auto& p : pose.AsArray()) {
    if (!p.IsObject() || !p.Find("value")) {
      err = "pose: each entry needs a \"property\" and a \"value\"";
      return false;
    }
    Value t(Value::Object{});
    if (const Value* path = p.Find("path")) t.Set("path", *path);
    if (const Value* prop = p.Find("property")) t.Set("property", *prop);
    t.Set("keys", Value(Value::Array{Value(Value::Array{Value(0), *p.Find("value")})}));
    tracks.push_back(std::move(t));
  }
  Value clip(Value::Object{});
  clip.Set("name", Value(name));
  // Gives the pose an explicit length of 0, with its single key at time 0, so Sample returns the
  // held value at any time.
  clip.Set("length", Value(0));
  clip.Set("tracks", Value(std::move(tracks)));
  return ParseClip(clip, out, err);
}

}  // namespace

// The order of the sections matters: states look up parameters and clips, and the default state
// and transitions look up states, each by what is already in out or the local clip list. Where the
// keys stand in the data makes no difference. On failure out is left partly filled.
bool ParseController(const Value& v, AnimatorControllerData& out, ClipLibrary& library, std::string& err) {
  using Type = AnimatorParamData::Type;
  if (!v.IsObject()) {
    err = std::string("an animator is an object, got ") + v.TypeName();
    return false;
  }
  if (!CheckKeys(v, {"parameters", "clips", "states", "default", "transitions", "lookAt"}, "", err)) return false;
  if (const Value* params = v.Find("parameters")) {
    if (!params->IsArray()) {
      err = "parameters: expected a list";
      return false;
    }
    for (size_t i = 0; i < params->size(); ++i) {
      const Value& p = params->AsArray()[i];
      std::string w = "parameters[" + std::to_string(i) + "].";
      const Value* name = p.Find("name");
      const Value* type = p.Find("type");
      if (!p.IsObject() || !name || !name->IsString() || name->AsString().empty()) {
        err = w + "name: every parameter needs a name";
        return false;
      }
      if (!CheckKeys(p, {"name", "type", "default"}, w, err)) return false;
      AnimatorParamData d;
      d.name = name->AsString();
      std::string t = type && type->IsString() ? type->AsString() : "";
      if (t == "bool") d.type = Type::Bool;
      else if (t == "int") d.type = Type::Int;
      else if (t == "float") d.type = Type::Float;
      else if (t == "trigger") d.type = Type::Trigger;
      else {
        err = w + "type: expected \"bool\", \"int\", \"float\" or \"trigger\"";
        return false;
      }
      // Defaults of every type are stored as one float. An int default of 2.6 becomes 3, and for a
      // bool or trigger any number but 0 becomes 1.
      if (const Value* def = p.Find("default")) {
        if (def->IsBool()) d.def = def->AsBool() ? 1.0f : 0.0f;
        else if (def->IsNumber()) d.def = static_cast<float>(def->AsFloat());
        else {
          err = w + "default: expected a number or true/false";
          return false;
        }
        if (d.type == Type::Int) d.def = std::round(d.def);
        if (d.type == Type::Bool || d.type == Type::Trigger) d.def = d.def != 0 ? 1.0f : 0.0f;
      }
      if (out.FindParam(d.name) >= 0) {
        err = w + "name: \"" + d.name + "\" is declared twice";
        return false;
      }
      out.parameters.push_back(std::move(d));
    }
  }
  // Clips that states can name. The list is local: a clip that no state picks is let go at the
  // end, unless the library still holds it.
  std::vector<ClipPtr> clips;
  if (const Value* list = v.Find("clips")) {
    if (!list->IsArray()) {
      err = "clips: expected a list of clips or clip file names";
      return false;
    }
    for (size_t i = 0; i < list->size(); ++i) {
      const Value& c = list->AsArray()[i];
      std::string sub;
      if (c.IsString()) {
        // LoadClips appends, so a file with several clips adds all of them to the list next to
        // those written inline.
        if (!library.LoadClips(c.AsString(), clips, sub)) {
          err = "clips[" + std::to_string(i) + "]: " + sub;
          return false;
        }
      } else {
        auto d = std::make_shared<AnimationClipData>();
        if (!ParseClip(c, *d, sub)) {
          err = "clips[" + std::to_string(i) + "]: " + sub;
          return false;
        }
        // Inline clips take over the controller's file name, so a later report can point at the
        // file they were written in.
        d->file = out.file;
        clips.push_back(std::move(d));
      }
    }
  }
  const Value* states = v.Find("states");
  if (!states || !states->IsArray() || states->size() == 0) {
    err = "states: an animator needs a list of states";
    return false;
  }
  for (size_t i = 0; i < states->size(); ++i) {
    const Value& s = states->AsArray()[i];
    std::string w = "states[" + std::to_string(i) + "].";
    const Value* name = s.Find("name");
    if (!s.IsObject() || !name || !name->IsString() || name->AsString().empty()) {
      err = w + "name: every state needs a name";
      return false;
    }
    if (!CheckKeys(s, {"name", "clip", "pose", "speed", "speedParameter", "loop"}, w, err)) return false;
    AnimatorStateData st;
    st.name = name->AsString();
    if (out.FindState(st.name) >= 0) {
      err = w + "name: \"" + st.name + "\" is declared twice";
      return false;
    }
    if (!GetNumber(s, "speed", st.speed, err, w)) return false;
    if (st.speed < 0) {
      err = w + "speed: a speed is 0 or more";
      return false;
    }
    if (const Value* sp = s.Find("speedParameter")) {
      using Type = AnimatorParamData::Type;
      // Only a number can scale the speed, so bool and trigger parameters are refused along with
      // unknown names.
      st.speedParam = sp->IsString() ? out.FindParam(sp->AsString()) : -1;
      if (st.speedParam < 0 || (out.parameters[st.speedParam].type != Type::Float &&
                                out.parameters[st.speedParam].type != Type::Int)) {
        err = w + "speedParameter: not a float or int parameter of this animator";
        return false;
      }
    }
    std::string sub;
    if (const Value* c = s.Find("clip")) {
      if (c->IsString()) {
        // Clip names are tried before file names. The loop runs to the end, so when several clips
        // share the name, the last one listed is used.
        for (const auto& k : clips)
          if (k->name == c->AsString()) st.clip = k;
        if (!st.clip) {
          std::vector<ClipPtr> fromFile;
          if (!library.LoadClips(c->AsString(), fromFile, sub)) {
            err = w + "clip: \"" + c->AsString() + "\" is no clip of this animator, and as a file: " + sub;
            return false;
          }
          // front() is valid because LoadClips fails for a file that holds no clips. When a state
          // names a file, only the first clip in it is used.
          st.clip = fromFile.front();
        }
      } else {
        auto d = std::make_shared<AnimationClipData>();
        if (!ParseClip(*c, *d, sub)) {
          err = w + "clip: " + sub;
          return false;
        }
        d->file = out.file;
        st.clip = std::move(d);
      }
    } else if (const Value* p = s.Find("pose")) {
      // A pose is read only when there is no clip key. A state with neither is allowed and keeps a
      // null clip, so code using the state has to test for that.
      auto d = std::make_shared<AnimationClipData>();
      if (!ParsePose(*p, st.name, *d, sub)) {
        err = w + sub;
        return false;
      }
      d->file = out.file;
      st.clip = std::move(d);
    }
    // The clip's flag is the starting value, and the state's own loop key wins if present. The
    // copy lives in the state because a clip from the library is shared and must not change.
    st.loop = st.clip && st.clip->loop;
    if (!GetBoolKey(s, "loop", st.loop, err, w)) return false;
    out.states.push_back(std::move(st));
  }
  if (const Value* d = v.Find("default")) {
    if (!d->IsString() || (out.defaultState = out.FindState(d->AsString())) < 0) {
      err = "default: not a state of this animator";
      return false;
    }
  }
  if (const Value* list = v.Find("transitions")) {
    if (!list->IsArray()) {
      err = "transitions: expected a list";
      return false;
    }
    for (size_t i = 0; i < list->size(); ++i) {
      const Value& t = list->AsArray()[i];
      std::string w = "transitions[" + std::to_string(i) + "].";
      if (!t.IsObject()) {
        err = w + " expected an object";
        return false;
      }
      if (!CheckKeys(t, {"from", "to", "conditions", "exitTime", "duration"}, w, err)) return false;
      AnimatorTransitionData tr;
      const Value* from = t.Find("from");
      const Value* to = t.Find("to");
      // "any" skips the lookup and leaves from at its initial value, which stands for every state.
      // A state that is itself named "any" therefore cannot be picked as a source.
      if (!from || !from->IsString() ||
          (from->AsString() != "any" && (tr.from = out.FindState(from->AsString())) < 0)) {
        err = w + "from: expected a state name or \"any\"";
        return false;
      }
      if (!to || !to->IsString() || (tr.to = out.FindState(to->AsString())) < 0) {
        err = w + "to: expected a state name";
        return false;
      }
      // The flag is needed because an exit time of 0 is valid and would look the same as none
      // given.
      if (t.Find("exitTime")) {
        tr.hasExitTime = true;
        if (!GetNumber(t, "exitTime", tr.exitTime, err, w)) return false;
      }
      if (!GetNumber(t, "duration", tr.duration, err, w)) return false;
      if (tr.duration < 0 || tr.exitTime < 0) {
        err = w + "exitTime and duration are 0 or more";
        return false;
      }
      if (const Value* conds = t.Find("conditions")) {
        if (!conds->IsArray()) {
          err = w + "conditions: expected a list";
          return false;
        }
        for (size_t k = 0; k < conds->size(); ++k) {
          AnimatorConditionData c;
          std::string sub;
          if (!ParseCondition(conds->AsArray()[k], out, c, sub)) {
            err = w + "conditions[" + std::to_string(k) + "]." + sub;
            return false;
          }
          tr.conditions.push_back(c);
        }
      }
      // Without a condition or an exit time there would be nothing for the transition to wait for.
      if (tr.conditions.empty() && !tr.hasExitTime) {
        err = w + "a transition needs conditions or an exit time";
        return false;
      }
      out.transitions.push_back(std::move(tr));
    }
  }
  // Only the paths are stored here. Whether such children exist depends on the object the animator
  // sits on, which parsing does not know.
  if (const Value* la = v.Find("lookAt")) {
    const Value* head = la->Find("head");
    const Value* body = la->Find("body");
    if (!la->IsObject() || (head && !head->IsString()) || (body && !body->IsString())) {
      err = "lookAt: expected {\"head\": \"child path\", \"body\": \"child path\"}";
      return false;
    }
    if (!CheckKeys(*la, {"head", "body"}, "lookAt.", err)) return false;
    if (head) out.lookAtHead = head->AsString();
    if (body) out.lookAtBody = body->AsString();
  }
  return true;
}

// ---- the library -------------------------------------------------------------

bool ClipLibrary::ReadJson(const std::string& file, Value& out, std::string& err) {
  std::string path;
  return engine_.files().ContentFile(file, path, err) && Files::ReadJson(path, out, err, file_kinds::kClip);
}

// Appends the file's clips to out, or sets err and leaves out alone. Entries are kept under the
// name as given, failures too, so a broken file is read once and later calls repeat the same
// error. Callers share the clip objects instead of getting copies.
bool ClipLibrary::LoadClips(const std::string& file, std::vector<ClipPtr>& out, std::string& err) {
  auto it = clips_.find(file);
  if (it == clips_.end()) {
    Entry e;
    Value root;
    if (ReadJson(file, root, e.error)) {
      const Value* list = root.Find("clips");
      // Wraps a file that is a single clip in a one-element list, so both file forms go through
      // the same loop.
      Value single(Value::Array{root});
      if (!list) list = &single;
      if (!list->IsArray() || list->size() == 0) e.error = file + ": expected a clip or {\"clips\": [...]}";
      // The loop ends at the first bad clip and does not start if the list itself was refused.
      // Together with the clear below, a file gives all of its clips or none.
      for (size_t i = 0; e.error.empty() && i < list->size(); ++i) {
        auto d = std::make_shared<AnimationClipData>();
        std::string sub;
        if (!ParseClip(list->AsArray()[i], *d, sub)) {
          e.error = file + ": " + sub;
          e.clips.clear();
        } else {
          d->file = file;
          e.clips.push_back(std::move(d));
        }
      }
    }
    it = clips_.emplace(file, std::move(e)).first;
  }
  if (!it->second.error.empty()) {
    err = it->second.error;
    return false;
  }
  out.insert(out.end(), it->second.clips.begin(), it->second.clips.end());
  return true;
}

// Caches by file name as LoadClips does, errors included. Parsing may load clips through this same
// library, which touches only the clip cache and not the map being filled here.
bool ClipLibrary::LoadController(const std::string& file, ControllerPtr& out, std::string& err) {
  auto it = controllers_.find(file);
  if (it == controllers_.end()) {
    Entry e;
    Value root;
    if (ReadJson(file, root, e.error)) {
      auto d = std::make_shared<AnimatorControllerData>();
      d->file = file;
      std::string sub;
      // The controller is stored only when it parsed in full, so a half-filled one never reaches a
      // caller.
      if (ParseController(root, *d, *this, sub)) e.controller = std::move(d);
      else e.error = file + ": " + sub;
    }
    it = controllers_.emplace(file, std::move(e)).first;
  }
  if (!it->second.error.empty()) {
    err = it->second.error;
    return false;
  }
  out = it->second.controller;
  return true;
}

// ---- binding -----------------------------------------------------------------

bool ClipBinding::Bind(GameObject& root, const std::string& path, ClipProperty p, std::string& err) {
  property = p;
  GameObject* target = &root;
  if (!path.empty()) {
    Transform* t = root.transform().Find(path);
    if (!t) {
      err = "no child \"" + path + "\"";
      return false;
    }
    target = &t->gameObject();
  }
  object.Reset(target);
  Component* c = nullptr;
  // The type looked up here must agree with the static_cast for the same property in Apply and
  // Read, which do not check it again.
  switch (p) {
    case ClipProperty::Color:
    case ClipProperty::Alpha: c = target->GetComponent<Graphic>(); break;
    case ClipProperty::Fill: c = target->GetComponent<Image>(); break;
    case ClipProperty::Intensity:
    case ClipProperty::Range: c = target->GetComponent<Light>(); break;
    default: return true;
  }
  if (!c) {
    const char* need = p == ClipProperty::Fill ? "an Image" : (p == ClipProperty::Intensity || p == ClipProperty::Range)
                                                                  ? "a Light"
                                                                  : "an Image, Panel or Label";
    err = "\"" + target->traceName() + "\" has no " + need;
    return false;
  }
  component.Reset(c);
  return true;
}

// Expects as many floats as PropertyWidth gives for the property. If the object or the component
// it needs is gone, it does nothing, so a clip can go on after one of its targets was destroyed.
void ClipBinding::Apply(const float* v) const {
  GameObject* o = object.get();
  if (!o) return;
  Transform& t = o->transform();
  switch (property) {
    case ClipProperty::Position: t.SetLocalPosition({v[0], v[1], v[2]}); return;
    case ClipProperty::Rotation: t.SetLocalEulerAngles({v[0], v[1], v[2]}); return;
    case ClipProperty::Scale: t.SetLocalScale({v[0], v[1], v[2]}); return;
    // The data holds 0 or 1, and the comparison turns the float back into a flag.
    case ClipProperty::Active: o->SetActive(v[0] > 0.5f); return;
    default: break;
  }
  Component* c = component.get();
  if (!c) return;
  switch (property) {
    case ClipProperty::Color: static_cast<Graphic*>(c)->color = {v[0], v[1], v[2], v[3]}; break;
    // Writes only the alpha and keeps red, green and blue, so a fade does not need to know the
    // graphic's color.
    case ClipProperty::Alpha: static_cast<Graphic*>(c)->color.a = v[0]; break;
    case ClipProperty::Fill: static_cast<Image*>(c)->fillAmount = Clamp01(v[0]); break;
    case ClipProperty::Intensity: static_cast<Light*>(c)->intensity = v[0]; break;
    case ClipProperty::Range: static_cast<Light*>(c)->range = v[0]; break;
    default: break;
  }
}

// The counterpart of Apply, with the same order and number of floats, so what it reads can be
// passed to Apply again. If the target is gone, out keeps its old contents, so the caller should
// fill it beforehand.
void ClipBinding::Read(float* out) const {
  GameObject* o = object.get();
  if (!o) return;
  const Transform& t = o->transform();
  auto put3 = [out](Vec3 v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
  };
  switch (property) {
    case ClipProperty::Position: put3(t.localPosition()); return;
    case ClipProperty::Rotation: put3(t.localEulerAngles()); return;
    case ClipProperty::Scale: put3(t.localScale()); return;
    case ClipProperty::Active: out[0] = o->activeSelf() ? 1.0f : 0.0f; return;
    default: break;
  }
  Component* c = component.get();
  if (!c) return;
  switch (property) {
    case ClipProperty::Color: {
      Color k = static_cast<Graphic*>(c)->color;
      out[0] = k.r, out[1] = k.g, out[2] = k.b, out[3] = k.a;
      break;
    }
    case ClipProperty::Alpha: out[0] = static_cast<Graphic*>(c)->color.a; break;
    case ClipProperty::Fill: out[0] = static_cast<Image*>(c)->fillAmount; break;
    case ClipProperty::Intensity: out[0] = static_cast<Light*>(c)->intensity; break;
    case ClipProperty::Range: out[0] = static_cast<Light*>(c)->range; break;
    default: break;
  }
}

namespace {
// Lets ResolveOpArgument turn object ids in an event's argument into objects of one scene. It
// holds only a reference, so the scene must outlive it; BindClipEvents keeps it on the stack.
class SceneResolver : public Resolver {
 public:
  explicit SceneResolver(Scene& s) : s_(s) {}
  GameObject* FindObject(std::string_view id) override { return s_.FindById(id); }
  Engine* engine() override { return &s_.engine(); }

 private:
  Scene& s_;
};
}  // namespace

void BoundClipEvent::Fire() const {
  for (const auto& t : targets) {
    // Tested right before each call, because an operation called earlier in this loop may have
    // destroyed a later target.
    Component* c = t.component.get();
    if (c && !c->destroying()) t.op->call(c, t.arg);
  }
}

// Fills out with one entry for each event of the clip, in the same time order. Binding goes on
// after a problem, and only the first one is kept in err, which the caller must pass in empty to
// learn of it.
void BindClipEvents(GameObject& root, const AnimationClipData& clip, std::vector<BoundClipEvent>& out,
                    std::string& err) {
  SceneResolver resolver(root.scene());
  // The events bound before keep their room (an animator binds again).
  out.resize(clip.events.size());
  for (size_t i = 0; i < clip.events.size(); ++i) {
    const ClipEventData& e = clip.events[i];
    BoundClipEvent& b = out[i];
    b.time = e.time;
    // clear keeps the vector's memory, so binding the same events again need not allocate for the
    // target list.
    b.targets.clear();
    // An event goes to every component on the root object that has the operation, unless the event
    // names a component type. Children are not searched, although tracks can reach them.
    for (const auto& c : root.components()) {
      const TypeInfo* info = c->typeInfo();
      if (!info || (!e.component.empty() && info->name != e.component)) continue;
      const OpInfo* op = info->FindOp(e.call);
      if (!op) continue;
      BoundClipEvent::Target t;
      std::string sub;
      // A component whose operation cannot take the argument is left out, while others on the
      // object can still be bound.
      if (!ResolveOpArgument(*op, e.arg, resolver, t.arg, sub)) {
        if (err.empty()) err = "event \"" + e.call + "\" at " + std::to_string(e.time) + " s: " + sub;
        continue;
      }
      t.component.Reset(c.get());
      t.op = op;
      b.targets.push_back(std::move(t));
    }
    // The test on err keeps a more exact argument error from being replaced by this general
    // message.
    if (b.targets.empty() && err.empty())
      err = "event \"" + e.call + "\": no component on the object has that operation";
  }
}

void ReportAnimationError(GameObject& obj, std::string_view file, std::string_view what) {
  // Data without a file name of its own is reported against the scene's file.
  obj.engine().log().ConfigError(file.empty() ? obj.scene().file() : file, obj.traceName(), "", what);
}

}  // namespace eng
