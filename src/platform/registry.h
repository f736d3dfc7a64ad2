// The component registry: every component type registers its name, its
// designer fields and the operations that scene-wired events may call. The
// scene loader, the simulator's set/probe/call commands and the docs all use
// this one table.
//
//   class Door : public eng::Component {
//    public:
//     static void Reflect(eng::TypeBuilder<Door>& t) {
//       t.field("keyID", &Door::keyID).field("locked", &Door::locked);
//       t.op("OpenClose", &Door::OpenClose);
//     }
//     ...
//   };
//   ENG_REGISTER_COMPONENT(Door)   // in door.cpp
//
// Field types: bool, int, float, double, std::string, Vec2, Vec3, Quat (Euler
// degrees), Color, enums declared with ENG_ENUM, Ref<GameObject>,
// Ref<Transform>, Ref<AnyComponent>, Event, structs with a static Reflect,
// and std::vector of any of these. Operations take no argument or one
// argument of those scalar or reference types (several arguments are passed
// as a list).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/event.h"
#include "platform/objects.h"
#include "platform/value.h"

namespace eng {

// Finds the targets of "@id" and "@id:Type" references while a scene loads
// (and in simulator scripts).
class Resolver {
 public:
  virtual ~Resolver() = default;
  virtual GameObject* FindObject(std::string_view id) = 0;
  // The engine, for values that load content (sounds, clips).
  virtual Engine* engine() { return nullptr; }
};

// Splits "@id" or "@id:Type"; false when `text` is not a reference.
bool ParseReference(std::string_view text, std::string_view& id, std::string_view& type);

enum class ArgKind { None, Bool, Int, Float, String, Object, Component, List };

// A designer value is set in the scene and never assigned by the code; run-time
// state is what the component itself (or another) changes while it runs.
enum class FieldRole { Designer, State };

struct FieldInfo {
  std::string name;
  std::string typeLabel;
  std::type_index target = typeid(void);  // the referenced component type, for component references
  FieldRole role = FieldRole::Designer;
  std::string unit;  // "s", "units/s", "degrees", ... or empty
  bool hasRange = false;
  double min = 0, max = 0;
  std::function<bool(void* obj, const Value& v, Resolver& r, std::string& err)> set;
  std::function<Value(const void* obj)> get;
};

struct OpInfo {
  std::string name;
  std::vector<ArgKind> args;
  std::vector<std::string> argTypes;  // component type names for Component args
  std::function<void(Component* target, const Value& arg)> call;
};

struct TypeInfo {
  std::string name;
  std::type_index cppType = typeid(void);
  std::function<std::unique_ptr<Component>()> create;  // empty for plain structs
  bool updates = true;  // the type has its own Update (else the frame step passes it by)
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<std::string> duplicates;  // field names registered twice

  const FieldInfo* FindField(std::string_view n) const;
  const OpInfo* FindOp(std::string_view n) const;
};

class Registry {
 public:
  static Registry& Get();
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index t) const;
  std::vector<const TypeInfo*> All() const;
  TypeInfo& Add(std::unique_ptr<TypeInfo> info);
  // What is wrong with the registered types: a type name registered twice, a
  // field name registered twice in one type. Empty when all is well; the
  // executables refuse to start otherwise.
  std::vector<std::string> Problems() const;

