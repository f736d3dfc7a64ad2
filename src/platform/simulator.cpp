/*
 * Replays a timed input script on an engine and loads the scene named on a command line. Load
 * checks the whole script first and sorts its steps by time, so that the replay can read their
 * values without checking them again. After Attach, the caller runs BeforeFrame ahead of each
 * frame: it raises button presses at once and collects the other due steps in now_, which the
 * engine's frame hook then applies through ApplyDue. A step that cannot be applied is reported on
 * stderr and sets status_ to 2.
 */
#include "platform/simulator.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace eng {

namespace {

void Fail(const std::string& msg) { std::fprintf(stderr, "%s\n", msg.c_str()); }

// Lets field values and operation arguments refer to objects of one scene. It does not own the
// scene, and with a null scene every lookup gives null.
class SceneResolver : public Resolver {
 public:
  explicit SceneResolver(Scene* s) : s_(s) {}
  GameObject* FindObject(std::string_view id) override { return s_ ? s_->FindById(id) : nullptr; }
  Engine* engine() override { return s_ ? &s_->engine() : nullptr; }

 private:
  Scene* s_;
};

bool IsDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The most frames one run steps (far beyond any test; keeps the count an integer).
constexpr double kMaxFrames = 1e12;

// The keys a step of each kind may carry, "at" included. The lists are static, so the returned
// reference stays good; an unknown kind gets the empty list.
const std::vector<std::string>& KeysOf(const std::string& kind) {
  static const std::vector<std::string> press{"at", "press"}, axis{"at", "axis", "value"},
      pointer{"at", "pointer", "id", "pos"}, call{"at", "call", "op", "arg"},
      set{"at", "set", "field", "value"}, probe{"at", "probe", "field"}, device{"at", "device"}, nav{"at", "nav"},
      none{};
  if (kind == "press") return press;
  if (kind == "axis") return axis;
  if (kind == "pointer") return pointer;
  if (kind == "call") return call;
  if (kind == "set") return set;
  if (kind == "probe") return probe;
  if (kind == "device") return device;
  if (kind == "nav") return nav;
  return none;
}

}  // namespace

// NaN fails the comparisons and is refused along with fractions and negative numbers.
bool IsSeed(double d) { return d >= 0 && d <= kMaxSeed && d == std::floor(d); }

bool FrameCount(double seconds, double dt, long long& frames, std::string& error) {
  // Rounds up, so 1 s at steps of 0.3 s takes 4 frames. The small subtraction absorbs division
  // error: a quotient of 3.0000000001 gives 3 frames and not 4.
  const double n = std::ceil(seconds / dt - 1e-9);
  // Written as a negation so that NaN is refused too, before the cast to an integer below.
  if (!(n <= kMaxFrames)) {
    char msg[160];
    std::snprintf(msg, sizeof msg, "the run is too long: %g s at steps of %g s is more than %g frames", seconds, dt,
                  kMaxFrames);
    error = msg;
    return false;
  }
  // A run of zero or negative length takes no frames.
  frames = n > 0 ? static_cast<long long>(n) : 0;
  return true;
}

// ---- the input script ----------------------------------------------------------

