// Input scripts (docs/sim.md) replayed on an engine, and the loading of a
// scene named on a command line: what the simulator and the window share.
#pragma once

#include <string>
#include <vector>

#include "platform/value.h"

namespace eng {

class Engine;

// Seeds are read as numbers: whole ones from 0 to 2^53 are exact, and only
// those are seeds (the command line's --seed and a script's "seed").
inline constexpr double kMaxSeed = 9007199254740992.0;
bool IsSeed(double d);
// The frame time a run may step at: from a millisecond (a thousand frames a
// simulated second, so no frame time keeps a run of a few seconds going for
// hours) to a second.
inline constexpr double kMinFrameTime = 0.001;
inline constexpr double kMaxFrameTime = 1.0;
inline bool IsFrameTime(double dt) { return dt >= kMinFrameTime && dt <= kMaxFrameTime; }
// The frames a run of `seconds` at steps of `dt` takes; false, with `error`
// set, for a run of more than 10^12 frames.
bool FrameCount(double seconds, double dt, long long& frames, std::string& error);

// An input script (docs/sim.md) replayed on an engine, frame by frame: the
// simulator's, and the windowed game's --script.
class ScriptPlayer {
 public:
  // Reads and checks the script; false with a message naming the file (and step).
  bool Load(const std::string& file, std::string& error);
  // The whole script (dt, seed, lang, prefs, screen); null before a load.
  const Value& root() const { return root_; }
  // The time of the last step, -1 without steps.
  double lastStepTime() const { return steps_.empty() ? -1.0 : steps_.back().at; }
  bool finished() const { return next_ >= steps_.size(); }
  // Installs the engine's frame hook that applies the due steps.
  void Attach(Engine& engine);
  void Detach();
  // Before each frame: raises the presses and picks the other steps due by
  // `upcomingTime`, the engine's real time once the coming frame has begun.
  void BeforeFrame(double upcomingTime);
  // 0 while every step applied; 2 once a step failed (its message went to stderr).
  int status() const { return status_; }

 private:
  struct Step {
    double at = 0;
    size_t index = 0;
    std::string kind;  // press, axis, pointer, call, set, probe, device, nav
    Value command;  // the step as the script wrote it
  };
  void ApplyDue(Engine& engine);
  std::string file_;
  Value root_;
  std::vector<Step> steps_;
  std::vector<const Step*> now_;
  size_t next_ = 0;
  int status_ = 0;
  Engine* engine_ = nullptr;
};

// Loads a scene named on a command line, at once: a build index, a scene
// name or a scene file. A name that matches nothing sets `error`; a file that
// cannot be read returns false with the reason in the developer log.
bool LoadSceneArgument(Engine& engine, const std::string& scene, std::string& error);

}  // namespace eng
