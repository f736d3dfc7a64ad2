/*
 * Describes component types at run time and turns loosely typed Values into fields, references and
 * calls. Type descriptions are added to one shared Registry and looked up by name or C++ type. The
 * Set and Resolve functions check a Value, write the result through an out parameter, and return
 * false with a message in err when it does not fit. SetField finds the field's description and
 * hands over to its setter, while SetEvent resolves targets, operations and arguments ahead of
 * time so that Invoke only has to make the calls.
 */
#include "platform/registry.h"

#include <cmath>
#include <cstdlib>

namespace eng {

// The local static is built on the first call, so the registry can be used even while other
// globals are still being initialised.
Registry& Registry::Get() {
  static Registry r;
  return r;
}

// The registry owns the description through a unique_ptr, so the raw pointers in both maps and the
// returned reference stay valid when types_ grows.
TypeInfo& Registry::Add(std::unique_ptr<TypeInfo> info) {
  TypeInfo* raw = info.get();
  types_.push_back(std::move(info));
  // The first registration keeps the name; the second is reported by Problems.
  byName_.emplace(raw->name, raw);
  byType_.emplace(raw->cppType, raw);
  return *raw;
}

// A type is a duplicate when its name leads to a different TypeInfo, because Add keeps the first.
// Add enters every name, so at() finds an entry as long as a name is not changed after
// registration.
std::vector<std::string> Registry::Problems() const {
  std::vector<std::string> out;
  for (const auto& t : types_) {
    if (byName_.at(t->name) != t.get()) out.push_back("component type \"" + t->name + "\" is registered twice");
    for (const std::string& f : t->duplicates)
      out.push_back("component type \"" + t->name + "\" registers the field \"" + f + "\" twice");
  }
  return out;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n) const {
  for (const auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

// Splits "@door:Lamp" into id "door" and type "Lamp"; "@door" gives an empty type. "@:Lamp" and
// "@door:" are refused, so an empty type on success means that none was given. The results are
// views into text and must not outlive it. They may already be written when the result is false.
bool ParseReference(std::string_view text, std::string_view& id, std::string_view& type) {
  if (text.size() < 2 || text[0] != '@') return false;
  text.remove_prefix(1);
  size_t colon = text.find(':');
  id = text.substr(0, colon);
  type = colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1);
  return !id.empty() && (colon == std::string_view::npos || !type.empty());
}

bool SetBool(bool& out, const Value& v, std::string& err) {
  if (!v.IsBool()) {
    err = std::string("expected true or false, got ") + v.TypeName();
    return false;
  }
  out = v.AsBool();
  return true;
}

bool SetInt(int& out, const Value& v, std::string& err) {
  if (v.IsInt()) {
    int64_t i = v.AsInt();
    if (i < INT32_MIN || i > INT32_MAX) {
      err = "integer out of range";
      return false;
    }
    out = static_cast<int>(i);
    return true;
  }
  // A whole number in float form passes, so 3.0 becomes 3 and 3.5 is refused. The 2.1e9 limit lies
  // below the int maximum of 2147483647, which keeps the cast in range. NaN fails the floor
  // comparison and infinity fails the limit.
  if (v.IsFloat() && std::floor(v.AsFloat()) == v.AsFloat() && std::fabs(v.AsFloat()) < 2.1e9) {
    out = static_cast<int>(v.AsFloat());
    return true;
  }
  err = std::string("expected an integer, got ") + v.TypeName();
  return false;
}

bool SetFloat(double& out, const Value& v, std::string& err) {
  if (!v.IsNumber()) {
    err = std::string("expected a number, got ") + v.TypeName();
    return false;
  }
  out = v.AsFloat();
  return true;
}

bool SetString(std::string& out, const Value& v, std::string& err) {
  if (!v.IsString()) {
    err = std::string("expected a string, got ") + v.TypeName();
    return false;
  }
  out = v.AsString();
  return true;
}

// Accepts from minN to n numbers. Elements beyond the list's length keep what the caller put
// there, and a bad element leaves the earlier ones already overwritten, so callers that need all
// or nothing should pass a scratch array.
bool SetFloats(float* out, int n, int minN, const Value& v, std::string& err) {
  if (!v.IsArray() || static_cast<int>(v.size()) < minN || static_cast<int>(v.size()) > n) {
    err = "expected a list of " + std::to_string(n) + " numbers, got " + v.TypeName();
    return false;
  }
  for (size_t i = 0; i < v.size(); ++i) {
    const Value& e = v.AsArray()[i];
    if (!e.IsNumber()) {
      err = "expected a list of " + std::to_string(n) + " numbers";
      return false;
    }
    out[i] = static_cast<float>(e.AsFloat());
  }
  return true;
}

bool SetColor(Color& out, const Value& v, std::string& err) {
  if (v.IsString()) {
    const std::string& s = v.AsString();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      char* end = nullptr;
      unsigned long x = std::strtoul(s.c_str() + 1, &end, 16);
      // Requiring the parse to reach the end of the string refuses text such as "#ff80zz", where
      // it stops at the first z.
      if (end && *end == '\0') {
        // Six digits get an opaque alpha so that both forms unpack alike: "#ff8000" becomes
        // 0xff8000ff, which gives red 1, green 128/255, blue 0 and alpha 1.
        if (s.size() == 7) x = (x << 8) | 0xff;
        out = {((x >> 24) & 0xff) / 255.0f, ((x >> 16) & 0xff) / 255.0f, ((x >> 8) & 0xff) / 255.0f,
               (x & 0xff) / 255.0f};
        return true;
      }
    }
    err = "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"";
    return false;
  }
  // Alpha starts at 1 for three-element lists. The scratch array also keeps out unchanged when a
  // later element is bad.
  float c[4] = {1, 1, 1, 1};
  if (!SetFloats(c, 4, 3, v, err)) {
    err = "expected a colour [r, g, b] or [r, g, b, a] (0 to 1) or \"#rrggbb\"";
    return false;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// Takes either an exact, case-sensitive name or an index into names. With three names, 2 is
// accepted and 3 is refused with the list of names.
bool SetEnum(int& out, const Value& v, const std::vector<std::string>& names, std::string& err) {
  if (v.IsString()) {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == v.AsString()) {
        out = static_cast<int>(i);
        return true;
      }
    }
  } else if (v.IsInt() && v.AsInt() >= 0 && v.AsInt() < static_cast<int64_t>(names.size())) {
    out = static_cast<int>(v.AsInt());
    return true;
  }
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ", ") + ("\"" + n + "\"");
  err = "expected one of " + list;
  return false;
}

