// A small dynamic value: what scene files, input scripts, preference files and
// the trace carry. JSON is parsed into it in one place (json.cpp), so the
// heavy JSON library stays out of every other file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/handle.h"

namespace eng {

class GameObject;
class Component;

class Value {
 public:
  enum class Type { Null, Bool, Int, Float, String, Array, Object, ObjectRef, ComponentRef };
  using Array = std::vector<Value>;
  using Member = std::pair<std::string, Value>;
  using Object = std::vector<Member>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : type_(Type::Bool), i_(b ? 1 : 0) {}
  Value(int i) : type_(Type::Int), i_(i) {}
  Value(int64_t i) : type_(Type::Int), i_(i) {}
  Value(float f) : type_(Type::Float), f_(f) {}
  Value(double f) : type_(Type::Float), f_(f) {}
  Value(const char* s) : type_(Type::String), s_(s) {}
  Value(std::string s) : type_(Type::String), s_(std::move(s)) {}
  Value(std::string_view s) : type_(Type::String), s_(s) {}
  Value(Array a) : type_(Type::Array), a_(std::make_shared<Array>(std::move(a))) {}
  Value(Object o) : type_(Type::Object), o_(std::make_shared<Object>(std::move(o))) {}
  Value(Ref<GameObject> r) : type_(Type::ObjectRef), obj_(std::move(r)) {}
  Value(Ref<Component> r) : type_(Type::ComponentRef), comp_(std::move(r)) {}

  Type type() const { return type_; }
  bool IsNull() const { return type_ == Type::Null; }
  bool IsBool() const { return type_ == Type::Bool; }
  bool IsInt() const { return type_ == Type::Int; }
  bool IsFloat() const { return type_ == Type::Float; }
  bool IsNumber() const { return type_ == Type::Int || type_ == Type::Float; }
  bool IsString() const { return type_ == Type::String; }
  bool IsArray() const { return type_ == Type::Array; }
  bool IsObject() const { return type_ == Type::Object; }

  bool AsBool() const { return i_ != 0; }
  int64_t AsInt() const { return type_ == Type::Float ? static_cast<int64_t>(f_) : i_; }
  double AsFloat() const { return type_ == Type::Int ? static_cast<double>(i_) : f_; }
  const std::string& AsString() const { return s_; }
  const Array& AsArray() const;
  const Object& AsObject() const;
  Array& MutableArray();
  Object& MutableObject();
  const Ref<GameObject>& AsObjectRef() const { return obj_; }
  const Ref<Component>& AsComponentRef() const { return comp_; }

  // Object member lookup; nullptr when absent or when this is not an object.
  const Value* Find(std::string_view key) const;
  void Set(std::string key, Value v);
  size_t size() const;

  // Name of the type for error messages: "an integer", "a string", ...
  const char* TypeName() const;
  // Compact JSON text. References print as their object's scene id.
  std::string ToJson() const;
  void AppendJson(std::string& out) const;

 private:
  Type type_ = Type::Null;
  int64_t i_ = 0;
  double f_ = 0;
  std::string s_;
  std::shared_ptr<Array> a_;
  std::shared_ptr<Object> o_;
  Ref<GameObject> obj_;
  Ref<Component> comp_;
};

// Appends `s` as a quoted JSON string.
void AppendJsonString(std::string& out, std::string_view s);
// Appends a number in the shortest form that reads back the same double.
void AppendJsonNumber(std::string& out, double d);

// Lists and objects nest at most this deep in the JSON the game reads.
inline constexpr int kMaxJsonDepth = 256;
// Parses JSON (comments allowed). On failure returns false and sets `error`
// to a message with the line and column. Deeper nesting than kMaxJsonDepth
// is an error.
bool ParseJson(std::string_view text, Value& out, std::string& error);

}  // namespace eng
