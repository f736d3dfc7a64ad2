// The headless simulator: runs a scene at a fixed frame time with a seeded
// generator and an input script, and writes the trace (docs/sim.md).
#pragma once

#include <string>
#include <vector>

#include "platform/value.h"

namespace eng {

struct SimOptions {
  std::string scene;       // build index, scene name or scene file
  std::string script;      // input script file ("" for none)
  double seconds = -1;     // how long to run; default: last step + 1 s, else 10 s
  std::string tracePath;   // "" for none, "-" for standard output
  std::string dataDir;     // "" for a fresh temporary directory
  std::string lang;        // "" for the script's, else "en"
  long long seed = -1;     // -1 for the script's, else 1
  double dt = -1;          // -1 for the script's, else 0.02
  std::string contentDir;  // "" for the build's content directory
  bool quiet = false;      // keep the developer log off stderr
};

class Engine;

// Seeds are read as numbers: whole ones from 0 to 2^53 are exact, and only
// those are seeds (the command line's --seed and a script's "seed").
inline constexpr double kMaxSeed = 9007199254740992.0;
bool IsSeed(double d);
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
    std::string kind;  // press, axis, pointer, call, set, probe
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

// Runs the simulator; returns the process exit status (0 ok, 2 bad input).
int RunSimulator(const SimOptions& options);

// Parses "sim SCENE --script FILE ..." arguments (without "sim").
bool ParseSimArgs(const std::vector<std::string>& args, SimOptions& out, std::string& error);

}  // namespace eng