// Null is a valid value and clears the reference. Text is looked up through the resolver, and an
// unknown id fails with out set to null.
bool ResolveObject(GameObject*& out, const Value& v, Resolver& r, std::string& err) {
  if (v.IsNull()) {
    out = nullptr;
    return true;
  }
  if (v.type() == Value::Type::ObjectRef) {
    out = v.AsObjectRef().get();
    return true;
  }
  std::string_view id, type;
  if (!v.IsString() || !ParseReference(v.AsString(), id, type)) {
    err = std::string("expected a reference \"@id\", got ") + (v.IsString() ? "\"" + v.AsString() + "\"" : v.TypeName());
    return false;
  }
  out = r.FindObject(id);
  if (!out) {
    err = "no object \"" + std::string(id) + "\" in the scene";
    return false;
  }
  return true;
}

// Accepts null, a live reference or "@id:Type" text. accept decides whether a component is
// suitable, while want only words the messages.
bool ResolveComponent(Component*& out, const Value& v, Resolver& r, std::string_view want,
                      const std::function<bool(Component*)>& accept, std::string& err) {
  if (v.IsNull()) {
    out = nullptr;
    return true;
  }
  if (v.type() == Value::Type::ComponentRef) {
    // An empty reference passes as null; accept is asked only about a real component.
    out = v.AsComponentRef().get();
    if (out && !accept(out)) {
      err = "component is not a " + std::string(want);
      return false;
    }
    return true;
  }
  std::string_view id, type;
  if (!v.IsString() || !ParseReference(v.AsString(), id, type)) {
    err = "expected a reference \"@id:" + std::string(want.empty() ? "Type" : want) + "\", got " +
          (v.IsString() ? "\"" + v.AsString() + "\"" : std::string(v.TypeName()));
    return false;
  }
  GameObject* obj = r.FindObject(id);
  if (!obj) {
    err = "no object \"" + std::string(id) + "\" in the scene";
    return false;
  }
  out = nullptr;
  // The first match in the object's component order wins. A type in the text must equal the
  // component's type name exactly, and accept must still agree; without one, accept alone decides.
  for (const auto& c : obj->components()) {
    if (!type.empty() && c->typeName() != type) continue;
    if (accept(c.get())) {
      out = c.get();
      break;
    }
  }
  if (!out) {
    // Names the type asked for and, if it differs, the one needed: "@door:Lamp" where a Light is
    // wanted reads: object "door" has no Lamp usable as Light.
    err = "object \"" + std::string(id) + "\" has no " +
          std::string(type.empty() ? (want.empty() ? "such component" : want) : type) +
          (type.empty() || want.empty() || type == want ? "" : " usable as " + std::string(want));
    return false;
  }
  return true;
}

