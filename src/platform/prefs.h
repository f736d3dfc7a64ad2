// The persistent key-value preferences store: integer, float and string
// values by key. Absent keys read 0, 0.0 and "". Every write is visible at
// once and replaces the store's file atomically. A damaged file is reported in
// the developer log and kept aside as "<file>.damaged" (".damaged.2" and on, at
// most five, the oldest replaced after that); the store keeps every entry that
// still reads (line by line when the file is no longer JSON as a whole), names
// the ones it drops, and writes the rest at once.
// A file that cannot be read or set aside is left untouched and the store
// lives in memory only for the session.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class Log;
class Trace;
class Value;

class Prefs {
 public:
  Prefs(Log& log, Trace& trace) : log_(log), trace_(trace) {}

  // Opens the store kept in `path` (an absent file is an empty store), first
  // removing the temporaries of interrupted writes from its directory.
  void Open(const std::string& path);
  // Keeps values in memory only (no file).
  void OpenInMemory() { path_.clear(); values_.clear(); }
  // False when the file is left untouched (see above): writes stay in memory.
  bool writable() const { return writable_ && !path_.empty(); }
  const std::string& path() const { return path_; }

  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  bool HasKey(std::string_view key) const;

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  // Writes without tracing or saving (the simulator's initial values).
  void Seed(std::string_view key, std::variant<int, float, std::string> value);
  size_t size() const { return values_.size(); }
  // Changes with every write and open: readers that derive state from the
  // store (the window's key bindings) rebuild it only when this moves.
  uint64_t revision() const { return revision_; }

 private:
  using Stored = std::variant<int, float, std::string>;
  void Store(std::string_view key, Stored v);
  // Takes one stored entry ({"int": 1}, ...); false when it does not read.
  bool ReadEntry(const std::string& key, const Value& entry);
  void Save();

  Log& log_;
  Trace& trace_;
  std::string path_;
  bool writable_ = true;
  std::map<std::string, Stored, std::less<>> values_;
  uint64_t revision_ = 0;
};

}  // namespace eng
