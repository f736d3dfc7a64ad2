// A skinned figure drawn through the real window path: turning a bone
// bends the mesh on screen, and the GPU skins it as the CPU does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/engine.h"
#include "platform/model_file.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "render/figure_scene.h"
#include "render/presenter.h"
#include "render/reference_picture.h"
#include "render/window.h"
#include "support/box_figure.h"
#include "support/model_bytes.h"
#include "render_window.h"

namespace {

constexpr int kW = 320, kH = 180;

// A 2 m column, 0.2 m wide and seen from both sides: its lower half on "Hips",
// its top on "Hips/Knee", whose joint is 1 m up.
std::string Column() {
  testing_eng::ModelBytes m;
  m.Header(1, 1, 2).Material();
  const uint16_t tris[] = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4};
  m.U32(0).U32(6).U32(24);
  for (int i = 0; i < 6; ++i) m.F32(i % 2 ? 0.1f : -0.1f).F32(static_cast<float>(i / 2)).F32(0).F32(0).F32(0).F32(-1).F32(0).F32(0);
  for (uint16_t i : tris) m.U16(i);
  for (int t = 11; t >= 0; --t) m.U16(tris[t]);
  m.U32(2).Bone("Hips").Bone("Hips/Knee", {0, 1, 0});
  for (int i = 0; i < 6; ++i) m.Weights(i >= 4 ? 1 : 0, 1);
  return m.b;
}

}  // namespace

TEST(SkinnedShot, TurningABoneBendsTheFigureOnScreen) {
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const std::string dir = ::testing::TempDir() + "/skinned_shot";
  std::filesystem::create_directories(dir + "/models");
  std::ofstream(dir + "/models/column.hmdl", std::ios::binary) << Column();
  std::ofstream(dir + "/figure.json") << R"({"objects": [
    {"id": "camera", "tag": "Viewpoint", "position": [0, 1, -4], "components": [
      {"type": "Camera", "fieldOfView": 60, "backgroundColor": [0, 0, 0, 1]}]},
    {"id": "fig", "name": "fig", "components": [
      {"type": "SkinnedMeshRenderer", "model": "models/column.hmdl", "emission": [1, 1, 1, 1]}]},
    {"id": "hips", "name": "Hips", "parent": "fig"},
    {"id": "knee", "name": "Knee", "parent": "hips", "position": [0, 1, 0]}
  ]})";
  render::GameWindow window;
  std::string err;
  ASSERT_TRUE(testrender::OpenHiddenWindow(window, kW, kH, err)) << err;
  const auto made = testrender::TestEngine(kW, kH, dir, dir);
  eng::Engine& engine = *made;
  render::Presenter presenter;
  ASSERT_TRUE(presenter.Init(err)) << err;
  ASSERT_TRUE(engine.scenes().LoadFileNow(dir + "/figure.json"));
  ASSERT_EQ(engine.log().configErrors(), 0);
  // Bright pixels in the column above the joint, and in a band level with it off to either side.
  auto shoot = [&](int& above, int& beside) {
    engine.Frame(0.02f);
    presenter.Draw(engine, kW, kH);
    glFinish();
    const std::vector<unsigned char> px = window.ReadPixels(kW, kH);
    above = beside = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int yUp = kH - 1 - y;
        if (px[(static_cast<size_t>(y) * kW + x) * 4] < 128) continue;
        if (std::abs(x - kW / 2) < 6 && yUp > kH / 2 + 20) ++above;
        if (std::abs(x - kW / 2) > 12 && std::abs(yUp - kH / 2) < 4) ++beside;
      }
  };
  int above = 0, beside = 0;
  shoot(above, beside);
  EXPECT_GT(above, 100);
  EXPECT_EQ(beside, 0);
  engine.scene()->FindById("knee")->transform().SetLocalRotation(eng::Quat::AngleAxis(90, {0, 0, 1}));
  shoot(above, beside);
  EXPECT_EQ(above, 0);
  EXPECT_GT(beside, 100);
  presenter.Release();
  std::filesystem::remove_all(dir);
}