static bool AcceptAny(Component*) { return true; }

// A component reference leads to the object that owns it. Other kinds of value and empty
// references give null.
GameObject* ObjectOfValue(const Value& v) {
  if (v.type() == Value::Type::ObjectRef) return v.AsObjectRef().get();
  if (v.type() == Value::Type::ComponentRef) {
    Component* c = v.AsComponentRef().get();
    return c ? &c->gameObject() : nullptr;
  }
  return nullptr;
}

Component* ComponentOfValue(const Value& v) {
  return v.type() == Value::Type::ComponentRef ? v.AsComponentRef().get() : nullptr;
}

// Resolves an operation's argument as the operation expects it.
static bool ResolveArg(Value& out, const Value& in, ArgKind kind, const std::string& typeName, Resolver& r,
                       std::string& err) {
  switch (kind) {
    case ArgKind::None: out = Value(); return true;
    case ArgKind::Bool:
      // Numbers are accepted as well as booleans, with an integer value of 0 meaning false.
      if (in.IsBool() || in.IsNumber()) {
        out = Value(in.IsBool() ? in.AsBool() : in.AsInt() != 0);
        return true;
      }
      err = std::string("expected true or false, got ") + in.TypeName();
      return false;
    case ArgKind::Int: {
      int i = 0;
      if (!SetInt(i, in, err)) return false;
      out = Value(i);
      return true;
    }
    case ArgKind::Float: {
      double d = 0;
      if (!SetFloat(d, in, err)) return false;
      out = Value(d);
      return true;
    }
    case ArgKind::String: {
      std::string s;
      if (!SetString(s, in, err)) return false;
      out = Value(s);
      return true;
    }
    case ArgKind::Object: {
      GameObject* o = nullptr;
      if (!ResolveObject(o, in, r, err)) return false;
      out = Value(Ref<GameObject>(o));
      return true;
    }
    case ArgKind::Component: {
      Component* c = nullptr;
      if (!ResolveComponent(c, in, r, typeName, AcceptAny, err)) return false;
      out = Value(Ref<Component>(c));
      return true;
    }
    // Lists pass through unchanged, so their elements are not checked or resolved here.
    case ArgKind::List: out = in; return true;
  }
  return false;
}

// The shape of the argument depends on how many the operation takes. With none, the input is
// ignored and out is null; with one, the bare value is used; with more, a list of exactly that
// length is needed. args and argTypes are read by the same index and must stay in step.
bool ResolveOpArgument(const OpInfo& op, const Value& in, Resolver& r, Value& out, std::string& err) {
  if (op.args.empty()) {
    out = Value();
    return true;
  }
  if (op.args.size() == 1) return ResolveArg(out, in, op.args[0], op.argTypes[0], r, err);
  if (!in.IsArray() || in.size() != op.args.size()) {
    err = "expected a list of " + std::to_string(op.args.size()) + " arguments";
    return false;
  }
  Value::Array list;
  for (size_t i = 0; i < op.args.size(); ++i) {
    Value a;
    if (!ResolveArg(a, in.AsArray()[i], op.args[i], op.argTypes[i], r, err)) {
      // Positions count from 1 here, so the second element's failure starts with "argument 2: ".
      err = "argument " + std::to_string(i + 1) + ": " + err;
      return false;
    }
    list.push_back(std::move(a));
  }
  out = Value(std::move(list));
  return true;
}

