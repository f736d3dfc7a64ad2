#include "platform/prefs.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/trace.h"
#include "platform/value.h"

namespace eng {

// File format: {"version": 1, "values": {"key": {"int": 1}, "key2": {"float": 0.5},
// "key3": {"string": "Game"}}}.

namespace {

// The names a damaged store is set aside under: "<file>.damaged", then
// ".damaged.2" up to ".damaged.5"; with all of them taken, the oldest is
// replaced, so a second damage never overwrites the first.
constexpr int kAsideCopies = 5;

std::string AsideName(const std::string& path) {
  std::string oldest;
  struct timespec oldestTime {};
  for (int i = 1; i <= kAsideCopies; ++i) {
    std::string name = path + ".damaged" + (i == 1 ? "" : "." + std::to_string(i));
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0) return name;
    if (oldest.empty() || st.st_mtim.tv_sec < oldestTime.tv_sec ||
        (st.st_mtim.tv_sec == oldestTime.tv_sec && st.st_mtim.tv_nsec < oldestTime.tv_nsec)) {
      oldest = name;
      oldestTime = st.st_mtim;
    }
  }
  return oldest;
}

// The key a damaged entry line names, as far as it can be read ("" when none).
std::string KeyOfLine(std::string_view line) {
  size_t a = line.find('"');
  if (a == std::string_view::npos) return "";
  size_t b = line.find('"', a + 1);
  if (b == std::string_view::npos || b - a - 1 > 64) return "";
  return std::string(line.substr(a + 1, b - a - 1));
}

}  // namespace

bool Prefs::ReadEntry(const std::string& key, const Value& entry) {
  if (!entry.IsObject() || entry.size() != 1) return false;
  const auto& [type, v] = entry.AsObject()[0];
  if (type == "int" && v.IsInt() && v.AsInt() >= INT_MIN && v.AsInt() <= INT_MAX) {
    values_[key] = static_cast<int>(v.AsInt());
  } else if (type == "float" && v.IsNumber() && std::isfinite(static_cast<float>(v.AsFloat()))) {
    values_[key] = static_cast<float>(v.AsFloat());
  } else if (type == "string" && v.IsString()) {
    values_[key] = v.AsString();
  } else {
    return false;
  }
  return true;
}

void Prefs::Open(const std::string& path) {
  ++revision_;
  path_ = path;
  writable_ = true;
  values_.clear();
  // The game opens its store once, at start: the moment to clear what writes
  // a crash interrupted left in the data directory (the store's and the save's).
  Files::RemoveInterruptedWrites(Files::DirName(path));
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return;  // no store yet
  // A file that cannot be read is left as it is: the store then lives in
  // memory only, so nothing overwrites what the player may still want.
  auto keep = [&](const std::string& why) {
    values_.clear();
    writable_ = false;
    log_.Info("preferences: " + why + "; the store is kept in memory only and " + path + " is left as it is");
  };
  // A damaged file is set aside (a copy for whoever wants to look) and the
  // store goes on with the entries that read; those are written at once, so
  // they survive the next start.
  auto damaged = [&](const std::string& why, const std::vector<std::string>& dropped) {
    std::string backup = AsideName(path);
    if (std::rename(path.c_str(), backup.c_str()) != 0) {
      keep(path + " is damaged (" + why + ") and cannot be set aside as " + backup + " (" + std::strerror(errno) + ")");
      return;
    }
    std::string what;
    for (size_t i = 0; i < dropped.size() && i < 16; ++i) {
      what += i ? ", " : "";
      std::string quoted;
      AppendJsonString(quoted, dropped[i]);
      what += quoted;
    }
    if (dropped.size() > 16) what += " and " + std::to_string(dropped.size() - 16) + " more";
    log_.Info("preferences: " + path + " is damaged (" + why + "); kept it as " + backup +
              (values_.empty() ? std::string("; started from an empty store")
                               : "; dropped " + (what.empty() ? std::string("what did not read") : what) +
                                     " and kept the other " + std::to_string(values_.size()) + " entries"));
    if (!values_.empty()) Save();
  };
  if (!S_ISREG(st.st_mode)) return keep(path + " is not a regular file");
  if (static_cast<unsigned long long>(st.st_size) > file_kinds::kPrefs.maxBytes)
    return damaged("larger than a preference store may be", {});
  std::string text, error;
  if (!Files::ReadText(path, text, error, file_kinds::kPrefs)) return keep(error);
  std::vector<std::string> dropped;
  Value root;
  if (ParseJson(text, root, error)) {
    const Value* vals = root.Find("values");
    if (!root.IsObject() || !vals || !vals->IsObject()) return damaged("no \"values\" object", {});
    for (const auto& [key, entry] : vals->AsObject())
      if (!ReadEntry(key, entry)) dropped.push_back(key);
    if (!dropped.empty()) damaged("an entry with a bad type or value", dropped);
    return;
  }
  // Not JSON as a whole: the store writes one entry a line, so each line
  // that still reads as `"key": {type: value}` is kept.
  const std::string whole = error;
  size_t at = 0, line = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view l(text.data() + at, end - at);
    at = end + 1;
    if (++line == 1) continue;  // the store's opening: {"version":1,"values":{
    while (!l.empty() && (l.back() == ',' || l.back() == ' ' || l.back() == '\r')) l.remove_suffix(1);
    while (!l.empty() && l.front() == ' ') l.remove_prefix(1);
    if (l.empty() || l == "}}") continue;
    Value one;
    std::string ignored;
    if (ParseJson("{" + std::string(l) + "}", one, ignored) && one.IsObject() && one.size() == 1 &&
        ReadEntry(one.AsObject()[0].first, one.AsObject()[0].second))
      continue;
    std::string key = KeyOfLine(l);
    dropped.push_back(key.empty() ? "line " + std::to_string(line) : key);
  }
  damaged(whole, dropped);
}