// The vertex shader's skinning against the CPU's (eng::SkinVertices) on a
// column bent and twisted at a joint that blends two bones, under the
// flashlight and a lamp: the same picture, within rounding.
TEST(SkinnedShot, GpuSkinningMatchesTheCpu) {
  constexpr int kSize = 256;
  const std::string dir = ::testing::TempDir() + "/skinned_match";
  std::filesystem::create_directories(dir + "/models");
  const std::string bytes = testing_eng::BoxFigureBytes(testing_eng::TwoBoneColumn(), {{0.8f, 0.75f, 0.7f, 1}}, 2, 6);
  std::ofstream(dir + "/models/column.hmdl", std::ios::binary) << bytes;
  eng::ModelData model;
  std::string err;
  ASSERT_TRUE(eng::ParseModel(bytes, model, err)) << err;
  render::GameWindow window;
  ASSERT_TRUE(testrender::OpenSquareWindow(window, kSize, err)) << err;
  const std::unique_ptr<eng::Engine> owned = testrender::FigureEngine(kSize, dir, dir);
  eng::Engine& engine = *owned;
  // Both lights cast shadows, the figure's own too.
  engine.prefs().SetInt(eng::DisplaySettings::kShadowsKey, 2);
  render::Presenter presenter;
  ASSERT_TRUE(presenter.Init(err)) << err;
  // llvmpipe has the uniform space: the GPU path is the one under test.
  ASSERT_TRUE(presenter.scene().gpuSkinning());
  std::string scene;
  ASSERT_TRUE(testrender::FigureSceneJson(model, "models/column.hmdl", {{"Knee", {25, 40, 55}}}, scene, err)) << err;
  scene.replace(scene.rfind("\n]}"), 3, R"(,
    {"id": "lamp", "position": [-1.5, 2.2, 1.5], "components": [
      {"type": "Light", "lightType": "Point", "color": [0.6, 0.7, 1], "intensity": 1.5, "range": 6}]}
]})");
  std::ofstream(dir + "/column.json") << scene;
  ASSERT_TRUE(engine.scenes().LoadFileNow(dir + "/column.json"));
  ASSERT_EQ(engine.log().configErrors(), 0);
  auto shoot = [&](bool cpu, render::FrameStats& stats) {
    presenter.scene().SetCpuSkinning(cpu);
    engine.Frame(0.02f);
    stats = presenter.Draw(engine, kSize, kSize);
    glFinish();
    return window.ReadPixels(kSize, kSize);
  };
  render::FrameStats gpuStats, cpuStats;
  const std::vector<unsigned char> gpu = shoot(false, gpuStats), cpu = shoot(true, cpuStats);
  // One draw per part in each pass of the view, either way, and the figure cast its shadow
  // into both lights' maps (the flashlight's, and at least a face of the lamp's cube).
  EXPECT_EQ(gpuStats.figures, 1);
  EXPECT_EQ(gpuStats.drawCalls - gpuStats.shadowDrawCalls, 2);
  EXPECT_EQ(cpuStats.drawCalls - cpuStats.shadowDrawCalls, 2);
  EXPECT_GE(gpuStats.shadowDrawCalls, 2);
  EXPECT_GE(cpuStats.shadowDrawCalls, 2);
  const testrender::Tolerance same{.block = 1, .levels = 8, .maxOff = 0.002, .maxMean = 0.3};
  const testrender::Difference d = testrender::Compare(gpu.data(), cpu.data(), kSize, kSize, same);
  EXPECT_LE(d.offShare, same.maxOff);
  EXPECT_LE(d.mean, same.maxMean);
  // ... and the bend shows: straightened, the column is another picture.
  engine.scene()->FindById("bone_Knee")->transform().SetLocalRotation(eng::Quat::Identity());
  render::FrameStats straightStats;
  const std::vector<unsigned char> straight = shoot(false, straightStats);
  EXPECT_GT(testrender::Compare(gpu.data(), straight.data(), kSize, kSize, same).offShare, 0.02);
  presenter.Release();
  std::filesystem::remove_all(dir);
}