bool ScriptPlayer::Load(const std::string& file, std::string& error) {
  // State from an earlier script is dropped first, so the same player can load again and starts
  // with status 0.
  file_ = file;
  root_ = Value();
  steps_.clear();
  next_ = 0;
  status_ = 0;
  if (!Files::ReadJson(file_, root_, error, file_kinds::kScript)) return false;
  if (!root_.IsObject()) {
    error = file_ + ": a script is a JSON object with a \"steps\" list";
    return false;
  }
  for (const auto& [k, _] : root_.AsObject()) {
    if (k != "dt" && k != "seed" && k != "lang" && k != "prefs" && k != "steps" && k != "screen") {
      error = file_ + ": unknown key \"" + k + "\"";
      return false;
    }
  }
  if (const Value* seed = root_.Find("seed"); seed && seed->IsNumber() && !IsSeed(seed->AsFloat())) {
    error = file_ + ": \"seed\" must be a whole number from 0 to 2^53";
    return false;
  }
  if (const Value* scr = root_.Find("screen"); scr && scr->IsArray() && scr->size() == 2) {
    for (const Value& side : scr->AsArray()) {
      // The negated range test also turns away NaN.
      if (!side.IsNumber() || !(side.AsFloat() >= 1 && side.AsFloat() <= 16384)) {
        error = file_ + ": \"screen\" is [width, height] in pixels, each from 1 to 16384";
        return false;
      }
    }
  }
  const Value* list = root_.Find("steps");
  if (list && !list->IsArray()) {
    error = file_ + ": \"steps\" must be a list";
    return false;
  }
  // A script without "steps" is valid and simply has nothing to replay.
  for (size_t i = 0; list && i < list->size(); ++i) {
    const Value& s = list->AsArray()[i];
    std::string where = file_ + ": steps[" + std::to_string(i) + "]";
    const Value* at = s.Find("at");
    if (!s.IsObject() || !at || !at->IsNumber() || at->AsFloat() < 0) {
      error = where + ": each step needs \"at\", a time in seconds from 0";
      return false;
    }
    Step st;
    st.at = at->AsFloat();
    // The position in the file is kept because sorting moves the steps, while error messages must
    // name the place the writer knows.
    st.index = i;
    st.command = s;
    // The last kind found wins, and the key check below then refuses the other. A step with both
    // "press" and "call" becomes a call step with an unknown key "press".
    for (const char* k : {"press", "axis", "pointer", "call", "set", "probe", "device", "nav"})
      if (s.Find(k)) st.kind = k;
    if (st.kind.empty()) {
      error = where + ": a step is one of press, axis, pointer, call, set, probe, device, nav";
      return false;
    }
    const auto& allowed = KeysOf(st.kind);
    for (const auto& [k, _] : s.AsObject()) {
      if (std::find(allowed.begin(), allowed.end(), k) == allowed.end()) {
        error = where + ": unknown key \"" + k + "\" for a " + st.kind + " step";
        return false;
      }
    }
    const Value& main = *s.Find(st.kind);
    bool ok = main.IsString();
    if (st.kind == "axis") ok = ok && s.Find("value") && s.Find("value")->IsNumber();
    if (st.kind == "pointer") {
      const std::string& p = main.AsString();
      const Value* pos = s.Find("pos");
      ok = ok && (p == "down" || p == "drag" || p == "up") && pos && pos->IsArray() && pos->size() == 2 &&
           pos->AsArray()[0].IsNumber() && pos->AsArray()[1].IsNumber() &&
           (!s.Find("id") || s.Find("id")->IsInt());
    }
    if (st.kind == "call") ok = ok && s.Find("op") && s.Find("op")->IsString();
    if (st.kind == "set") ok = ok && s.Find("field") && s.Find("field")->IsString() && s.Find("value");
    if (st.kind == "probe") ok = ok && (!s.Find("field") || s.Find("field")->IsString());
    // These two only receive the parsed values; the parse is done here for its verdict, and
    // ApplyDue parses the same text again.
    InputDevice device;
    NavCommand nav;
    if (st.kind == "device") ok = ok && ParseInputDevice(main.AsString(), device);
    if (st.kind == "nav") ok = ok && ParseNavCommand(main.AsString(), nav);
    if (!ok) {
      error = where + ": malformed " + st.kind + " step (see docs/sim.md)";
      return false;
    }
    steps_.push_back(std::move(st));
  }
  // Stable, so steps with the same time keep the order of the file. BeforeFrame and lastStepTime
  // both rely on the ascending times.
  std::stable_sort(steps_.begin(), steps_.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
  return true;
}

void ScriptPlayer::Attach(Engine& engine) {
  engine_ = &engine;
  // The hook captures this player, so the player has to stay alive and in place until Detach
  // removes the hook.
  engine.SetFrameHook([this] { ApplyDue(*engine_); });
}

void ScriptPlayer::Detach() {
  if (engine_) engine_->SetFrameHook(nullptr);
  engine_ = nullptr;
  now_.clear();
}

// Consumes the due steps by moving next_ forward. now_ holds pointers into steps_, so that list
// must not change before the frame has applied them.
void ScriptPlayer::BeforeFrame(double upcomingTime) {
  now_.clear();
  if (!engine_) return;
  // The tolerance covers accumulated rounding: a step at 0.5 is due when the time has reached
  // 0.4999999999. The loop also catches up when several steps fall within one frame.
  while (next_ < steps_.size() && steps_[next_].at <= upcomingTime + 1e-9) {
    const Step& s = steps_[next_++];
    if (s.kind == "press") {
      // Goes to the input at once, so a press comes ahead of the other kinds due in the same
      // frame, whatever their order in the script.
      engine_->input().PressButton(s.command.Find("press")->AsString());
    } else {
      now_.push_back(&s);
    }
  }
}

// Runs inside the frame, from the hook. The first failing step ends the pass, and the steps still
// waiting in now_ are dropped when the next BeforeFrame clears it.
void ScriptPlayer::ApplyDue(Engine& engine) {
  auto stepError = [&](const Step& s, const std::string& msg) {
    Fail(file_ + ": steps[" + std::to_string(s.index) + "]: " + msg);
    status_ = 2;
  };
  // Resolves "@id" to an object with a null component, and "@id:Type" to both. The scene is asked
  // afresh for each step, since an earlier one may have changed its objects.
  auto targetOf = [&](const Step& s, const std::string& ref, GameObject*& obj, Component*& comp) {
    std::string_view id, type;
    if (!ParseReference(ref, id, type)) {
      stepError(s, "\"" + ref + "\" is not a reference \"@id\" or \"@id:Type\"");
      return false;
    }
    obj = engine.scene() ? engine.scene()->FindById(id) : nullptr;
    if (!obj) {
      stepError(s, "no object \"" + std::string(id) + "\" in the scene");
      return false;
    }
    comp = nullptr;
    if (!type.empty()) {
      comp = obj->GetComponentByType(type);
      if (!comp) {
        stepError(s, "object \"" + std::string(id) + "\" has no " + std::string(type));
        return false;
      }
    }
    return true;
  };
  for (const Step* sp : now_) {
    const Step& s = *sp;
    const Value& v = s.command;
    if (s.kind == "device") {
      InputDevice d = InputDevice::Touch;
      // The result is ignored because Load has already refused unknown names; the same holds for
      // the nav step below.
      ParseInputDevice(v.Find("device")->AsString(), d);
      engine.input().NoteDevice(d);
    } else if (s.kind == "nav") {
      NavCommand c = NavCommand::Submit;
      ParseNavCommand(v.Find("nav")->AsString(), c);
      engine.input().QueueNav(c);
    } else if (s.kind == "axis") {
      engine.input().SetAxis(v.Find("axis")->AsString(), static_cast<float>(v.Find("value")->AsFloat()));
    } else if (s.kind == "pointer") {
      const std::string& p = v.Find("pointer")->AsString();
      // Without an "id" the event belongs to pointer 0.
      int id = v.Find("id") ? static_cast<int>(v.Find("id")->AsInt()) : 0;
      Vec2 pos{static_cast<float>(v.Find("pos")->AsArray()[0].AsFloat()),
               static_cast<float>(v.Find("pos")->AsArray()[1].AsFloat())};
      auto kind = p == "down" ? Input::PointerEventIn::Down
                  : p == "drag" ? Input::PointerEventIn::Drag
                                : Input::PointerEventIn::Up;
      engine.input().QueuePointer(kind, id, pos);
    } else if (s.kind == "call" || s.kind == "set" || s.kind == "probe") {
      GameObject* obj = nullptr;
      Component* comp = nullptr;
      const std::string& ref = v.Find(s.kind.c_str())->AsString();
      if (!targetOf(s, ref, obj, comp)) return;
      SceneResolver resolver(engine.scene());
      if (s.kind == "call") {
        const std::string& opName = v.Find("op")->AsString();
        // A bare "@id" has no component and therefore no operation, so it ends in the error below,
        // which then names the reference itself.
        const OpInfo* op = comp && comp->typeInfo() ? comp->typeInfo()->FindOp(opName) : nullptr;
        if (!op) {
          stepError(s, (comp ? comp->typeName() : ref) + " has no operation \"" + opName + "\"");
          return;
        }
        Value arg;
        std::string err;
        // A call without "arg" passes a null value, and the operation's description decides
        // whether that will do.
        if (!ResolveOpArgument(*op, v.Find("arg") ? *v.Find("arg") : Value(), resolver, arg, err)) {
          stepError(s, opName + ": " + err);
          return;
        }
        op->call(comp, arg);
      } else if (s.kind == "set") {
        const std::string& field = v.Find("field")->AsString();
        const Value& val = *v.Find("value");
        std::string err;
        if (comp) {
          // No return is needed here: the status check at the end of the loop stops the pass.
          if (!SetField(*comp, field, val, resolver, err)) stepError(s, field + ": " + err);
        } else {
          float p[3];
          // A known field with a value of the wrong kind falls through to the last branch, so it
          // gets the same message as an unknown field.
          if (field == "active" && val.IsBool()) {
            obj->SetActive(val.AsBool());
          } else if (field == "position" && SetFloats(p, 3, 3, val, err)) {
            obj->transform().SetPosition({p[0], p[1], p[2]});
          } else if (field == "rotation" && SetFloats(p, 3, 3, val, err)) {
            obj->transform().SetEulerAngles({p[0], p[1], p[2]});
          } else {
            stepError(s, "an object's settable fields are active, position and rotation");
          }
        }
      } else {
        std::string field = v.Find("field") && v.Find("field")->IsString() ? v.Find("field")->AsString() : "";
        Value out;
        if (comp) {
          if (!GetField(*comp, field, out)) {
            stepError(s, comp->typeName() + " has no field \"" + field + "\"");
            return;
          }
        } else if (field == "position") {
          out = FieldTraits<Vec3>::Get(obj->transform().position());
        } else if (field == "rotation") {
          out = FieldTraits<Vec3>::Get(obj->transform().eulerAngles());
        } else if (field == "active") {
          out = Value(obj->activeSelf());
        } else if (field == "activeInHierarchy") {
          out = Value(obj->activeInHierarchy());
        } else if (field == "localPosition") {
          out = FieldTraits<Vec3>::Get(obj->transform().localPosition());
        } else if (Rect r; field == "screenRect" && obj->GetComponent<UIRect>() &&
                   obj->GetComponent<UIRect>()->ScreenRect(r)) {
          out = Value(Value::Array{Value(r.x), Value(r.y), Value(r.width), Value(r.height)});
        } else {
          stepError(s, "an object's probes are position, rotation, localPosition, active, activeInHierarchy "
                       "and, for an interface rectangle on a canvas, screenRect");
          return;
        }
        // A probe changes nothing in the scene; its result is this trace record, labelled with the
        // reference as the script wrote it.
        engine.trace().Begin("probe").Str("target", ref).Str("field", field).Val("value", out).End();
      }
    }
    // Catches failures that did not return on their own, so that later steps do not act on a state
    // the script did not expect.
    if (status_) return;
  }
}

bool LoadSceneArgument(Engine& engine, const std::string& sc, std::string& error) {
  SceneManager& sm = engine.scenes();
  // A missing build list is not fatal, because a scene file can still be loaded by its path.
  bool haveBuild = sm.LoadBuildList();
  // Digits alone mean a build index and nothing else: "12" is not tried as a name or a file when
  // index 12 is absent.
  if (IsDigits(sc)) {
    const BuildEntry* e = haveBuild ? sm.FindByIndex(std::atoi(sc.c_str())) : nullptr;
    if (!e) {
      error = "scene " + sc + " is not in the build list";
      return false;
    }
    return sm.LoadNow(*e);
  }
  // A scene name takes precedence over a file with the same name. If the load itself fails, error
  // stays untouched and the log has the reason.
  if (const BuildEntry* e = haveBuild ? sm.FindByName(sc) : nullptr) return sm.LoadNow(*e);
  // A file named on the command line is relative to the working directory,
  // not to the content directory.
  if (Files::Exists(sc)) return sm.LoadFileNow(std::filesystem::absolute(sc).string());
  error = "no scene \"" + sc + "\": not a build index, a scene name or a file";
  return false;
}

}  // namespace eng
