// Frame cost of the windowed game's renderer under Mesa: a level of 500
// boxes, 8 point lights and the camera's flashlight at 1280 × 720, batched
// (at full and at three-quarter render scale) and unbatched; CPU time to
// submit a frame; heap allocations per frame. And a skinned figure of 17
// bones and about 4 000 triangles (content/models/figures/stalker.hmdl once it
// exists, else one of boxes), its bones turning every frame, skinned on the
// GPU and on the CPU: the CPU time to pose it a frame (bone matrices and their
// upload, or the CPU's skinning and vertex upload), its draw calls, the frame.
// Runs headless through SDL's offscreen driver.
#include <benchmark/benchmark.h>

#include "support/alloc_counter.h"
#include "support/offscreen_window.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/lights.h"
#include "platform/meshes.h"
#include "platform/scene.h"
#include "platform/model_file.h"
#include "platform/skinned_mesh.h"
#include "render/figure_scene.h"
#include "render/presenter.h"
#include "render/window.h"
#include "support/box_figure.h"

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

// One figure 3 m in front of the camera under the flashlight, nothing else.
void Figure(benchmark::State& state, bool cpu) {
  render::GameWindow window;
  render::Presenter presenter;
  std::string err;
  if (!bench::OpenOffscreen(window, presenter, kW, kH, err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  const std::string dir = (std::filesystem::temp_directory_path() / "horror_render_bench_figure").string();
  std::filesystem::create_directories(dir + "/models/figures");
  const std::string shipped = std::string(HORROR_CONTENT_DIR) + "/models/figures/stalker.hmdl";
  std::string bytes;
  if (std::ifstream in{shipped, std::ios::binary}) {
    std::stringstream b;
    b << in.rdbuf();
    bytes = b.str();
  } else {
    // 17 boxes, each face cut into 4 x 5 quads: 4 080 triangles.
    bytes = testing_eng::BoxFigureBytes(testing_eng::BlockFigure(), {{0.7f, 0.66f, 0.6f, 1}, {0.45f, 0.5f, 0.6f, 1}}, 4, 5);
  }
  std::ofstream(dir + "/models/figures/figure.hmdl", std::ios::binary) << bytes;
  eng::ModelData model;
  std::string scene;
  if (!eng::ParseModel(bytes, model, err) ||
      !testrender::FigureSceneJson(model, "models/figures/figure.hmdl", {}, scene, err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  std::ofstream(dir + "/figure.json") << scene;
  {
    std::unique_ptr<eng::Engine> engine = testrender::FigureEngine(kW, dir, dir);
    engine->SetScreenSize(kW, kH);
    if (!engine->scenes().LoadFileNow(dir + "/figure.json")) {
      state.SkipWithError("the figure's scene does not load");
      return;
    }
    presenter.scene().SetCpuSkinning(cpu);
    std::vector<eng::Transform*> bones;
    for (const eng::ModelBone& b : model.bones) {
      const std::string name = b.path.substr(b.path.rfind('/') == std::string::npos ? 0 : b.path.rfind('/') + 1);
      if (eng::GameObject* o = engine->scene()->FindById("bone_" + name)) bones.push_back(&o->transform());
    }
    size_t triangles = 0;
    for (const eng::ModelPart& p : model.parts) triangles += p.indices.size() / 3;
    render::FrameStats stats;
    for (int i = 0; i < 3; ++i) stats = presenter.Draw(*engine, kW, kH);
    glFinish();
    double skin = 0, submit = 0;
    int frame = 0, figures = 0;
    for (auto _ : state) {
      // Every bone turns a little every frame, as under a clip.
      const float angle = 20 * std::sin(static_cast<float>(++frame) * 0.1f);
      for (eng::Transform* t : bones) t->SetLocalRotation(eng::Quat::Euler(angle, 0, angle * 0.5f));
      engine->Frame(1.0f / 60);
      const auto t0 = std::chrono::steady_clock::now();
      stats = presenter.Draw(*engine, kW, kH);
      submit += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      glFinish();
      skin += stats.skinSeconds;
      figures += stats.figures;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["skin_us_per_figure"] = figures > 0 ? 1e6 * skin / figures : 0;
    state.counters["draw_calls_per_figure"] = stats.figures > 0 ? static_cast<double>(stats.drawCalls) / stats.figures : 0;
    state.counters["submit_us"] = 1e6 * submit / n;  // under llvmpipe this includes its vertex shading
    state.counters["bones"] = static_cast<double>(model.bones.size());
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["gpu_skinned"] = presenter.scene().gpuSkinning() ? 1 : 0;
  }
  presenter.Release();
  std::filesystem::remove_all(dir);
}

void BM_Figure_GpuSkinned(benchmark::State& state) { Figure(state, false); }
void BM_Figure_CpuSkinned(benchmark::State& state) { Figure(state, true); }

BENCHMARK(BM_Figure_GpuSkinned)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_Figure_CpuSkinned)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_Frame_Batched)->Arg(100)->Arg(75)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Frame_Unbatched)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SubmitCpu)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
