// The trace: one JSON object per line for every observable change at the
// engine boundary, each with the scene time, the real time since start and
// the frame. See docs/sim.md for the kinds and their keys.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/value.h"

namespace eng {

class Trace {
 public:
  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Writes to a file (replaced) or, with "-", to standard output.
  bool Open(const std::string& path, std::string& error);
  // Sends every line to a callback as well (tests, the windowed game's console).
  void SetSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
  bool enabled() const { return file_ != nullptr || static_cast<bool>(sink_); }
  void Close();

  void SetClock(double time, double realTime, uint64_t frame) {
    time_ = time;
    realTime_ = realTime;
    frame_ = frame;
  }

  // Builds one line: trace.Begin("prefs").Str("key", k).Num("value", 1).End();
  class Line {
   public:
    Line& Str(std::string_view key, std::string_view v);
    Line& Num(std::string_view key, double v);
    Line& Int(std::string_view key, int64_t v);
    Line& Bool(std::string_view key, bool v);
    Line& Val(std::string_view key, const Value& v);
    void End();

   private:
    friend class Trace;
    explicit Line(Trace* t) : trace_(t) {}
    void Key(std::string_view key);
    Trace* trace_;
  };
  Line Begin(std::string_view kind);

 private:
  void Flush();
  std::FILE* file_ = nullptr;
  bool ownsFile_ = false;
  std::function<void(const std::string&)> sink_;
  std::string line_;
  double time_ = 0, realTime_ = 0;
  uint64_t frame_ = 0;
};

// The developer log: stderr and the trace ("log" lines).
class Log {
 public:
  explicit Log(Trace& trace) : trace_(trace) {}
  void Info(std::string_view text);
  // A configuration error of a scene or content file: "file: object "x", field "y": message".
  void ConfigError(std::string_view file, std::string_view object, std::string_view field,
                   std::string_view message);
  // A content problem a component finds while it runs (a missing reference, a
  // list too short): the same line, but the scene still counts as loaded.
  void Problem(std::string_view file, std::string_view object, std::string_view field,
               std::string_view message);
  int configErrors() const { return configErrors_; }
  // Also hands every configuration error's and problem's line to a callback (horror check).
  void SetProblemSink(std::function<void(const std::string&)> sink) { problemSink_ = std::move(sink); }
  void SetQuiet(bool q) { quiet_ = q; }
  const std::string& lastLine() const { return last_; }

 private:
  Trace& trace_;
  int configErrors_ = 0;
  bool quiet_ = false;
  std::string last_;
  std::function<void(const std::string&)> problemSink_;
};

}  // namespace eng