 private:
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// ---- value conversion traits ----------------------------------------------

template <class E>
struct EnumNames;  // specialised by ENG_ENUM

template <class T, class = void>
struct FieldTraits;

template <class T>
concept Reflectable = requires { &T::Reflect; };

template <class T>
const TypeInfo& StructInfo();

// The component type a field refers to (through Ref<T> or a list of them).
template <class T>
struct RefTarget {
  static std::type_index type() { return typeid(void); }
};
template <class T>
struct RefTarget<Ref<T>> {
  static std::type_index type() {
    if constexpr (std::is_base_of_v<Component, T>) return typeid(T);
    else return typeid(void);
  }
};
template <class U>
struct RefTarget<std::vector<U>> {
  static std::type_index type() { return RefTarget<U>::type(); }
};

bool SetBool(bool& out, const Value& v, std::string& err);
bool SetInt(int& out, const Value& v, std::string& err);
bool SetFloat(double& out, const Value& v, std::string& err);
bool SetString(std::string& out, const Value& v, std::string& err);
bool SetFloats(float* out, int n, int minN, const Value& v, std::string& err);
bool SetColor(Color& out, const Value& v, std::string& err);
bool SetEnum(int& out, const Value& v, const std::vector<std::string>& names, std::string& err);
// Resolves "@id" (or "@id:Type" when `wantType` is empty) to an object.
bool ResolveObject(GameObject*& out, const Value& v, Resolver& r, std::string& err);
// Resolves "@id:Type" or "@id" to a component accepted by `accept`.
bool ResolveComponent(Component*& out, const Value& v, Resolver& r, std::string_view want,
                      const std::function<bool(Component*)>& accept, std::string& err);
bool SetEvent(Event& out, const Value& v, Resolver& r, std::string& err);
Value EventToValue(const Event& e);

template <>
struct FieldTraits<bool> {
  static const char* Label() { return "bool"; }
  static bool Set(bool& f, const Value& v, Resolver&, std::string& e) { return SetBool(f, v, e); }
  static Value Get(const bool& f) { return Value(f); }
};
template <>
struct FieldTraits<int> {
  static const char* Label() { return "int"; }
  static bool Set(int& f, const Value& v, Resolver&, std::string& e) { return SetInt(f, v, e); }
  static Value Get(const int& f) { return Value(f); }
};
template <>
struct FieldTraits<float> {
  static const char* Label() { return "float"; }
  static bool Set(float& f, const Value& v, Resolver&, std::string& e) {
    double d;
    if (!SetFloat(d, v, e)) return false;
    f = static_cast<float>(d);
    return true;
  }
  static Value Get(const float& f) { return Value(static_cast<double>(f)); }
};
template <>
struct FieldTraits<double> {
  static const char* Label() { return "float"; }
  static bool Set(double& f, const Value& v, Resolver&, std::string& e) { return SetFloat(f, v, e); }
  static Value Get(const double& f) { return Value(f); }
};
template <>
struct FieldTraits<std::string> {
  static const char* Label() { return "string"; }
  static bool Set(std::string& f, const Value& v, Resolver&, std::string& e) { return SetString(f, v, e); }
  static Value Get(const std::string& f) { return Value(f); }
};
template <>
struct FieldTraits<Vec2> {
  static const char* Label() { return "vec2"; }
  static bool Set(Vec2& f, const Value& v, Resolver&, std::string& e) { return SetFloats(&f.x, 2, 2, v, e); }
  static Value Get(const Vec2& f) { return Value(Value::Array{Value(f.x), Value(f.y)}); }
};
template <>
struct FieldTraits<Vec3> {
  static const char* Label() { return "vec3"; }
  static bool Set(Vec3& f, const Value& v, Resolver&, std::string& e) { return SetFloats(&f.x, 3, 3, v, e); }
  static Value Get(const Vec3& f) { return Value(Value::Array{Value(f.x), Value(f.y), Value(f.z)}); }
};
template <>
struct FieldTraits<Quat> {
  static const char* Label() { return "rotation"; }
  static bool Set(Quat& f, const Value& v, Resolver&, std::string& e) {
    Vec3 eul;
    if (!SetFloats(&eul.x, 3, 3, v, e)) return false;
    f = Quat::Euler(eul);
    return true;
  }
  static Value Get(const Quat& f) { return FieldTraits<Vec3>::Get(f.EulerAngles()); }
};
template <>
struct FieldTraits<Color> {
  static const char* Label() { return "color"; }
  static bool Set(Color& f, const Value& v, Resolver&, std::string& e) { return SetColor(f, v, e); }
  static Value Get(const Color& f) {
    return Value(Value::Array{Value(f.r), Value(f.g), Value(f.b), Value(f.a)});
  }
};
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const char* Label() { return "enum"; }
  static bool Set(E& f, const Value& v, Resolver&, std::string& e) {
    int i = static_cast<int>(f);
    if (!SetEnum(i, v, EnumNames<E>::names(), e)) return false;
    f = static_cast<E>(i);
    return true;
  }
  static Value Get(const E& f) { return Value(static_cast<int>(f)); }
};
template <>
struct FieldTraits<Ref<GameObject>> {
  static const char* Label() { return "object"; }
  static bool Set(Ref<GameObject>& f, const Value& v, Resolver& r, std::string& e) {
    GameObject* o = nullptr;
    if (!ResolveObject(o, v, r, e)) return false;
    f.Reset(o);
    return true;
  }
  static Value Get(const Ref<GameObject>& f) { return Value(f); }
};
template <>
struct FieldTraits<Ref<Transform>> {
  static const char* Label() { return "transform"; }
  static bool Set(Ref<Transform>& f, const Value& v, Resolver& r, std::string& e) {
    GameObject* o = nullptr;
    if (!ResolveObject(o, v, r, e)) return false;
    f.Reset(o ? &o->transform() : nullptr);
    return true;
  }
  static Value Get(const Ref<Transform>& f) {
    return Value(Ref<GameObject>(f ? &f->gameObject() : nullptr));
  }
};
template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static std::string Label() { return "component"; }
  static bool Set(Ref<T>& f, const Value& v, Resolver& r, std::string& e) {
    Component* c = nullptr;
    const TypeInfo* want = Registry::Get().Find(typeid(T));
    if (!ResolveComponent(c, v, r, want ? want->name : std::string_view{},
                          [](Component* x) { return dynamic_cast<T*>(x) != nullptr; }, e))
      return false;
    f.Reset(c ? dynamic_cast<T*>(c) : nullptr);
    return true;
  }
  static Value Get(const Ref<T>& f) { return Value(Ref<Component>(f.get())); }
};
template <>
struct FieldTraits<Event> {
  static const char* Label() { return "event"; }
  static bool Set(Event& f, const Value& v, Resolver& r, std::string& e) { return SetEvent(f, v, r, e); }
  static Value Get(const Event& f) { return EventToValue(f); }
};
template <class T>
struct FieldTraits<T, std::enable_if_t<Reflectable<T> && !std::is_base_of_v<Component, T>>> {
  static const char* Label() { return "struct"; }
  static bool Set(T& f, const Value& v, Resolver& r, std::string& e) {
    if (!v.IsObject()) {
      e = std::string("expected an object, got ") + v.TypeName();
      return false;
    }
    const TypeInfo& info = StructInfo<T>();
    for (const auto& [key, val] : v.AsObject()) {
      const FieldInfo* fi = info.FindField(key);
      if (!fi) {
        e = "unknown field \"" + key + "\" of " + info.name;
        return false;
      }
      std::string sub;
      if (!fi->set(&f, val, r, sub)) {
        e = key + ": " + sub;
        return false;
      }
    }
    return true;
  }
  static Value Get(const T& f) {
    Value::Object o;
    for (const auto& fi : StructInfo<T>().fields) o.emplace_back(fi.name, fi.get(&f));
    return Value(std::move(o));
  }
};
template <class U>
struct FieldTraits<std::vector<U>> {
  static std::string Label() { return std::string("list of ") + FieldTraits<U>::Label(); }
  static bool Set(std::vector<U>& f, const Value& v, Resolver& r, std::string& e) {
    if (!v.IsArray()) {
      e = std::string("expected a list, got ") + v.TypeName();
      return false;
    }
    std::vector<U> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      std::string sub;
      if (!FieldTraits<U>::Set(out[i], v.AsArray()[i], r, sub)) {
        e = "[" + std::to_string(i) + "]: " + sub;
        return false;
      }
    }
    f = std::move(out);
    return true;
  }
  static Value Get(const std::vector<U>& f) {
    Value::Array a;
    for (const auto& x : f) a.push_back(FieldTraits<U>::Get(x));
    return Value(std::move(a));
  }
};

