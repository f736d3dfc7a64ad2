// Shadows, drawn offscreen: a point lamp's box on a floor and the torch's chair on a wall
// leave the surface behind them at most half as bright as the same surface without them
// (the same distance and angle to the light), right up to the caster's foot; an open surface
// is as bright with shadows as without (no surface shadows itself); a lamp's map follows a
// caster that moves and is kept while nothing does; see-through surfaces blend over what is
// behind them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/engine.h"
#include "platform/lights.h"
#include "platform/meshes.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "render/presenter.h"
#include "render/renderer.h"
#include "render/window.h"
#include "render_window.h"

namespace {

const std::string kFixtures = std::string(HORROR_TEST_FIXTURES) + "/render/";
constexpr int kW = 640, kH = 360;

struct Picture {
  std::vector<unsigned char> rgba;  // rows top-down
  double Luma(int x, int yUp) const {
    const size_t i = (static_cast<size_t>(kH - 1 - yUp) * kW + x) * 4;
    return 0.299 * rgba[i] + 0.587 * rgba[i + 1] + 0.114 * rgba[i + 2];
  }
  // In the mask picture the casters glow pure red.
  bool Red(int x, int yUp) const {
    const size_t i = (static_cast<size_t>(kH - 1 - yUp) * kW + x) * 4;
    return rgba[i] > 200 && rgba[i + 1] < 60;
  }
  // The mean luma of the 5 x 5 pixels around a point.
  double Around(eng::Vec2 p) const {
    double sum = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) sum += Luma(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy);
    return sum / 25;
  }
};

class Shadows : public testrender::HiddenWindowSuite<kW, kH> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_ && window_->isOpen());
    engine_ = testrender::TestEngine(kW, kH, ::testing::TempDir());
    std::string err;
    ASSERT_TRUE(presenter_.Init(err)) << err;
    // Full resolution: a pixel of the picture is a pixel of the scene.
    engine_->prefs().SetInt(eng::DisplaySettings::kRenderScaleKey, 100);
  }
  void TearDown() override {
    presenter_.Release();
    engine_.reset();
  }
  void Load(const std::string& file, int shadows) {
    ASSERT_TRUE(engine_->scenes().LoadFileNow(kFixtures + file));
    ASSERT_EQ(engine_->log().configErrors(), 0);
    engine_->prefs().SetInt(eng::DisplaySettings::kShadowsKey, shadows);
  }
  eng::GameObject& Object(const char* id) { return *engine_->scene()->FindById(id); }
  Picture Capture(int frames = 2) {
    for (int i = 0; i < frames; ++i) {
      engine_->Frame(0.02f);
      stats_ = presenter_.Draw(*engine_, kW, kH);
    }
    glFinish();
    return {window_->ReadPixels(kW, kH)};
  }
  // Where a world point falls in the view (pixels, y up), for the fixtures' 62-degree cameras.
  eng::Vec2 ScreenPoint(eng::Vec3 world) {
    const eng::Transform& cam = Object("camera").transform();
    const float t = std::tan(31.0f * eng::kDeg2Rad);
    const eng::Vec3 d = world - cam.position();
    const float z = eng::Vec3::Dot(d, cam.forward());
    return {kW / 2.0f + eng::Vec3::Dot(d, cam.right()) / z / t * kH / 2.0f,
            kH / 2.0f + eng::Vec3::Dot(d, cam.up()) / z / t * kH / 2.0f};
  }
  // The casters' pixels: a picture of them glowing red with the lights out (the lights and
  // the casters' colours put back after).
  Picture Mask(std::initializer_list<const char*> casters) {
    std::vector<std::pair<eng::Light*, float>> lights;
    for (eng::Component* c : engine_->scene()->components())
      if (auto* l = dynamic_cast<eng::Light*>(c)) {
        lights.push_back({l, l->intensity});
        l->intensity = 0;
      }
    std::vector<std::pair<eng::MeshRenderer*, eng::Color>> kept;
    for (const char* id : casters) {
      auto* mr = Object(id).GetComponent<eng::MeshRenderer>();
      kept.push_back({mr, mr->color});
      mr->color = eng::Color::Black();
      mr->emission = {1, 0, 0, 1};
    }
    Picture mask = Capture(1);
    for (auto& [mr, color] : kept) {
      mr->color = color;
      mr->emission = eng::Color::Black();
    }
    for (auto& [l, intensity] : lights) l->intensity = intensity;
    return mask;
  }
  // Pixels of the surface (no caster's) lit in `open` and at most half as bright in
  // `blocked`: the visible shadow.
  static int ShadowedPixels(const Picture& blocked, const Picture& open, const Picture& mask) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (!mask.Red(x, y) && open.Luma(x, y) > 30 && blocked.Luma(x, y) <= 0.5 * open.Luma(x, y)) ++n;
    return n;
  }
  // Pixels darker with shadows than without (by more than a tenth and 2 levels): acne.
  static int DarkenedPixels(const Picture& shadowed, const Picture& plain) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (shadowed.Luma(x, y) < 0.9 * plain.Luma(x, y) - 2) ++n;
    return n;
  }

  std::unique_ptr<eng::Engine> engine_;
  render::Presenter presenter_;
  render::FrameStats stats_;
};


