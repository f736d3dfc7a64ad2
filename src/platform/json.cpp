// The one file that includes the JSON library: parses text into a Value.
#include <nlohmann/json.hpp>

#include <cstdint>

#include "platform/value.h"

namespace eng {

namespace {

Value Convert(const nlohmann::ordered_json& j) {
  using nlohmann::ordered_json;
  switch (j.type()) {
    case ordered_json::value_t::null: return Value();
    case ordered_json::value_t::boolean: return Value(j.get<bool>());
    case ordered_json::value_t::number_integer: return Value(j.get<int64_t>());
    case ordered_json::value_t::number_unsigned: {
      // Above the integer range: kept as the number it is, never wrapped.
      uint64_t u = j.get<uint64_t>();
      if (u > static_cast<uint64_t>(INT64_MAX)) return Value(static_cast<double>(u));
      return Value(static_cast<int64_t>(u));
    }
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

// The offset of the first bracket that opens more than kMaxJsonDepth levels,
// or npos. Strings and comments are skipped; anything malformed is left to
// the parser to report.
size_t TooDeepAt(std::string_view text) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

}  // namespace

bool ParseJson(std::string_view text, Value& out, std::string& error) {
  // The conversion (and everything that walks a Value) recurses: a limit on
  // the nesting keeps a damaged or hostile file from exhausting the stack.
  if (size_t at = TooDeepAt(text); at != std::string_view::npos) {
    error = "not valid JSON at " + Where(text, at) + ": lists and objects nest deeper than " +
            std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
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