// The fallback covers absent keys only. A key held with another type reads as zero: if "volume"
// holds the float 0.5, GetInt("volume", 5) gives 0, not 5.
int Prefs::GetInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return 0;
}

float Prefs::GetFloat(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return 0.0f;
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string();
}

bool Prefs::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Prefs::SetInt(std::string_view key, int value) {
  Store(key, value);
  trace_.Begin("prefs").Str("key", key).Str("type", "int").Int("value", value).End();
}

void Prefs::SetFloat(std::string_view key, float value) {
  Store(key, value);
  trace_.Begin("prefs").Str("key", key).Str("type", "float").Num("value", value).End();
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  Store(key, std::string(value));
  trace_.Begin("prefs").Str("key", key).Str("type", "string").Str("value", value).End();
}

void Prefs::Seed(std::string_view key, std::variant<int, float, std::string> value) {
  ++revision_;
  values_[std::string(key)] = std::move(value);
  Save();
}

void Prefs::Store(std::string_view key, Stored v) {
  ++revision_;
  // The map's transparent comparison lets find take the view directly, so a key string is built
  // only for a new entry. An existing key may change type here.
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(v));
  } else {
    it->second = std::move(v);
  }
  Save();
}

void Prefs::Save() {
  if (path_.empty() || !writable_) return;
  std::string out = "{\"version\":1,\"values\":{";
  bool first = true;
  for (const auto& [key, v] : values_) {
    if (!first) out += ',';
    first = false;
    out += "\n  ";
    AppendJsonString(out, key);
    out += ":{";
    if (auto* i = std::get_if<int>(&v)) {
      out += "\"int\":" + std::to_string(*i);
    } else if (auto* f = std::get_if<float>(&v)) {
      out += "\"float\":";
      char buf[32];
      // Nine significant digits are enough to read back the same float: 0.1f is written as
      // 0.100000001.
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*f));
      // JSON has no infinity or NaN, so such a value is stored as 0 in the file while the map
      // keeps it until the next Open.
      out += std::isfinite(*f) ? buf : "0";
    } else {
      out += "\"string\":";
      AppendJsonString(out, std::get<std::string>(v));
    }
    out += '}';
  }
  out += "\n}}\n";
  std::string error;
  // A failed write is only logged. The map keeps the new value, and the next change writes the
  // whole store again.
  if (!Files::WriteTextAtomic(path_, out, error)) log_.Info("preferences: " + error);
}

}  // namespace eng
