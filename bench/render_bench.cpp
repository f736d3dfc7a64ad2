// Frame cost of the windowed game's renderer under Mesa: a level of 500
// boxes, 8 point lights and the camera's flashlight at 1280 × 720, batched
// (at full and at three-quarter render scale) and unbatched; CPU time to
// submit a frame; heap allocations per frame.
// Runs headless through SDL's offscreen driver.
#include <benchmark/benchmark.h>

#include "support/alloc_counter.h"
#include "support/offscreen_window.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/lights.h"
#include "platform/meshes.h"
#include "platform/scene.h"
#include "render/presenter.h"
#include "render/window.h"

namespace {

constexpr int kW = 1280, kH = 720;

struct Rig {
  render::GameWindow window;
  render::Presenter presenter;
  std::unique_ptr<eng::Engine> engine;
  bool ok = false;

  explicit Rig(bool batched) {
    std::string err;
    if (!bench::OpenOffscreen(window, presenter, kW, kH, err)) {
      std::fprintf(stderr, "render_bench: %s\n", err.c_str());
      return;
    }
    eng::EngineOptions eo;
    eo.quietLog = true;
    eo.screenWidth = kW;
    eo.screenHeight = kH;
    eo.dataDir = "/tmp";
    engine = std::make_unique<eng::Engine>(eo);
    ok = engine->scenes().LoadFileNow(std::string(HORROR_TEST_FIXTURES) + "/render/empty.json");
    eng::Scene& s = *engine->scene();
    // A 40 × 40 m hall of 500 pillars and crates on a floor, like a chapter's rooms.
    auto* floor = s.CreateObject("floor");
    floor->transform().SetLocalScale({48, 1, 48});
    auto* fm = floor->AddComponent<eng::MeshRenderer>();
    fm->primitive = eng::Primitive::Plane;
    fm->isStatic = batched;
    eng::Random rnd(7);
    for (int i = 0; i < 499; ++i) {
      auto* b = s.CreateObject("box");
      int gx = i % 25, gz = i / 25;
      b->transform().SetPosition({-24 + gx * 2.0f + rnd.Range(-0.4f, 0.4f), 0.75f, -20 + gz * 2.0f});
      b->transform().SetEulerAngles({0, rnd.Range(0.0f, 90.0f), 0});
      b->transform().SetLocalScale({rnd.Range(0.4f, 1.2f), rnd.Range(0.5f, 2.5f), rnd.Range(0.4f, 1.2f)});
      auto* m = b->AddComponent<eng::MeshRenderer>();
      m->color = {rnd.Range(0.3f, 0.7f), rnd.Range(0.3f, 0.6f), rnd.Range(0.3f, 0.5f), 1};
      m->isStatic = batched;
    }
    for (int i = 0; i < 8; ++i) {
      auto* l = s.CreateObject("lamp");
      l->transform().SetPosition({-18 + (i % 4) * 12.0f, 2.6f, -10 + (i / 4) * 20.0f});
      auto* light = l->AddComponent<eng::Light>();
      light->color = {1, 0.7f, 0.45f, 1};
      light->intensity = 1.2f;
      light->range = 9;
    }
    auto* cam = s.CreateObject("camera");
    cam->SetTag("Viewpoint");
    cam->transform().SetPosition({0, 1.6f, -22});
    cam->transform().SetEulerAngles({8, 0, 0});
    cam->AddComponent<eng::Camera>();
    auto* torch = s.CreateObject("flashlight", cam);
    auto* spot = torch->AddComponent<eng::Light>();
    spot->type = eng::LightType::Spot;
    spot->intensity = 2.5f;
    spot->range = 18;
    spot->spotAngle = 50;
    engine->Frame(1.0f / 60);
  }
  ~Rig() { presenter.Release(); }
};

// state.range(0): the render scale in percent.
void Frames(benchmark::State& state, bool batched) {
  Rig rig(batched);
  if (!rig.ok) {
    state.SkipWithError("no GL context");
    return;
  }
  rig.engine->prefs().SetInt("RenderScale", static_cast<int>(state.range(0)));
  render::FrameStats stats;
  for (int i = 0; i < 3; ++i) stats = rig.presenter.Draw(*rig.engine, kW, kH);  // warm: batches, glyphs
  glFinish();
  for (auto _ : state) {
    rig.engine->Frame(1.0f / 60);
    stats = rig.presenter.Draw(*rig.engine, kW, kH);
    glFinish();  // offscreen swaps do not block: wait for the pixels
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["lights"] = stats.lights;
}

void BM_Frame_Batched(benchmark::State& state) { Frames(state, true); }
void BM_Frame_Unbatched(benchmark::State& state) { Frames(state, false); }

// CPU side only: building and issuing the frame's GL calls, before the GPU
// (here llvmpipe's threads) draws them. Under llvmpipe the submit also holds
// the driver's vertex shading and binning; prepare_us is the renderer's part.
void BM_SubmitCpu(benchmark::State& state) {
  Rig rig(true);
  if (!rig.ok) {
    state.SkipWithError("no GL context");
    return;
  }
  // At full scale: a scaled view waits for the scene's pixels before it
  // enlarges them, which would count the rasteriser's time as submission.
  rig.engine->prefs().SetInt("RenderScale", 100);
  for (int i = 0; i < 3; ++i) rig.presenter.Draw(*rig.engine, kW, kH);
  glFinish();
  long long allocs = 0;
  double prepare = 0;
  for (auto _ : state) {
    long long before = bench::Allocations();
    auto t0 = std::chrono::steady_clock::now();
    render::FrameStats stats = rig.presenter.Draw(*rig.engine, kW, kH);
    auto t1 = std::chrono::steady_clock::now();
    allocs += bench::Allocations() - before;
    prepare += stats.prepareSeconds;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    glFinish();
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  // The renderer's own share; the rest of the submit is Mesa's software vertex stage.
  state.counters["prepare_us"] = 1e6 * prepare / static_cast<double>(state.iterations());
}

BENCHMARK(BM_Frame_Batched)->Arg(100)->Arg(75)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Frame_Unbatched)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SubmitCpu)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
