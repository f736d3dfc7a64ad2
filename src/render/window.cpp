#include "render/window.h"

#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <cstring>

namespace render {

namespace {

// Mesa's drivers keep a few start-up allocations only in their globals and
// drop them when unloaded at the context's end, which leak checkers report
// as ours. Keeping the driver loaded until the process exits costs nothing.
void PinGlDrivers() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        if (name && std::strstr(name, "_dri.so")) dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

}  // namespace

GameWindow::~GameWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

bool GameWindow::Open(const WindowOptions& o, std::string& error) {
  // Touch comes as finger events only: no doubled mouse clicks from fingers.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: no display (") + SDL_GetError() +
            "); set DISPLAY, or SDL_VIDEODRIVER=offscreen for screenshots";
    return false;
  }
  sdlStarted_ = true;
  // A missing gamepad subsystem only costs the gamepad.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
  struct Attempt {
    int profile, major, minor;
  };
  const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0}, {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3}};
  // HORROR_GL=core skips the ES attempt (to check the desktop path).
  const char* only = std::getenv("HORROR_GL");
  const bool coreOnly = only && std::string(only) == "core";
  std::string why;
  for (const Attempt& a : attempts) {
    if (coreOnly && a.profile == SDL_GL_CONTEXT_PROFILE_ES) continue;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window_) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_) break;
    why += std::string(why.empty() ? "" : "; ") + SDL_GetError();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!context_) {
    error = "no OpenGL ES 3.0 or OpenGL 3.3 context available (" + why + ")";
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  PinGlDrivers();
  SDL_GL_SetSwapInterval(0);  // the game paces itself to its target frame rate
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  description_ = std::string(version ? version : "?") + " / " + (renderer ? renderer : "?");
  return true;
}

void GameWindow::DrawableSize(int& w, int& h) const {
  SDL_GL_GetDrawableSize(window_, &w, &h);
}

void GameWindow::WindowSize(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }

float GameWindow::PixelsPerInch() const {
  float ddpi = 0;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) return 0;
  // SDL reports the density in window units; a high-density drawable has more pixels per unit.
  int ww = 0, wh = 0, dw = 0, dh = 0;
  WindowSize(ww, wh);
  DrawableSize(dw, dh);
  return ww > 0 && dw > 0 ? ddpi * static_cast<float>(dw) / static_cast<float>(ww) : ddpi;
}

void GameWindow::Swap() { SDL_GL_SwapWindow(window_); }

void GameWindow::ApplyCursor(bool visible, bool locked) {
  if (locked != cursorLocked_) {
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    cursorLocked_ = locked;
  }
  if (visible != cursorVisible_) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    cursorVisible_ = visible;
  }
}

std::vector<unsigned char> GameWindow::ReadPixels(int w, int h) const {
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL hands rows back bottom-up.
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<unsigned char> line(row);
  for (int y = 0; y < h / 2; ++y) {
    unsigned char* a = px.data() + y * row;
    unsigned char* b = px.data() + (h - 1 - y) * row;
    std::memcpy(line.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, line.data(), row);
  }
  return px;
}

bool WritePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba, std::string& error) {
  // Opaque: the alpha of the back buffer is not the picture's.
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i)
    std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
  if (!stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3)) {
    error = "cannot write the screenshot \"" + path + "\"";
    return false;
  }
  return true;
}

}  // namespace render