// ---- operation argument traits --------------------------------------------

template <class A, class = void>
struct ArgTraits;
template <>
struct ArgTraits<int> {
  static constexpr ArgKind kind = ArgKind::Int;
  static int From(const Value& v) { return static_cast<int>(v.AsInt()); }
};
template <>
struct ArgTraits<float> {
  static constexpr ArgKind kind = ArgKind::Float;
  static float From(const Value& v) { return static_cast<float>(v.AsFloat()); }
};
template <>
struct ArgTraits<bool> {
  static constexpr ArgKind kind = ArgKind::Bool;
  static bool From(const Value& v) { return v.IsNumber() ? v.AsInt() != 0 : v.AsBool(); }
};
template <>
struct ArgTraits<std::string> {
  static constexpr ArgKind kind = ArgKind::String;
  static std::string From(const Value& v) { return v.AsString(); }
};
GameObject* ObjectOfValue(const Value& v);
Component* ComponentOfValue(const Value& v);
template <>
struct ArgTraits<GameObject*> {
  static constexpr ArgKind kind = ArgKind::Object;
  static GameObject* From(const Value& v) { return ObjectOfValue(v); }
};
template <>
struct ArgTraits<Transform*> {
  static constexpr ArgKind kind = ArgKind::Object;
  static Transform* From(const Value& v) {
    GameObject* o = ObjectOfValue(v);
    return o ? &o->transform() : nullptr;
  }
};
template <class T>
struct ArgTraits<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static constexpr ArgKind kind = ArgKind::Component;
  static T* From(const Value& v) {
    if (auto* c = dynamic_cast<T*>(ComponentOfValue(v))) return c;
    GameObject* o = ObjectOfValue(v);
    return o ? o->GetComponent<T>() : nullptr;
  }
};

