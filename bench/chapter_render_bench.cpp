// The dressed chapters: load time of the hospital and the woods, cold (a new
// engine: every model read and checked again) and warm (the engine's model
// cache filled); and the hospital's frame at 1280 × 720 under Mesa by the
// number of shadowing lights (the argument: 0 off, 1 the flashlight, 2 and
// the lamp that lights the view most, ...): frames per second, draw calls, the
// shadow maps drawn a frame, and the renderer's CPU time per frame. Runs headless
// (SDL's offscreen driver for the frames).
#include <benchmark/benchmark.h>

#include "support/offscreen_window.h"

#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/display.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "render/presenter.h"
#include "render/window.h"

namespace {

eng::EngineOptions Options() {
  eng::EngineOptions eo;
  eo.quietLog = true;
  eo.dataDir = "/tmp";
  return eo;
}

void Load(benchmark::State& state, const char* scene, bool warm) {
  eng::Engine shared(Options());
  const std::string file = shared.files().ContentPath(scene);
  if (warm && !shared.scenes().LoadFileNow(file)) state.SkipWithError("the scene does not load");
  for (auto _ : state) {
    if (warm) {
      benchmark::DoNotOptimize(shared.scenes().LoadFileNow(file));
    } else {
      eng::Engine engine(Options());
      benchmark::DoNotOptimize(engine.scenes().LoadFileNow(file));
    }
  }
}

void BM_HospitalLoad_Cold(benchmark::State& state) { Load(state, "scenes/hospital.json", false); }
void BM_HospitalLoad_Warm(benchmark::State& state) { Load(state, "scenes/hospital.json", true); }
void BM_WoodsLoad_Cold(benchmark::State& state) { Load(state, "scenes/woods.json", false); }
void BM_WoodsLoad_Warm(benchmark::State& state) { Load(state, "scenes/woods.json", true); }

// The hospital from the player's spawn, down the corridor, past its opening screens.
void BM_HospitalFrame(benchmark::State& state) {
  constexpr int kW = 1280, kH = 720;
  render::GameWindow window;
  render::Presenter presenter;
  std::string err;
  if (!bench::OpenOffscreen(window, presenter, kW, kH, err)) {
    state.SkipWithError("no GL context");
    return;
  }
  {
    eng::EngineOptions eo = Options();
    eo.screenWidth = kW;
    eo.screenHeight = kH;
    eng::Engine engine(eo);
    engine.prefs().SetInt(eng::DisplaySettings::kShadowsKey, static_cast<int>(state.range(0)));
    if (!engine.scenes().LoadFileNow(engine.files().ContentPath("scenes/hospital.json"))) {
      state.SkipWithError("the hospital does not load");
      return;
    }
    for (int i = 0; i < 200; ++i) engine.Frame(0.02f);
    render::FrameStats stats;
    for (int i = 0; i < 3; ++i) stats = presenter.Draw(engine, kW, kH);
    glFinish();
    double prepare = 0, submit = 0, maps = 0;
    for (auto _ : state) {
      engine.Frame(1.0f / 60);
      auto t0 = std::chrono::steady_clock::now();
      stats = presenter.Draw(engine, kW, kH);
      submit += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      prepare += stats.prepareSeconds;
      maps += stats.shadowMapsDrawn;
      glFinish();  // offscreen swaps do not block: wait for the pixels
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["batches"] = stats.staticBatches;
    state.counters["shadow_lights"] = stats.shadowLights;
    state.counters["maps_drawn"] = maps / n;
    // The renderer's own gathering, culling and light picking, then the whole submit with Mesa's part.
    state.counters["prepare_us"] = 1e6 * prepare / n;
    state.counters["submit_us"] = 1e6 * submit / n;
  }
  presenter.Release();
}

BENCHMARK(BM_HospitalLoad_Cold)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HospitalLoad_Warm)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WoodsLoad_Cold)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WoodsLoad_Warm)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_HospitalFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
