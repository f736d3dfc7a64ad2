#include "app/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/simulator.h"
#include "render/input_devices.h"
#include "render/presenter.h"
#include "render/window.h"

namespace render {

namespace {

void Fail(const std::string& msg) { std::fprintf(stderr, "horror: %s\n", msg.c_str()); }

bool HasDisplay() {
  const char* d = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (wl && *wl);
}

}  // namespace

void FrameMeter::Add(double frameSeconds, double workSeconds, const FrameStats& stats) {
  ++frames_;
  seconds_ += frameSeconds;
  work_ += workSeconds;
  longest_ = std::max(longest_, frameSeconds);
  drawCalls_ += stats.drawCalls;
  shadedLights_ += stats.shadedLights;
  shadedDraws_ += stats.staticBatches + stats.dynamicMeshes;
  renderScale_ = stats.renderScale;
  shadowLights_ = stats.shadowLights;
  mapsDrawn_ += stats.shadowMapsDrawn;
}

void FrameMeter::Report(eng::Engine& engine) {
  if (frames_ == 0 || seconds_ <= 0) return;
  const double fps = frames_ / seconds_, frameMs = 1000 * seconds_ / frames_, workMs = 1000 * work_ / frames_;
  const double draws = static_cast<double>(drawCalls_) / frames_;
  const double lights = shadedDraws_ ? static_cast<double>(shadedLights_) / static_cast<double>(shadedDraws_) : 0.0;
  const double maps = static_cast<double>(mapsDrawn_) / frames_;
  char line[240];
  std::snprintf(line, sizeof line,
                "stats: %.1f fps, %.1f ms a frame (work %.1f ms, longest %.1f ms), %.0f draw calls, "
                "%.1f lights a draw, render scale %d %%, %d shadowing lights (%.1f maps drawn a frame)",
                fps, frameMs, workMs, 1000 * longest_, draws, lights, renderScale_, shadowLights_, maps);
  engine.log().Info(line);
  engine.trace()
      .Begin("stats")
      .Num("fps", std::round(fps * 10) / 10)
      .Num("frameMs", std::round(frameMs * 100) / 100)
      .Num("workMs", std::round(workMs * 100) / 100)
      .Num("longestMs", std::round(longest_ * 1e5) / 100)
      .Num("drawCalls", std::round(draws * 10) / 10)
      .Num("lightsPerDraw", std::round(lights * 100) / 100)
      .Int("renderScale", renderScale_)
      .Int("shadowLights", shadowLights_)
      .Num("shadowMapsDrawn", std::round(maps * 10) / 10)
      .End();
  *this = FrameMeter();
}

int RunGame(const GameOptions& opt) {
  // ---- the input script ----
  eng::ScriptPlayer player;
  if (!opt.script.empty()) {
    std::string err;
    if (!player.Load(opt.script, err)) {
      std::fprintf(stderr, "%s\n", err.c_str());
      return 2;
    }
  }
  const eng::Value& script = player.root();
  auto scriptNum = [&](const char* key, double fallback) {
    const eng::Value* v = script.Find(key);
    return v && v->IsNumber() ? v->AsFloat() : fallback;
  };
  const bool shooting = !opt.screenshot.empty();
  // A replay or a screenshot steps time exactly; play follows the clock.
  const bool fixedStep = shooting || !opt.script.empty();

  // ---- the window ----
  // Screenshots need no display: SDL's offscreen driver renders through EGL.
  if (shooting && !HasDisplay() && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  WindowOptions wo;
  wo.width = opt.width;
  wo.height = opt.height;
  wo.fullscreen = opt.fullscreen && !shooting;
  wo.hidden = shooting;
  GameWindow window;
  std::string err;
  if (!window.Open(wo, err)) {
    Fail(err);
    return 1;
  }
  Presenter presenter;
  if (!presenter.Init(err)) {
    Fail("the renderer cannot start on " + window.description() + ": " + err);
    presenter.Release();
    return 1;
  }
  // A scaled scene shows a frame late, so that the rasteriser works on it
  // while the next frame's draws are issued; a screenshot shows its own frame.
  presenter.SetPipelined(!shooting);
  // Playing by the clock, the default shadows give way to a slow frame rate.
  presenter.SetAdaptiveShadows(!fixedStep);

  // ---- the engine ----
  eng::EngineOptions eo;
  eo.contentDir = opt.contentDir;
  eo.dataDir = opt.dataDir.empty() ? eng::Files::DefaultDataDir() : opt.dataDir;
  std::string lang = opt.lang;
  if (lang.empty())
    if (const eng::Value* l = script.Find("lang"); l && l->IsString()) lang = l->AsString();
  eo.language = lang;
  long long seed = opt.seed >= 0 ? opt.seed : static_cast<long long>(scriptNum("seed", -1));
  if (seed < 0) seed = shooting ? 1 : static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff);
  eo.seed = static_cast<uint64_t>(seed);
  eo.headless = false;  // real audio output and real web addresses
  int dw = 0, dh = 0;
  window.DrawableSize(dw, dh);
  eo.screenWidth = static_cast<float>(dw);
  eo.screenHeight = static_cast<float>(dh);
  int status = 0;
  {
    eng::Engine engine(eo);
    if (!opt.tracePath.empty() && !engine.trace().Open(opt.tracePath, err)) {
      Fail(err);
      presenter.Release();
      return 2;
    }
    std::string mkErr;
    eng::Files::MakeDirs(eo.dataDir, mkErr);
    engine.prefs().Open(eo.dataDir + "/prefs.json");
    if (const eng::Value* prefs = script.Find("prefs"); prefs && prefs->IsObject()) {
      for (const auto& [k, v] : prefs->AsObject()) {
        if (v.IsInt()) engine.prefs().Seed(k, static_cast<int>(v.AsInt()));
        else if (v.IsFloat()) engine.prefs().Seed(k, static_cast<float>(v.AsFloat()));
        else if (v.IsString()) engine.prefs().Seed(k, v.AsString());
      }
    }
    engine.log().Info("horror: drawing with " + window.description());
    // No sound device is not fatal: the audio module logs it and the game plays silently.
    eng::OpenAudioDevice(engine);

    // A desktop window starts on the keyboard and mouse: the game teaches their keys until a
    // finger or a pad is used.
    engine.input().NoteDevice(eng::InputDevice::KeyboardMouse);

    // ---- the scene ----
    bool loaded = false;
    if (opt.scene.empty()) {
      const eng::BuildEntry* boot = engine.scenes().LoadBuildList() ? engine.scenes().FindByIndex(0) : nullptr;
      if (!boot) err = "no scene 0 in the build list (" + engine.files().ContentPath("build.json") + ")";
      else loaded = engine.scenes().LoadNow(*boot);
    } else {
      loaded = eng::LoadSceneArgument(engine, opt.scene, err);
    }
    if (!loaded) {
      Fail(err.empty() ? "the scene cannot be loaded (see the log above)" : err);
      presenter.Release();
      return 2;
    }

    // ---- the loop ----
    InputDevices devices;
    player.Attach(engine);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const double scriptDt = scriptNum("dt", 0);
    bool running = true;
    FrameMeter meter;
    FrameStats lastDrawn;
    double work = -1;  // the last frame's working time, -1 before the first
    auto lastStart = last;
    while (running) {
      const auto frameStart = Clock::now();
      if (opt.stats && work >= 0) {
        meter.Add(std::chrono::duration<double>(frameStart - lastStart).count(), work, lastDrawn);
        if (meter.Due()) meter.Report(engine);
      }
      const int fps = engine.time().targetFrameRate();
      int ww = 0, wh = 0;
      window.WindowSize(ww, wh);
      window.DrawableSize(dw, dh);
      devices.SetViewport(ww, wh, dw, dh);
      devices.SetPointerLocked(engine.device().cursorLocked());
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) running = false;
        devices.Handle(e, engine);
      }
      if (!running) break;

      double dt;
      if (fixedStep) {
        dt = scriptDt > 0 && scriptDt <= 1 ? scriptDt : 1.0 / (fps > 0 ? fps : 60);
      } else {
        // A stall (a drag of the window, a slow load) counts as at most a tenth of a second.
        dt = std::min(0.1, std::chrono::duration<double>(frameStart - last).count());
      }
      last = frameStart;
      devices.Update(engine, static_cast<float>(dt));
      engine.SetScreenSize(static_cast<float>(dw), static_cast<float>(dh));
      engine.device().SetPixelsPerInch(window.PixelsPerInch());
      player.BeforeFrame(engine.time().realTime() + dt);
      engine.Frame(static_cast<float>(dt));
      if (player.status() != 0) {
        status = player.status();
        break;
      }
      devices.SetPointerLocked(engine.device().cursorLocked());
      presenter.SetAimMarkShown(devices.ShowsAimMark(engine.input().lastDevice()));
      const FrameStats drawn = presenter.Draw(engine, dw, dh);

      // --at counts real seconds (frames x the fixed step), like a script's
      // step times: a paused game's scene time stands still.
      if (shooting && engine.time().realTime() >= opt.at - 1e-9) {
        glFinish();
        std::vector<unsigned char> px = window.ReadPixels(dw, dh);
        if (!WritePng(opt.screenshot, dw, dh, px, err)) {
          Fail(err);
          status = 1;
        }
        break;
      }
      window.Swap();
      // The game's wish, unless the window let the pointer go (a lost focus) until a click.
      const bool held = devices.pointerLocked();
      window.ApplyCursor(engine.device().cursorVisible() || !held, held);
      if (engine.quitRequested()) break;
      // A frame's length runs from its start to the next one's (below, at the loop's top).
      if (opt.stats) {
        work = std::chrono::duration<double>(Clock::now() - frameStart).count();
        lastDrawn = drawn;
        lastStart = frameStart;
      }
      if (!shooting && fps > 0) {
        // Pace to the target: sleep most of the rest, then wait out the last bit.
        const auto due = frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        auto left = due - Clock::now();
        if (left > std::chrono::milliseconds(2)) std::this_thread::sleep_for(left - std::chrono::milliseconds(1));
        while (Clock::now() < due) std::this_thread::yield();
      }
    }
    // The frames since the last report (a short run has only these).
    if (opt.stats && work >= 0) {
      meter.Add(std::chrono::duration<double>(Clock::now() - lastStart).count(), work, lastDrawn);
      meter.Report(engine);
    }
    player.Detach();
    presenter.Release();
  }
  return status;
}

}  // namespace render
