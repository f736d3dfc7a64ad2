/*
 * Builds JSON trace lines in one reused buffer and sends them to a file, a callback or both, with
 * the developer log on top. Begin writes the clock and the kind, the chained calls append keys,
 * and End closes the object and flushes it. Since the buffer is shared, a line must be ended
 * before the next one begins.
 */
#include "platform/trace.h"

#include <cstdio>

namespace eng {

Trace::~Trace() { Close(); }

bool Trace::Open(const std::string& path, std::string& error) {
  Close();
  if (path == "-") {
    file_ = stdout;
    // Standard output belongs to the process, so Close flushes it but must not close it.
    ownsFile_ = false;
    return true;
  }
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    error = "cannot write the trace file " + path;
    return false;
  }
  ownsFile_ = true;
  return true;
}

void Trace::Close() {
  if (file_) {
    std::fflush(file_);
    if (ownsFile_) std::fclose(file_);
  }
  file_ = nullptr;
  ownsFile_ = false;
}

// Times to the microsecond, without trailing zeros: 0.12, not 0.12000000000000001.
static void AppendTime(std::string& out, double t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6f", t);
  std::string s(buf);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // A tiny negative time such as -0.0000001 prints as "-0.000000" and is trimmed to "-0".
  if (s == "-0") s = "0";
  out += s;
}

Trace::Line Trace::Begin(std::string_view kind) {
  line_.clear();
  // With no file and no sink the line carries a null trace, which turns the chained calls and End
  // into no-ops, so callers need not test enabled() first.
  if (!enabled()) return Line(nullptr);
  line_ += "{\"t\":";
  AppendTime(line_, time_);
  line_ += ",\"rt\":";
  AppendTime(line_, realTime_);
  line_ += ",\"frame\":";
  line_ += std::to_string(frame_);
  line_ += ",\"ev\":";
  AppendJsonString(line_, kind);
  return Line(this);
}

void Trace::Line::Key(std::string_view key) {
  trace_->line_ += ',';
  AppendJsonString(trace_->line_, key);
  trace_->line_ += ':';
}

Trace::Line& Trace::Line::Str(std::string_view key, std::string_view v) {
  if (!trace_) return *this;
  Key(key);
  AppendJsonString(trace_->line_, v);
  return *this;
}

Trace::Line& Trace::Line::Num(std::string_view key, double v) {
  if (!trace_) return *this;
  Key(key);
  AppendJsonNumber(trace_->line_, v);
  return *this;
}

Trace::Line& Trace::Line::Int(std::string_view key, int64_t v) {
  if (!trace_) return *this;
  Key(key);
  trace_->line_ += std::to_string(v);
  return *this;
}

Trace::Line& Trace::Line::Bool(std::string_view key, bool v) {
  if (!trace_) return *this;
  Key(key);
  trace_->line_ += v ? "true" : "false";
  return *this;
}

Trace::Line& Trace::Line::Val(std::string_view key, const Value& v) {
  if (!trace_) return *this;
  Key(key);
  v.AppendJson(trace_->line_);
  return *this;
}

void Trace::Line::End() {
  if (!trace_) return;
  trace_->line_ += '}';
  trace_->Flush();
}

void Trace::Flush() {
  if (file_) {
    std::fwrite(line_.data(), 1, line_.size(), file_);
    std::fputc('\n', file_);
  }
  // The callback gets the line without its newline, as a reference to the shared buffer that the
  // next Begin clears; a sink that keeps the text must copy it.
  if (sink_) sink_(line_);
}

void Log::Info(std::string_view text) {
  last_.assign(text);
  // Quiet silences stderr only; the last line and the trace still receive the text.
  if (!quiet_) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
  }
  trace_.Begin("log").Str("text", text).End();
}

void Log::ConfigError(std::string_view file, std::string_view object, std::string_view field,
                      std::string_view message) {
  // The count is the only difference from Problem, which reports without counting.
  ++configErrors_;
  Problem(file, object, field, message);
}

void Log::Problem(std::string_view file, std::string_view object, std::string_view field,
                  std::string_view message) {
  std::string line;
  // Builds for example: menu.json: object "Play", field "color": message. An empty file name
  // becomes "scene", and empty object or field parts are left out with their punctuation.
  line += file.empty() ? "scene" : file;
  line += ": ";
  if (!object.empty()) {
    line += "object \"";
    line += object;
    line += "\"";
    if (!field.empty()) {
      line += ", field \"";
      line += field;
      line += "\"";
    }
    line += ": ";
  } else if (!field.empty()) {
    line += "field \"";
    line += field;
    line += "\": ";
  }
  line += message;
  Info(line);
  if (problemSink_) problemSink_(line);
}

}  // namespace eng
