// Every threat figure in its bind pose and bent, seen from 3 m under the
// flashlight, against committed reference pictures
// (tests/fixtures/render/figures/<figure>_<pose>.png). A figure whose model
// file has not been made yet is skipped; "blocks", a figure of boxes on the
// same 17 bones written by the test, always runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/model_file.h"
#include "platform/scene.h"
#include "platform/skinned_mesh.h"
#include "render/figure_scene.h"
#include "render/presenter.h"
#include "render/reference_picture.h"
#include "render/window.h"
#include "support/box_figure.h"

namespace {

constexpr int kSize = 256;

struct Pose {
  const char* name;
  std::vector<testrender::BoneTurn> turns;
};

// Bones turned directly (no clip): the left arm raised out to the side and
// bent at the elbow, the right leg forward with its knee bent, the head turned.
const Pose kPoses[] = {
    {"bind", {}},
    {"bent",
     {{"UpperArmL", {0, 0, -80}}, {"ForearmL", {0, 0, -40}}, {"ThighR", {-45, 0, 0}}, {"ShinR", {80, 0, 0}},
      {"Head", {0, 30, 0}}}},
};

struct Row {
  const char* figure;  // content/models/figures/<figure>.hmdl; "blocks" is the test's own
  const char* pose;
};
const Row kRows[] = {
    {"blocks", "bind"},   {"blocks", "bent"},   {"stalker", "bind"}, {"stalker", "bent"},
    {"chainsaw", "bind"}, {"chainsaw", "bent"}, {"entity", "bind"},  {"entity", "bent"},
    {"ghost", "bind"},    {"ghost", "bent"},
};

}  // namespace

TEST(FigureShots, FiguresMatchTheirReferencePictures) {
  const std::string dir = ::testing::TempDir() + "/figure_shots";
  std::filesystem::create_directories(dir + "/models/figures");
  std::ofstream(dir + "/models/figures/blocks.hmdl", std::ios::binary)
      << testing_eng::BoxFigureBytes(testing_eng::BlockFigure(), {{0.7f, 0.66f, 0.6f, 1}, {0.45f, 0.5f, 0.6f, 1}});
  render::GameWindow window;
  std::string err;
  ASSERT_TRUE(testrender::OpenSquareWindow(window, kSize, err)) << err;
  // Per pixel: a figure a few pixels out of place (an arm that did not rise)
  // fails, while the rounding of another llvmpipe build passes.
  const testrender::Tolerance tolerance{.block = 1, .levels = 24, .maxOff = 0.003, .maxMean = 1};
  int shot = 0;
  for (const Row& row : kRows) {
    const std::string name = std::string(row.figure) + "_" + row.pose;
    SCOPED_TRACE(name);
    const bool ours = std::string(row.figure) == "blocks";
    const std::string content = ours ? dir : std::string(HORROR_CONTENT_DIR);
    const std::string modelFile = std::string("models/figures/") + row.figure + ".hmdl";
    std::ifstream in(content + "/" + modelFile, std::ios::binary);
    if (!in) {
      std::printf("FigureShots: %s skipped: no %s yet\n", name.c_str(), modelFile.c_str());
      continue;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    eng::ModelData model;
    ASSERT_TRUE(eng::ParseModel(bytes.str(), model, err)) << err;
    const Pose* pose = nullptr;
    for (const Pose& p : kPoses)
      if (std::string(p.name) == row.pose) pose = &p;
    ASSERT_NE(pose, nullptr) << row.pose;
    std::string scene;
    ASSERT_TRUE(testrender::FigureSceneJson(model, modelFile, pose->turns, scene, err)) << err;
    const std::string sceneFile = dir + "/" + name + ".json";
    std::ofstream(sceneFile) << scene;

    const std::unique_ptr<eng::Engine> owned = testrender::FigureEngine(kSize, dir, content);
    eng::Engine& engine = *owned;
    render::Presenter presenter;
    ASSERT_TRUE(presenter.Init(err)) << err;
    ASSERT_TRUE(engine.scenes().LoadFileNow(sceneFile));
    ASSERT_EQ(engine.log().configErrors(), 0);
    auto* figure = engine.scene()->FindById("body")->GetComponent<eng::SkinnedMeshRenderer>();
    ASSERT_TRUE(figure && figure->bound());
    for (int i = 0; i < 3; ++i) {
      engine.Frame(0.02f);
      presenter.Draw(engine, kSize, kSize);
    }
    glFinish();
    const std::vector<unsigned char> px = window.ReadPixels(kSize, kSize);
    presenter.Release();
    // The figure fills a good part of the frame (no black reference is ever taken for one).
    int lit = 0;
    for (size_t i = 0; i < px.size(); i += 4) lit += px[i] + px[i + 1] + px[i + 2] > 60;
    EXPECT_GT(lit, kSize * kSize / 20);
    testrender::CheckReference(std::string(HORROR_TEST_FIXTURES) + "/render/figures/" + name + ".png", name, kSize,
                               kSize, px, tolerance);
    ++shot;
  }
  EXPECT_GE(shot, 2);
  std::filesystem::remove_all(dir);
}
