/*
 * Builds the game's parts from the options, runs them frame by frame and tears them down. A frame
 * advances time and input first, then lets the hook add its commands. The current scene steps
 * phase by phase after that, and the scene manager may change scenes only once those phases are
 * done.
 */
#include "platform/engine.h"

#include "platform/block_pool.h"
#include "platform/scene.h"

#ifndef HORROR_CONTENT_DIR
#define HORROR_CONTENT_DIR "content"
#endif

namespace eng {

Engine::Engine(const EngineOptions& options)
    : log_(trace_),
      time_(trace_),
      random_(options.seed),
      prefs_(log_, trace_),
      device_(log_, trace_),
      scenes_(*this),
      screenWidth_(options.screenWidth),
      screenHeight_(options.screenHeight) {
  log_.SetQuiet(options.quietLog);
  files_.SetContentDir(options.contentDir.empty() ? HORROR_CONTENT_DIR : options.contentDir);
  files_.SetDataDir(options.dataDir.empty() ? Files::DefaultDataDir() : options.dataDir);
  device_.SetLanguage(options.language.empty() ? Device::LanguageFromEnvironment() : options.language);
  device_.SetOpensUrls(!options.headless);
  ReserveBlocks();  // routine frames and physics objects
}

Engine::~Engine() {
  // The scene goes while the services and other members still exist, since its teardown may reach
  // them through the engine.
  scenes_.UnloadCurrent();
  services_.clear();
}

void Engine::SyncClock() {
  trace_.SetClock(time_.time(), time_.realTime(), time_.frameCount());
  if (Scene* s = scene()) s->scheduler().SetClock(time_.frameCount(), time_.time());
}

void Engine::Frame(double unscaledDt) {
  time_.BeginFrame(unscaledDt);
  SyncClock();
  input_.BeginFrame();
  if (frameHook_) frameHook_();
  if (input_.lastDevice() != tracedDevice_) {
    tracedDevice_ = input_.lastDevice();
    trace_.Begin("device").Str("value", InputDeviceName(tracedDevice_)).End();
  }
  if (Scene* s = scene()) {
    float dt = time_.deltaTime();
    s->RunUpdates();
    s->RunPhase(FramePhase::AfterUpdate, dt);
    s->RunRoutines();
    s->RunPhase(FramePhase::AfterRoutines, dt);
    s->RunPhase(FramePhase::Physics, dt);
    s->RunPhase(FramePhase::Interface, dt);
    s->RunPhase(FramePhase::EndOfFrame, dt);
    s->EndOfFrame();
  }
  scenes_.EndOfFrame();
  // The scene manager may just have made another scene current, so the clock is handed out again
  // for that scene's scheduler.
  SyncClock();
}

}  // namespace eng