// ---- the builder ------------------------------------------------------------

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class F, class C>
  TypeBuilder& field(const char* name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>, "a field of another class");
    FieldInfo fi;
    fi.name = name;
    fi.typeLabel = FieldTraits<F>::Label();
    fi.target = RefTarget<F>::type();
    fi.set = [member](void* obj, const Value& v, Resolver& r, std::string& err) {
      return FieldTraits<F>::Set(static_cast<T*>(obj)->*member, v, r, err);
    };
    fi.get = [member](const void* obj) { return FieldTraits<F>::Get(static_cast<const T*>(obj)->*member); };
    Append(std::move(fi));
    return *this;
  }

  // Marks the field registered last: run-time state rather than a designer
  // value; its unit; the range a designer should keep it in.
  TypeBuilder& state() {
    last().role = FieldRole::State;
    return *this;
  }
  TypeBuilder& unit(const char* u) {
    last().unit = u;
    return *this;
  }
  TypeBuilder& range(double lo, double hi) {
    last().hasRange = true;
    last().min = lo;
    last().max = hi;
    return *this;
  }

  // A field read and written through accessors (for values whose change the
  // trace must see, such as a label's text).
  template <class R, class A>
  TypeBuilder& property(const char* name, R (T::*getter)() const, void (T::*setter)(A)) {
    using V = std::decay_t<R>;
    FieldInfo fi;
    fi.name = name;
    fi.typeLabel = FieldTraits<V>::Label();
    fi.set = [setter, getter](void* obj, const Value& v, Resolver& r, std::string& err) {
      V tmp = (static_cast<T*>(obj)->*getter)();
      if (!FieldTraits<V>::Set(tmp, v, r, err)) return false;
      (static_cast<T*>(obj)->*setter)(tmp);
      return true;
    };
    fi.get = [getter](const void* obj) { return FieldTraits<V>::Get((static_cast<const T*>(obj)->*getter)()); };
    Append(std::move(fi));
    return *this;
  }

  template <class R, class... A>
  TypeBuilder& op(const char* name, R (T::*fn)(A...)) {
    OpInfo oi;
    oi.name = name;
    (oi.args.push_back(ArgTraits<std::decay_t<A>>::kind), ...);
    (oi.argTypes.push_back(ArgTypeName<std::decay_t<A>>()), ...);
    oi.call = [fn](Component* target, const Value& arg) {
      auto* self = dynamic_cast<T*>(target);
      if (!self) return;
      Invoke(self, fn, arg, std::index_sequence_for<A...>{});
    };
    info_.ops.push_back(std::move(oi));
    return *this;
  }

  // Takes over the fields and operations registered for a base class.
  template <class Base>
  TypeBuilder& inherit() {
    static_assert(std::is_base_of_v<Base, T>);
    const TypeInfo& b = BaseInfo<Base>();
    for (const auto& f : b.fields) {
      FieldInfo fi = f;
      auto set = f.set;
      auto get = f.get;
      fi.set = [set](void* obj, const Value& v, Resolver& r, std::string& err) {
        return set(static_cast<Base*>(static_cast<T*>(obj)), v, r, err);
      };
      fi.get = [get](const void* obj) { return get(static_cast<const Base*>(static_cast<const T*>(obj))); };
      Replace(std::move(fi));
    }
    for (const auto& o : b.ops) info_.ops.push_back(o);
    return *this;
  }

 private:
  template <class Base>
  static const TypeInfo& BaseInfo() {
    return StructInfo<Base>();
  }
  template <class A>
  static std::string ArgTypeName() {
    if constexpr (std::is_pointer_v<A> && std::is_base_of_v<Component, std::remove_pointer_t<A>>) {
      const TypeInfo* t = Registry::Get().Find(typeid(std::remove_pointer_t<A>));
      return t ? t->name : std::string();
    } else {
      return std::string();
    }
  }
  template <class R, class... A, size_t... I>
  static void Invoke(T* self, R (T::*fn)(A...), const Value& arg, std::index_sequence<I...>) {
    if constexpr (sizeof...(A) == 0) {
      (self->*fn)();
    } else if constexpr (sizeof...(A) == 1) {
      (self->*fn)(ArgTraits<std::decay_t<A>>::From(arg)...);
    } else {
      static const Value kNull;
      auto at = [&arg](size_t i) -> const Value& {
        return i < arg.AsArray().size() ? arg.AsArray()[i] : kNull;
      };
      (self->*fn)(ArgTraits<std::decay_t<A>>::From(at(I))...);
    }
  }
  // A field of the type's own: a second one of the same name is a mistake.
  void Append(FieldInfo fi) {
    if (info_.FindField(fi.name)) info_.duplicates.push_back(fi.name);
    info_.fields.push_back(std::move(fi));
  }
  // A field taken over from a base class, which the type may then register again to change it.
  void Replace(FieldInfo fi) {
    for (auto& f : info_.fields) {
      if (f.name == fi.name) {
        f = std::move(fi);
        return;
      }
    }
    info_.fields.push_back(std::move(fi));
  }
  FieldInfo& last() { return info_.fields.back(); }
  TypeInfo& info_;
};

