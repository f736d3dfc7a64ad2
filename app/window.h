// The windowed game: window, frame loop with pacing, input devices, drawing,
// screenshots, input-script replay and the trace.
#pragma once

#include <string>
#include <vector>

namespace render {

struct GameOptions {
  std::string scene;       // "" for the build list's index 0
  std::string lang;        // "" for the environment's
  std::string dataDir;     // "" for the user's data directory
  long long seed = -1;     // -1: the script's, else from the clock
  std::string script;      // input script replayed in the window
  std::string tracePath;   // "" for none, "-" for standard output
  std::string screenshot;  // PNG written at `at` seconds of scene time, then exit
  double at = 0;
  int width = 1280, height = 720;
  bool fullscreen = false;
  std::string contentDir;  // "" for the build's
};

// Runs the game; returns the process exit status (0 ok, 1 no window or GL,
// 2 bad input).
int RunGame(const GameOptions& options);

}  // namespace render
