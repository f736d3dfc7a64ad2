// The one file that includes the JSON library: parses text into a Value.
#include <nlohmann/json.hpp>

#include "platform/value.h"

namespace eng {

namespace {

Value Convert(const nlohmann::ordered_json& j) {
  using nlohmann::ordered_json;
  switch (j.type()) {
    case ordered_json::value_t::null: return Value();
    case ordered_json::value_t::boolean: return Value(j.get<bool>());
    case ordered_json::value_t::number_integer: return Value(j.get<int64_t>());
    case ordered_json::value_t::number_unsigned: return Value(static_cast<int64_t>(j.get<uint64_t>()));
    case ordered_json::value_t::number_float: return Value(j.get<double>());
    case ordered_json::value_t::string: return Value(j.get<std::string>());
    case ordered_json::value_t::array: {
      Value::Array a;
      a.reserve(j.size());
      for (const auto& e : j) a.push_back(Convert(e));
      return Value(std::move(a));
    }
    case ordered_json::value_t::object: {
      Value::Object o;
      o.reserve(j.size());
      for (auto it = j.begin(); it != j.end(); ++it) o.emplace_back(it.key(), Convert(it.value()));
      return Value(std::move(o));
    }
    default: return Value();
  }
}

// Line and column of a byte offset, for error messages.
std::string Where(std::string_view text, size_t offset) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

bool ParseJson(std::string_view text, Value& out, std::string& error) {
  try {
    auto j = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr,
                                           /*allow_exceptions=*/true, /*ignore_comments=*/true);
    out = Convert(j);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    std::string msg = e.what();
    // Drop the library's "[json.exception.parse_error.101] parse error at line 1, column 2: " prefix.
    auto colon = msg.find(": ");
    std::string detail = colon != std::string::npos ? msg.substr(colon + 2) : msg;
    error = "not valid JSON at " + Where(text, e.byte > 0 ? e.byte - 1 : 0) + ": " + detail;
    return false;
  } catch (const std::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }
}

}  // namespace eng