// The box 1 m wide at 1.2 m from the lamp's foot: its shadow on the floor runs from its far
// face (1.7 m) to 2.8 m out; the point 2.3 m out is compared with the one 2.3 m out on the
// other side, which the camera sees from the same distance and angle.
TEST_F(Shadows, ALampsBoxLeavesTheFloorBehindItDarkRightUpToItsFoot) {
  struct Case {
    const char* name;
    int shadows;
    bool staticBox;
    bool shadowed;
  } cases[] = {{"off", 0, false, false}, {"one light", 1, false, true}, {"default", eng::DisplaySettings::kDefaultShadows, false, true},
               {"static box", 2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load("shadow_lamp.json", c.shadows);
    // (A static mesh's colour is baked into its batch: the mask is taken before it is static.)
    const Picture mask = Mask({"box"});
    Object("box").GetComponent<eng::MeshRenderer>()->isStatic = c.staticBox;
    const Picture with = Capture();
    EXPECT_EQ(stats_.shadowLights, c.shadows > 0 ? 1 : 0);
    const double behind = with.Around(ScreenPoint({2.3f, 0, 0}));
    const double foot = with.Around(ScreenPoint({1.78f, 0, 0}));
    const double mirror = with.Around(ScreenPoint({-2.3f, 0, 0}));
    const double mirrorFoot = with.Around(ScreenPoint({-1.78f, 0, 0}));
    ASSERT_GT(mirror, 40);
    Object("box").SetActive(false);
    const Picture without = Capture();
    if (c.shadowed) {
      EXPECT_LE(behind, 0.5 * mirror);
      EXPECT_LE(foot, 0.5 * mirrorFoot);  // no gap between the box and its shadow
      EXPECT_GT(ShadowedPixels(with, without, mask), 1500);
    } else {
      EXPECT_NEAR(behind, mirror, 3);
      EXPECT_LT(ShadowedPixels(with, without, mask), 20);
    }
    // Without the box the floor is as bright as with no shadows at all.
    engine_->prefs().SetInt(eng::DisplaySettings::kShadowsKey, 0);
    const Picture plain = Capture();
    EXPECT_LT(DarkenedPixels(without, plain), kW * kH / 500);
  }
}

TEST_F(Shadows, ALampsShadowFollowsAMovingBoxAndItsMapIsKeptWhileNothingMoves) {
  Load("shadow_lamp.json", 2);
  Capture();
  EXPECT_EQ(stats_.shadowMapsDrawn, 0);  // the second frame: nothing moved since the first
  EXPECT_LT(Capture(1).Around(ScreenPoint({2.3f, 0, 0})), 30);
  EXPECT_EQ(stats_.shadowMapsDrawn, 0);
  // The box goes over to the other side: the map is drawn anew and the shadow goes with it.
  Object("box").transform().SetPosition({-1.2f, 0.5f, 0});
  const Picture moved = Capture(1);
  EXPECT_EQ(stats_.shadowMapsDrawn, 1);
  EXPECT_LE(moved.Around(ScreenPoint({-2.3f, 0, 0})), 0.5 * moved.Around(ScreenPoint({2.3f, 0, 0})));
}

// The torch is at the arms' lens, a few centimetres left of and below the eye: the chair's
// shadow shows on the wall as a band beside its outline, up and to the right.
TEST_F(Shadows, TheTorchThrowsTheChairsShadowOntoTheWall) {
  struct Case {
    const char* name;
    int shadows;
    bool shadowed;
  } cases[] = {{"off", 0, false}, {"torch only", 1, true}, {"default", eng::DisplaySettings::kDefaultShadows, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load("shadow_torch.json", c.shadows);
    const Picture mask = Mask({"chair", "stand"});
    const Picture with = Capture();
    Object("chair").SetActive(false);
    const Picture without = Capture();
    if (c.shadowed) {
      EXPECT_EQ(stats_.shadowLights, 1);
      EXPECT_GT(ShadowedPixels(with, without, mask), 800);
    } else {
      EXPECT_LT(ShadowedPixels(with, without, mask), 20);
    }
    engine_->prefs().SetInt(eng::DisplaySettings::kShadowsKey, 0);
    EXPECT_LT(DarkenedPixels(without, Capture()), kW * kH / 500);
  }
}

}  // namespace

namespace {

using SeeThrough = Shadows;

// Blending is in display space: a pane of opacity a over a colour c shows a * pane + (1 - a) * c.
TEST_F(SeeThrough, PanesBlendOverWhatIsBehindThemFarthestFirst) {
  struct Case {
    const char* name;
    float nearOpacity, farOpacity;
    bool swapped;  // the green pane in front of the blue one
    int r, g, b;   // at the centre, where both panes and the wall overlap
  } cases[] = {
      {"both halfway", 0.5f, 0.5f, false, 64, 64, 128},
      {"swapped", 0.5f, 0.5f, true, 64, 128, 64},
      {"near opaque", 1, 0.5f, false, 0, 0, 255},
      {"near gone", 0, 0.5f, false, 128, 128, 0},
      {"far faint", 0.5f, 0.2f, false, 102, 26, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load("see_through.json", 2);
    Object("near").GetComponent<eng::MeshRenderer>()->opacity = c.nearOpacity;
    Object("far").GetComponent<eng::MeshRenderer>()->opacity = c.farOpacity;
    if (c.swapped) {
      Object("near").transform().SetPosition({-0.5f, 0, 1});
      Object("far").transform().SetPosition({0.5f, 0, 0});
    }
    const Picture p = Capture();
    const size_t i = (static_cast<size_t>(kH / 2) * kW + kW / 2) * 4;
    EXPECT_NEAR(p.rgba[i], c.r, 3);
    EXPECT_NEAR(p.rgba[i + 1], c.g, 3);
    EXPECT_NEAR(p.rgba[i + 2], c.b, 3);
    const int blended = (c.nearOpacity > 0 && c.nearOpacity < 1 ? 1 : 0) + (c.farOpacity < 1 ? 1 : 0);
    EXPECT_EQ(stats_.translucent, blended);
  }
}

}  // namespace

namespace {

// The default shadows give way, a light at a time, to frames slower than 45 a second, or than
// 90 % of a lower target (a phone's 30): a phone at its 30 keeps them.
TEST(AdaptiveShadows, ALightLessWhileFramesComeTooSlowly) {
  struct Case {
    int current;
    double fps;
    int target;
    int next;
  } cases[] = {{1, 60, 60, 1}, {1, 46, 60, 1}, {1, 40, 60, 0}, {2, 40, 60, 1}, {0, 20, 60, 0},
               {1, 29, 30, 1}, {1, 25, 30, 0}, {2, 50, 120, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(render::SceneRenderer::LoweredShadows(c.current, 1 / c.fps, c.target), c.next)
        << c.current << " at " << c.fps << " fps, target " << c.target;
}

}  // namespace