template <class T>
const TypeInfo& StructInfo() {
  static const TypeInfo info = [] {
    TypeInfo i;
    i.cppType = typeid(T);
    i.name = typeid(T).name();
    TypeBuilder<T> b(i);
    T::Reflect(b);
    return i;
  }();
  return info;
}

template <class T>
bool RegisterComponent(const char* name) {
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->cppType = typeid(T);
  info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  info->updates = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  TypeInfo& ref = Registry::Get().Add(std::move(info));
  TypeBuilder<T> b(ref);
  T::Reflect(b);
  return true;
}

// Sets a field by name; false with `err` for an unknown field or a bad value.
bool SetField(Component& c, std::string_view field, const Value& v, Resolver& r, std::string& err);
// Resolves an operation argument from a scene or script value.
bool ResolveOpArgument(const OpInfo& op, const Value& in, Resolver& r, Value& out, std::string& err);
// Reads a field by name into `out`; false when the field is unknown.
bool GetField(const Component& c, std::string_view field, Value& out);

// docs/components.md: every registered type with its fields and operations.
std::string ComponentsDoc(const Registry& registry);

}  // namespace eng

#define ENG_CONCAT_INNER(a, b) a##b
#define ENG_CONCAT(a, b) ENG_CONCAT_INNER(a, b)
// Registers a component type under its class name (use once, in its .cpp).
#define ENG_REGISTER_COMPONENT(Type) \
  static const bool ENG_CONCAT(kRegistered_, Type) = ::eng::RegisterComponent<Type>(#Type)
// Registers a component type under another name.
#define ENG_REGISTER_COMPONENT_AS(Type, Name) \
  static const bool ENG_CONCAT(kRegistered_, Type) = ::eng::RegisterComponent<Type>(Name)
// Declares the names of an enum's values, in order from 0.
#define ENG_ENUM(E, ...)                                                   \
  template <>                                                              \
  struct eng::EnumNames<E> {                                               \
    static const std::vector<std::string>& names() {                       \
      static const std::vector<std::string> n{__VA_ARGS__};                \
      return n;                                                            \
    }                                                                      \
  }