bool SetEvent(Event& out, const Value& v, Resolver& r, std::string& err) {
  if (!v.IsArray()) {
    err = std::string("expected a list of calls, got ") + v.TypeName();
    return false;
  }
  // Calls gather in a local event that is moved to out only after all have resolved, so one bad
  // call leaves the old event whole.
  Event ev;
  for (size_t i = 0; i < v.size(); ++i) {
    const Value& call = v.AsArray()[i];
    std::string where = "[" + std::to_string(i) + "]";
    const Value* target = call.Find("target");
    const Value* name = call.Find("call");
    if (!call.IsObject() || !target || !name || !name->IsString()) {
      err = where + ": each call needs a \"target\" (\"@id:Type\") and a \"call\"";
      return false;
    }
    // Unknown keys are refused, so a misspelt "arg" is reported rather than passed over.
    for (const auto& [k, _] : call.AsObject()) {
      if (k != "target" && k != "call" && k != "arg") {
        err = where + ": unknown key \"" + k + "\"";
        return false;
      }
    }
    Component* c = nullptr;
    std::string sub;
    if (!ResolveComponent(c, *target, r, {}, AcceptAny, sub)) {
      err = where + ".target: " + sub;
      return false;
    }
    // A null target resolves without error but has no operations, so it is refused here.
    const OpInfo* op = c && c->typeInfo() ? c->typeInfo()->FindOp(name->AsString()) : nullptr;
    if (!op) {
      err = where + ".call: " + (c ? c->typeName() : std::string("the target")) + " has no operation \"" +
            name->AsString() + "\"";
      return false;
    }
    EventCall ec;
    ec.target.Reset(c);
    // The operation is held by pointer into the type's description, which must therefore outlive
    // the event.
    ec.op = op;
    const Value* arg = call.Find("arg");
    if (!op->args.empty() && !arg) {
      err = where + ".arg: " + op->name + " needs an argument";
      return false;
    }
    if (!ResolveOpArgument(*op, arg ? *arg : Value(), r, ec.arg, sub)) {
      err = where + ".arg: " + sub;
      return false;
    }
    ev.calls.push_back(std::move(ec));
  }
  out = std::move(ev);
  return true;
}

// Builds the same list of target, call and arg that SetEvent reads, with the target as a reference
// instead of "@id:Type" text. A null argument is left out.
Value EventToValue(const Event& e) {
  Value::Array a;
  for (const auto& c : e.calls) {
    Value::Object o;
    o.emplace_back("target", Value(c.target));
    o.emplace_back("call", Value(c.op ? c.op->name : std::string()));
    if (!c.arg.IsNull()) o.emplace_back("arg", c.arg);
    a.push_back(Value(std::move(o)));
  }
  return Value(std::move(a));
}

// Makes the calls in list order and skips those whose target is now null. The loop walks the list
// itself, so an operation must not change this event's calls while it runs.
void Event::Invoke() const {
  for (const auto& c : calls) {
    Component* t = c.target.get();
    if (t && c.op) c.op->call(t, c.arg);
  }
}

// Looks the field up by name and leaves conversion and error text to its setter. A component
// without type information is reported like one without the field.
bool SetField(Component& c, std::string_view field, const Value& v, Resolver& r, std::string& err) {
  const TypeInfo* t = c.typeInfo();
  const FieldInfo* f = t ? t->FindField(field) : nullptr;
  if (!f) {
    err = (t ? t->name : std::string("component")) + " has no field \"" + std::string(field) + "\"";
    return false;
  }
  // Fields were registered against the most-derived class.
  return f->set(dynamic_cast<void*>(&c), v, r, err);
}

bool GetField(const Component& c, std::string_view field, Value& out) {
  const TypeInfo* t = c.typeInfo();
  const FieldInfo* f = t ? t->FindField(field) : nullptr;
  if (!f) return false;
  // The cast to void pointer yields the address of the complete object, which can differ from that
  // of its Component base; the getter needs the same address as the setter.
  out = f->get(dynamic_cast<const void*>(&c));
  return true;
}

}  // namespace eng
