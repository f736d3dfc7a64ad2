/*
 * Keeps typed values by key in memory and mirrors them to one JSON file. Open fills the map from
 * disk, the getters read only the map, and a change goes into the map first and then through Save,
 * which rewrites the whole file. path_ and writable_ together decide whether Save touches the
 * disk, so changes made before Open stay in memory. revision_ moves with each change, which lets
 * readers notice it without comparing values.
 */
#include "platform/prefs.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/trace.h"
#include "platform/value.h"

namespace eng {

// File format: {"version": 1, "values": {"key": {"int": 1}, "key2": {"float": 0.5},
// "key3": {"string": "Game"}}}.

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
  // The rename frees path for the next Save, so writable_ stays true. If it fails, keep turns
  // writing off, because Save would otherwise replace the only copy. Clearing the map also drops
  // entries loaded before the bad one: a file is taken whole or not at all.
  auto damaged = [&](const std::string& why) {
    values_.clear();
    std::string backup = path + ".damaged";
    if (std::rename(path.c_str(), backup.c_str()) != 0) {
      keep(path + " is damaged (" + why + ") and cannot be set aside as " + backup + " (" + std::strerror(errno) + ")");
      return;
    }
    log_.Info("preferences: " + path + " is damaged (" + why + "); kept it as " + backup +
              " and started from an empty store");
  };
  if (!S_ISREG(st.st_mode)) return keep(path + " is not a regular file");
  // Checked before reading, so an oversized file is set aside without being loaded.
  if (static_cast<unsigned long long>(st.st_size) > file_kinds::kPrefs.maxBytes)
    return damaged("larger than a preference store may be");
  std::string text, error;
  if (!Files::ReadText(path, text, error, file_kinds::kPrefs)) return keep(error);
  Value root;
  if (!ParseJson(text, root, error)) return damaged(error);
  const Value* vals = root.Find("values");
  if (!root.IsObject() || !vals || !vals->IsObject()) return damaged("no \"values\" object");
  for (const auto& [key, entry] : vals->AsObject()) {
    if (!entry.IsObject() || entry.size() != 1) return damaged("entry \"" + key + "\" is not {type: value}");
    const auto& [type, v] = entry.AsObject()[0];
    // A value outside the int range, such as 2147483648, matches no branch and so marks the whole
    // file as damaged.
    if (type == "int" && v.IsInt() && v.AsInt() >= INT_MIN && v.AsInt() <= INT_MAX) {
      values_[key] = static_cast<int>(v.AsInt());
    } else if (type == "float" && v.IsNumber() && std::isfinite(static_cast<float>(v.AsFloat()))) {
      values_[key] = static_cast<float>(v.AsFloat());
    } else if (type == "string" && v.IsString()) {
      values_[key] = v.AsString();
    } else {
      return damaged("entry \"" + key + "\" has a bad type or value");
    }
  }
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
