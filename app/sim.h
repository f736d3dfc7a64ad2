// The headless simulator: runs a scene at a fixed frame time with a seeded
// generator and an input script, and writes the trace (docs/sim.md).
#pragma once

#include <string>
#include <vector>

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

// Runs the simulator; returns the process exit status (0 ok, 2 bad input).
int RunSimulator(const SimOptions& options);

}  // namespace eng
