// The engine's scene context: everything a component reaches through
// `engine()`: time, random numbers, preferences, files, input, the device,
// the developer log and trace, and the scene manager. There is one Engine per
// running game (or test); nothing else holds mutable global state.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "platform/device.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "platform/trace.h"

namespace eng {

class Scene;

// An engine-wide service that outlives scenes (the audio listener, the
// renderer's resources). Made on first use.
class EngineService {
 public:
  virtual ~EngineService() = default;
};

struct EngineOptions {
  std::string contentDir;     // default: the build's content directory
  std::string dataDir;        // default: Files::DefaultDataDir()
  std::string language;       // default: from the environment
  uint64_t seed = 1;
  bool headless = true;       // no window: urls are only traced
  float screenWidth = 1280, screenHeight = 720;
  bool quietLog = false;      // keep the developer log off stderr
};

class Engine {
 public:
  explicit Engine(const EngineOptions& options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Trace& trace() { return trace_; }
  Log& log() { return log_; }
  Time& time() { return time_; }
  Random& random() { return random_; }
  Prefs& prefs() { return prefs_; }
  Files& files() { return files_; }
  Input& input() { return input_; }
  Device& device() { return device_; }
  SceneManager& scenes() { return scenes_; }
  Scene* scene() { return scenes_.current(); }

  // Screen size in pixels (the window's drawable size; fixed in the simulator).
  float screenWidth() const { return screenWidth_; }
  float screenHeight() const { return screenHeight_; }
  void SetScreenSize(float w, float h) {
    screenWidth_ = w;
    screenHeight_ = h;
  }

  template <class S>
  S& service() {
    auto& slot = services_[typeid(S)];
    if (!slot) slot = std::make_unique<S>(*this);
    return static_cast<S&>(*slot);
  }

  // Runs one frame of `unscaledDt` seconds:
  //   1. every active component's frame step (Start first where due), in declaration order;
  //   2. routines whose wait ended;
  //   3. the physics step, then trigger enter/leave and collision contacts;
  //   4. user-interface pointer events;
  //   5. end of frame: pending destructions, then a pending scene change.
  void Frame(double unscaledDt);
  bool quitRequested() const { return device_.quitRequested(); }
  // Runs at the start of every frame, after time and input advanced and
  // before the frame steps (input scripts apply their commands here).
  void SetFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }

 private:
  void SyncClock();

  Trace trace_;
  Log log_;
  Time time_;
  Random random_;
  Prefs prefs_;
  Files files_;
  Input input_;
  Device device_;
  SceneManager scenes_;
  float screenWidth_, screenHeight_;
  std::unordered_map<std::type_index, std::unique_ptr<EngineService>> services_;
  std::function<void()> frameHook_;
  InputDevice tracedDevice_ = InputDevice::Touch;  // the device the trace last named
};

}  // namespace eng
