// The frame loop: 10,000 components stepping and 1,000 routines waiting.
// Reports the time per component step and heap allocations per frame.
#include <benchmark/benchmark.h>

#include "support/alloc_counter.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene.h"

namespace {

// The cheapest useful step: one increment and one read of the frame's delta time. The benchmark
// therefore shows mostly what the engine spends on reaching each component.
class Ticker : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<Ticker>&) {}
  int ticks = 0;
  float acc = 0;
  void Update() override {
    ++ticks;
    acc += engine().time().deltaTime();
  }
  // Has no exit: after each wait it waits again, so the number of waiting routines stays the same
  // for the whole run.
  eng::Routine Loop(float seconds) {
    for (;;) co_await eng::WaitSeconds(seconds);
  }
};
ENG_REGISTER_COMPONENT(Ticker);

void BM_FrameLoop(benchmark::State& state) {
  eng::EngineOptions o;
  o.quietLog = true;
  eng::Engine engine(o);
  engine.prefs().OpenInMemory();
  eng::Scene scene(engine, "bench", -1, "");
  scene.FinishLoad();
  const int kComponents = static_cast<int>(state.range(0));
  std::vector<Ticker*> tickers;
  for (int i = 0; i < kComponents / 10; ++i) {
    eng::GameObject* obj = scene.CreateObject("o" + std::to_string(i));
    for (int k = 0; k < 10; ++k) tickers.push_back(obj->AddComponent<Ticker>());
  }
  // Waits run from 0.01 s (i = 0) to 0.50 s (i = 49), so at 0.02 s a frame the routines wake on
  // different frames. With 10,000 tickers i * 7 stays below 6,994, which gives every routine its
  // own owner; tickers[i] needs at least 1,000 tickers.
  for (int i = 0; i < 1000; ++i) tickers[i * 7 % tickers.size()]->StartRoutine(tickers[i]->Loop(0.01f * (1 + i % 50)));
  auto frame = [&] {
    // Time moves first because the scheduler's clock is copied from it; updates and routines then
    // see the same frame.
    engine.time().BeginFrame(0.02);
    scene.scheduler().SetClock(engine.time().frameCount(), engine.time().time());
    scene.RunUpdates();
    scene.RunRoutines();
    scene.EndOfFrame();
  };
  for (int i = 0; i < 200; ++i) frame();  // warm up: lists reach their size
  long before = bench::Allocations();
  long frames = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    frame();
    ++frames;
  }
  double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  long allocs = bench::Allocations() - before;
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / frames : 0;
  // Whole frame (steps and the routine pass) divided by the component count.
  state.counters["ns_per_component_step"] = frames ? ns / (static_cast<double>(frames) * kComponents) : 0;
}
BENCHMARK(BM_FrameLoop)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
