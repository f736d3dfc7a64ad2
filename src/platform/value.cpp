/*
 * Implements the dynamic value's container access and its JSON output. Lists and objects sit
 * behind shared pointers, so copies of a value share storage until one is reached through
 * MutableArray or MutableObject, which detach it first; Set relies on that. Output is a recursive
 * walk in which AppendJson extends one caller-owned string and hands text and numbers to two free
 * functions, which keep the result valid JSON even for malformed UTF-8 or non-finite numbers.
 */
#include "platform/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/objects.h"

namespace eng {

namespace {
// Handed out by reference for values that hold no container, so callers can loop without checking
// the type.
const Value::Array kEmptyArray;
const Value::Object kEmptyObject;
}  // namespace

const Value::Array& Value::AsArray() const { return a_ ? *a_ : kEmptyArray; }
const Value::Object& Value::AsObject() const { return o_ ? *o_ : kEmptyObject; }

// A value of another type becomes an empty list, losing what it held. A shared list is cloned
// before writing, so other copies keep their contents. Copying the value afterwards shares the
// storage again, and a reference kept from here would then write into both.
Value::Array& Value::MutableArray() {
  if (type_ != Type::Array) {
    *this = Value(Array{});
  } else if (a_.use_count() > 1) {
    a_ = std::make_shared<Array>(*a_);
  }
  return *a_;
}

Value::Object& Value::MutableObject() {
  if (type_ != Type::Object) {
    *this = Value(Object{});
  } else if (o_.use_count() > 1) {
    o_ = std::make_shared<Object>(*o_);
  }
  return *o_;
}

const Value* Value::Find(std::string_view key) const {
  if (type_ != Type::Object || !o_) return nullptr;
  for (const auto& m : *o_) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

// Replaces the first member with this key where it stands, or appends a new one; the scan is
// linear and members print in stored order.
void Value::Set(std::string key, Value v) {
  auto& obj = MutableObject();
  for (auto& m : obj) {
    if (m.first == key) {
      m.second = std::move(v);
      return;
    }
  }
  obj.emplace_back(std::move(key), std::move(v));
}

size_t Value::size() const {
  if (type_ == Type::Array) return AsArray().size();
  if (type_ == Type::Object) return AsObject().size();
  return 0;
}

const char* Value::TypeName() const {
  switch (type_) {
    case Type::Null: return "null";
    case Type::Bool: return "a boolean";
    case Type::Int: return "an integer";
    case Type::Float: return "a number";
    case Type::String: return "a string";
    case Type::Array: return "a list";
    case Type::Object: return "an object";
    case Type::ObjectRef: return "an object reference";
    case Type::ComponentRef: return "a component reference";
  }
  return "?";
}

namespace {

// The length of the well-formed UTF-8 sequence at s[i], 0 when it is not one
// (a stray continuation byte, a truncated or overlong sequence, a surrogate).
size_t Utf8Length(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char c = b(0);
  // The lead byte's high bits give the length: 0xC3 >> 5 is 0x6, so two bytes. A stray 0xA9
  // matches no pattern and gives 0.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  // Has to come before the loop, which reads up to s[i + n - 1].
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(k) & 0xC0) != 0x80) return 0;
  if (n == 2 && c < 0xC2) return 0;                              // overlong
  if (n == 3 && c == 0xE0 && b(1) < 0xA0) return 0;              // overlong
  if (n == 3 && c == 0xED && b(1) >= 0xA0) return 0;             // surrogate
  // F0 followed by less than 90 is overlong; F4 90 and above would pass U+10FFFF.
  if (n == 4 && ((c == 0xF0 && b(1) < 0x90) || c > 0xF4 || (c == 0xF4 && b(1) >= 0x90))) return 0;
  return n;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = Utf8Length(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // bytes that are not UTF-8 print as U+FFFD
      // Skips a single byte, so C3 28 prints U+FFFD and then the intact parenthesis.
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(s.data() + i, n);
      i += n;
      continue;
    }
    ++i;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void AppendJsonNumber(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  // Also catches negative zero, which would otherwise print as -0.
  if (d == 0) {
    out += '0';
    return;
  }
  char buf[40];
  // The shortest of the usual precisions that reads back exactly.
  for (int prec : {6, 9, 12, 15, 17}) {
    // 0.1 stops at 6 digits; 1.0 / 3 still differs at 15 and takes 17, which is enough for any
    // double.
    std::snprintf(buf, sizeof buf, "%.*g", prec, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  out += buf;
}

static void AppendRefName(std::string& out, const GameObject* obj) {
  if (!obj) {
    out += "null";
    return;
  }
  AppendJsonString(out, obj->traceName());
}

void Value::AppendJson(std::string& out) const {
  switch (type_) {
    case Type::Null: out += "null"; break;
    case Type::Bool: out += i_ ? "true" : "false"; break;
    case Type::Int: out += std::to_string(i_); break;
    case Type::Float: AppendJsonNumber(out, f_); break;
    case Type::String: AppendJsonString(out, s_); break;
    case Type::Array: {
      out += '[';
      bool first = true;
      for (const auto& v : AsArray()) {
        if (!first) out += ',';
        first = false;
        v.AppendJson(out);
      }
      out += ']';
      break;
    }
    case Type::Object: {
      out += '{';
      bool first = true;
      for (const auto& m : AsObject()) {
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, m.first);
        out += ':';
        m.second.AppendJson(out);
      }
      out += '}';
      break;
    }
    case Type::ObjectRef: AppendRefName(out, obj_.get()); break;
    case Type::ComponentRef: {
      // A component prints as its owner, so it and its object give the same text.
      Component* c = comp_.get();
      AppendRefName(out, c ? &c->gameObject() : nullptr);
      break;
    }
  }
}

std::string Value::ToJson() const {
  std::string out;
  AppendJson(out);
  return out;
}

}  // namespace eng
