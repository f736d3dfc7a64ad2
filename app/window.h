// The windowed game: window, frame loop with pacing, input devices, drawing,
// screenshots, input-script replay and the trace.
#pragma once

#include <string>
#include <vector>

#include "render/renderer.h"

namespace eng {
class Engine;
}

namespace render {

struct GameOptions {
  std::string scene;       // "" for the build list's index 0
  std::string lang;        // "" for the environment's
  std::string dataDir;     // "" for the user's data directory
  long long seed = -1;     // -1: the script's, else from the clock
  std::string script;      // input script replayed in the window
  std::string tracePath;   // "" for none, "-" for standard output
  std::string screenshot;  // PNG written at `at` real seconds (frames x step), then exit
  double at = 0;
  int width = 1280, height = 720;
  bool fullscreen = false;
  std::string contentDir;  // "" for the build's
  bool stats = false;      // frame time, fps and draw calls once a second (log and trace)
};

// Frame figures gathered over about a second of the loop.
class FrameMeter {
 public:
  // One frame: its whole length (start to next start), the part spent
  // working (before pacing sleeps) and what the renderer drew.
  void Add(double frameSeconds, double workSeconds, const FrameStats& stats);
  bool Due() const { return seconds_ >= 1.0; }
  // "60.0 fps, 16.7 ms a frame (work 9.2 ms, longest 18.1 ms), 143 draw calls, 2.4 lights a draw, render scale 75 %,
  // 2 shadowing lights (1.0 maps drawn a frame)"
  // to the log, the same figures as a "stats" trace line; then starts over.
  void Report(eng::Engine& engine);

 private:
  int frames_ = 0;
  double seconds_ = 0, work_ = 0, longest_ = 0;
  long long drawCalls_ = 0, shadedLights_ = 0, shadedDraws_ = 0, mapsDrawn_ = 0;
  int renderScale_ = 100, shadowLights_ = 0;
};

// Runs the game; returns the process exit status (0 ok, 1 no window or GL,
// 2 bad input).
int RunGame(const GameOptions& options);

}  // namespace render
