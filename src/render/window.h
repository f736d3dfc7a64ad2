// The game's window and its GL context: OpenGL ES 3.0 first (phones,
// browsers, Mesa), else a desktop core 3.3 context. No display, or no usable
// GL, gives one clear message.
#pragma once

#include <SDL2/SDL.h>

#include <string>
#include <vector>

namespace render {

struct WindowOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool hidden = false;  // screenshots and benchmarks
  std::string title = "horror";
};

class GameWindow {
 public:
  GameWindow() = default;
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  bool Open(const WindowOptions& options, std::string& error);
  bool isOpen() const { return window_ != nullptr; }
  void DrawableSize(int& w, int& h) const;
  void WindowSize(int& w, int& h) const;
  // Drawable pixels per inch of the display the window is on; 0 when SDL cannot tell.
  float PixelsPerInch() const;
  void Swap();
  // Shows or hides the cursor and locks it to the window (relative motion).
  void ApplyCursor(bool visible, bool locked);
  // "OpenGL ES 3.2 Mesa ..." and the like.
  const std::string& description() const { return description_; }
  // The back buffer's pixels, rows top-down, RGBA.
  std::vector<unsigned char> ReadPixels(int w, int h) const;

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string description_;
  bool cursorVisible_ = true, cursorLocked_ = false;
  bool sdlStarted_ = false;
};

// Writes RGBA pixels (rows top-down) as a PNG; false with `error`.
bool WritePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba, std::string& error);

}  // namespace render
