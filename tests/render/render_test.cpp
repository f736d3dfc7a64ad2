// Screenshots of fixture scenes through the real window path (SDL's offscreen
// driver under ctest): lit geometry, fog, labels with accents, fading panels,
// and the fallbacks for missing fonts and textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/script_calls.h"
#include "platform/animation.h"
#include "platform/display.h"
#include "platform/engine.h"
#include "platform/lights.h"
#include "platform/meshes.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "render/font.h"
#include "render/presenter.h"
#include "render/reference_picture.h"
#include "render/window.h"
#include "render_window.h"

namespace {

const std::string kFixtures = std::string(HORROR_TEST_FIXTURES) + "/render/";
constexpr int kW = 640, kH = 360;

struct Pixel {
  int r, g, b;
};

class Shot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    window_ = new render::GameWindow();
    std::string err;
    ASSERT_TRUE(testrender::OpenHiddenWindow(*window_, kW, kH, err)) << err;
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(window_ && window_->isOpen());
    engine_ = testrender::TestEngine(kW, kH, ::testing::TempDir());
    tracePath_ = ::testing::TempDir() + "/render_trace_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl";
    std::string err;
    ASSERT_TRUE(engine_->trace().Open(tracePath_, err)) << err;
    ASSERT_TRUE(presenter_.Init(err)) << err;
  }
  void TearDown() override {
    presenter_.Release();
    engine_.reset();
  }
  void Load(const std::string& file) {
    ASSERT_TRUE(engine_->scenes().LoadFileNow(kFixtures + file));
    ASSERT_EQ(engine_->log().configErrors(), 0);
    // Scene files cannot name a light's kind yet: the flashlight is made a spot here.
    if (auto* f = engine_->scene()->FindById("flashlight"))
      if (auto* l = f->GetComponent<eng::Light>()) l->type = eng::LightType::Spot;
  }
  // Runs a few frames and returns the last one's pixels (rows top-down).
  void Capture(int frames = 3) {
    for (int i = 0; i < frames; ++i) {
      engine_->Frame(0.02f);
      stats_ = presenter_.Draw(*engine_, kW, kH);
    }
    glFinish();
    pixels_ = window_->ReadPixels(kW, kH);
  }
  // Screen points are bottom-up; the pixel rows top-down.
  Pixel At(int x, int yUp) const {
    size_t i = (static_cast<size_t>(kH - 1 - yUp) * kW + x) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }
  double MeanBrightness(int x0, int y0, int x1, int y1) const {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        Pixel p = At(x, y);
        sum += (p.r + p.g + p.b) / 3.0;
      }
    return sum / ((x1 - x0) * (y1 - y0));
  }
  // Where object `id`'s centre falls in the view (pixels, y up); false behind or right at the lens.
  bool ScreenPointOf(const char* id, eng::Vec2& at) const {
    const eng::Transform& cam = engine_->scene()->FindById("camera")->transform();
    const float t = std::tan(31.0f * 3.14159265f / 180.0f);  // the camera's 62 degrees
    const eng::Vec3 d = engine_->scene()->FindById(id)->transform().position() - cam.position();
    const float z = eng::Vec3::Dot(d, cam.forward());
    if (z <= 0.5f) return false;
    at = {kW / 2.0f + eng::Vec3::Dot(d, cam.right()) / z / t * kH / 2.0f,
          kH / 2.0f + eng::Vec3::Dot(d, cam.up()) / z / t * kH / 2.0f};
    return true;
  }
  // The whole view's mean luma (0 to 255).
  double MeanLuma() const {
    double luma = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        Pixel p = At(x, y);
        luma += 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
      }
    return luma / (kW * kH);
  }
  // A shipped chapter with the player (and his spawn) standing at `at` facing `yaw`, four
  // seconds on: past the lives screen, the lamps and fog settled.
  void StandInChapter(const char* scene, eng::Vec3 at, float yaw) {
    ASSERT_TRUE(engine_->scenes().LoadFileNow(engine_->files().ContentPath(scene)));
    ASSERT_EQ(engine_->log().configErrors(), 0);
    for (const char* id : {"player", "spawn"})
      engine_->scene()->FindById(id)->transform().SetPositionAndRotation(at, eng::Quat::Euler(0, yaw, 0));
    for (int i = 0; i < 200; ++i) engine_->Frame(0.02f);
  }
  template <class Pred>
  int Count(const eng::Rect& r, Pred pred) const {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
        if (x >= 0 && y >= 0 && x < kW && y < kH && pred(At(x, y))) ++n;
    return n;
  }
  eng::Rect RectOf(const char* id) {
    eng::Rect r;
    auto* o = engine_->scene()->FindById(id);
    EXPECT_TRUE(o && o->GetComponent<eng::UIRect>() && o->GetComponent<eng::UIRect>()->ScreenRect(r));
    return r;
  }
  int TraceLinesContaining(const std::string& needle) {
    engine_->trace().Close();
    std::ifstream in(tracePath_);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
      if (line.find(needle) != std::string::npos) ++n;
    return n;
  }

  // Compares the last capture with a committed picture (tests/fixtures/render/NAME.png), or
  // writes the picture instead with HORROR_UPDATE_SHOTS=1, after a change meant to alter it.
  // Compared in 4 x 4 blocks, so a pixel's worth of shift or noise passes and a missing
  // model, texture or light does not (the corridor's floor drawn without its tiles changes
  // 5 % of the blocks by more than 4 levels).
  void ExpectMatchesReference(const std::string& name) {
    testrender::CheckReference(kFixtures + name + ".png", name.substr(name.rfind('/') + 1), kW, kH, pixels_,
                               {.block = 4, .levels = 4, .maxOff = 0.01, .maxMean = 1});
  }

  static render::GameWindow* window_;
  std::unique_ptr<eng::Engine> engine_;
  render::Presenter presenter_;
  render::FrameStats stats_;
  std::vector<unsigned char> pixels_;
  std::string tracePath_;
};

render::GameWindow* Shot::window_ = nullptr;

bool IsLabelGreen(Pixel p) { return p.g > 150 && p.r < 120 && p.b < 120; }

TEST_F(Shot, LitBoxInFogWithLabel) {
  Load("lit_box.json");
  Capture();
  // The 3D part (below the label) is dark but lit: neither black nor washed out.
  double mean = MeanBrightness(0, 0, kW, kH * 2 / 3);
  EXPECT_GT(mean, 12.0);
  EXPECT_LT(mean, 110.0);
  // The box in the flashlight's pool is clearly brighter than the unlit corner.
  Pixel box = At(kW / 2, kH / 2 - 30);
  Pixel corner = At(5, 5);
  EXPECT_GT(box.r + box.g + box.b, 3 * 90);
  EXPECT_LT(corner.r + corner.g + corner.b, box.r + box.g + box.b - 150);
  // The label's glyphs, in the label's colour, inside its rectangle.
  eng::Rect label = RectOf("label");
  EXPECT_GT(Count(label, IsLabelGreen), 200);
  // ... and nowhere else.
  EXPECT_EQ(Count({label.x + label.width + 2, 0, kW - label.x - label.width - 2, kH}, IsLabelGreen), 0);
  EXPECT_GE(stats_.lights, 2);
  EXPECT_GE(stats_.staticBatches, 1);
}

TEST_F(Shot, FogHidesTheFarFloor) {
  Load("lit_box.json");
  auto& fog = *engine_->scene()->GetSystem<eng::SceneLighting>();
  ASSERT_TRUE(fog.fogEnabled);
  fog.fogColor = {0.6f, 0.1f, 0.1f, 1};  // a loud colour, to see where it wins
  auto redness = [](Pixel p) { return p.r - p.g; };
  Capture();
  int farOn = redness(At(kW / 4, kH / 2 + 15)), nearOn = redness(At(kW / 4, 10));  // about 12 m and 3 m away
  fog.fogEnabled = false;
  Capture(1);
  int farOff = redness(At(kW / 4, kH / 2 + 15)), nearOff = redness(At(kW / 4, 10));
  EXPECT_GT(farOn - farOff, 40);
  EXPECT_GT(farOn - farOff, nearOn - nearOff + 20);  // thicker with distance
}

TEST_F(Shot, AccentsAndInvertedQuestionMarkHaveGlyphs) {
  Load("labels.json");
  Capture();
  render::FontFace* face = presenter_.fonts().Face(*engine_, "");
  ASSERT_NE(face, nullptr);
  for (uint32_t cp : render::DecodeUtf8("ção ¿ñ ÁÉÍÓÚ áéíóú âêô ãõ ü"))
    if (cp != ' ') {
      EXPECT_TRUE(render::FontCache::HasGlyph(*face, cp)) << "U+" << std::hex << cp;
    }
  eng::Rect r = RectOf("accents");
  EXPECT_GT(Count(r, [](Pixel p) { return p.r > 180 && p.g > 180 && p.b > 180; }), 100);
  EXPECT_EQ(TraceLinesContaining("font"), 0);
}

TEST_F(Shot, MissingFontAndTextureFallBackWithOneLogLine) {
  Load("labels.json");
  engine_->scene()->FindById("accents")->GetComponent<eng::Label>()->font = "fonts/missing.ttf";
  auto* cube = engine_->scene()->FindById("cube")->GetComponent<eng::MeshRenderer>();
  cube->texture = "textures/missing.png";
  Capture(5);
  eng::Rect r = RectOf("accents");
  EXPECT_GT(Count(r, [](Pixel p) { return p.r > 180 && p.g > 180 && p.b > 180; }), 100);
  Pixel c = At(kW / 2, kH / 2);
  EXPECT_GT(c.r, 80);  // the cube keeps its colour
  EXPECT_EQ(TraceLinesContaining("fonts/missing.ttf"), 1);
  EXPECT_EQ(TraceLinesContaining("textures/missing.png"), 1);
}

// The aim mark: nothing while the game does not aim or the window shows none (a finger's
// play), else a small dot at the view's centre, larger and brighter over something usable,
// ringed dark so that it shows on a pale wall too.
TEST_F(Shot, AimMarkIsADotAtTheCentreThatGrowsOverSomethingUsable) {
  Load("aim.json");
  struct Case {
    bool shown, aiming, usable;
  } cases[] = {{true, true, false}, {true, true, true}, {false, true, true}, {true, false, false}};
  const eng::Rect around{kW / 2.0f - 15, kH / 2.0f - 15, 30, 30};
  Capture(1);
  const Pixel wall = At(20, 20);
  ASSERT_GT(wall.r, 40);
  int lit[4], ring[4], centre[4];
  for (int i = 0; i < 4; ++i) {
    const Case& k = cases[i];
    presenter_.SetAimMarkShown(k.shown);
    engine_->device().SetAim(k.aiming, k.usable);
    Capture(1);
    lit[i] = Count(around, [&](Pixel p) { return p.r > wall.r + 30; });
    ring[i] = Count(around, [&](Pixel p) { return p.r < wall.r - 25; });
    centre[i] = At(kW / 2, kH / 2).r;
    EXPECT_EQ(Count({0, 0, kW, kH}, [&](Pixel p) { return p.r > wall.r + 30; }), lit[i]) << "only at the centre";
  }
  EXPECT_GT(lit[0], 4) << "a dot";
  EXPECT_LT(lit[0], 60) << "a small one";
  EXPECT_GT(ring[0], 4) << "ringed";
  EXPECT_GT(lit[1], 2 * lit[0]) << "larger over something usable";
  EXPECT_GT(centre[1], centre[0]) << "and brighter";
  EXPECT_EQ(lit[2], 0) << "not shown: no mark";
  EXPECT_EQ(ring[2], 0);
  EXPECT_EQ(lit[3], 0) << "not aiming: no mark";
}

TEST_F(Shot, PanelAlphaAndFillAmountShow) {
  Load("labels.json");
  auto* cover = engine_->scene()->FindById("cover")->GetComponent<eng::Panel>();
  struct Case {
    float alpha, fill;
    double leftMin, leftMax, rightMin, rightMax;
  };
  // The cover is white over a black camera background.
  const Case cases[] = {
      {0.0f, 1.0f, 0, 5, 0, 5},
      {0.5f, 1.0f, 100, 160, 100, 160},
      {1.0f, 1.0f, 250, 256, 250, 256},
      {1.0f, 0.5f, 250, 256, 0, 5},
  };
  for (const Case& k : cases) {
    cover->color.a = k.alpha;
    cover->fillAmount = k.fill;
    Capture(1);
    double left = MeanBrightness(0, kH - 40, 40, kH), right = MeanBrightness(kW - 40, kH - 40, kW, kH);
    EXPECT_GE(left, k.leftMin) << k.alpha << " " << k.fill;
    EXPECT_LE(left, k.leftMax) << k.alpha << " " << k.fill;
    EXPECT_GE(right, k.rightMin) << k.alpha << " " << k.fill;
    EXPECT_LE(right, k.rightMax) << k.alpha << " " << k.fill;
  }
}

// The menu's loading cover: its bar shows the progress it is given, not a full bar.
TEST_F(Shot, LoadingBarShowsItsProgress) {
  engine_->prefs().SetInt(eng::DisplaySettings::kCalibratedKey, 1);  // no brightness screen over it
  ASSERT_TRUE(engine_->scenes().LoadFileNow(std::string(HORROR_CONTENT_DIR) + "/scenes/main_menu.json"));
  engine_->scene()->FindById("cover")->SetActive(true);
  auto* bar = engine_->scene()->FindById("coverBar")->GetComponent<eng::Slider>();
  ASSERT_NE(bar, nullptr);
  const eng::Rect r = RectOf("coverBar");
  const int row = static_cast<int>(r.y + r.height / 2);
  for (float progress : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    bar->SetValue(progress);
    Capture(1);
    int red = 0;
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      Pixel p = At(x, row);
      if (p.r > 50 && p.r > 3 * p.g) ++red;
    }
    EXPECT_NEAR(red / r.width, progress, 0.04) << progress;
  }
}

TEST_F(Shot, EachDrawShadesTheFlashlightAndTheFourStrongestLamps) {
  Load("many_lamps.json");
  Capture();
  EXPECT_EQ(stats_.lights, 8);
  const int draws = stats_.staticBatches + stats_.dynamicMeshes;
  ASSERT_GT(draws, 0);
  EXPECT_LE(stats_.shadedLights, draws * render::SceneRenderer::kMaxDrawLights);
  // The strong red lamp is among the picked ones, whatever its place in the scene.
  Pixel floor = At(kW / 2, kH / 2);
  EXPECT_GT(floor.r, floor.g + 60) << floor.r << " " << floor.g;
}

// The 3D view drawn at a share of the screen and enlarged pixel for pixel;
// the interface stays at the full resolution.
TEST_F(Shot, RenderScaleDrawsASmallerViewAndEnlargesItSharply) {
  Load("lit_box.json");
  struct Case {
    int stored, used;
  };
  const Case cases[] = {{100, 100}, {50, 50}, {75, 75}, {20, 50}};
  double full = 0;
  for (const Case& c : cases) {
    engine_->prefs().SetInt("RenderScale", c.stored);
    Capture(1);
    EXPECT_EQ(stats_.renderScale, c.used) << c.stored;
    double mean = MeanBrightness(0, 0, kW, kH * 2 / 3);
    if (c.used == 100) full = mean;
    EXPECT_NEAR(mean, full, 3.0) << c.stored;
    // The green label keeps its full-resolution glyphs.
    EXPECT_GT(Count(RectOf("label"), IsLabelGreen), 200) << c.stored;
    if (c.used != 50) continue;
    // At half the size every source pixel covers a 2 x 2 block of the screen.
    int mismatched = 0;
    for (int y = 0; y < kH * 2 / 3; y += 2)
      for (int x = 0; x < kW; x += 2) {
        Pixel a = At(x, y), b = At(x + 1, y), d = At(x, y + 1);
        mismatched += a.r != b.r || a.g != b.g || a.r != d.r || a.b != d.b;
      }
    EXPECT_EQ(mismatched, 0);
  }
}

// Pipelined (the game's own loop), a scaled frame enlarges the scene the frame
// before drew; the first frame, and every frame once pipelining is off, shows
// its own.
TEST_F(Shot, PipelinedScaledFramesShowTheSceneAFrameLate) {
  Load("lit_box.json");
  engine_->prefs().SetInt("RenderScale", 75);
  presenter_.SetPipelined(true);
  eng::Transform& box = engine_->scene()->FindById("box")->transform();
  // The lit box in the middle of the view is brighter than the floor around it.
  auto boxLight = [&] { return MeanBrightness(kW / 2 - 30, kH / 2 - 80, kW / 2 + 30, kH / 2 - 30); };
  Capture(1);
  const double shown = boxLight();
  box.SetPosition({0, -100, 0});
  Capture(1);
  EXPECT_NEAR(boxLight(), shown, 1.0) << "the frame before's scene";
  Capture(1);
  const double gone = boxLight();
  EXPECT_LT(gone, shown - 20);
  box.SetPosition({0, 0.5f, 0});
  presenter_.SetPipelined(false);
  Capture(1);
  EXPECT_NEAR(boxLight(), shown, 1.0) << "its own scene";
}

// The player's exposure and gamma change the picture (and the camera's
// background with it), not the interface.
TEST_F(Shot, ExposureAndGammaBrightenThePictureOnly) {
  Load("lit_box.json");
  struct Case {
    float exposure, gamma;
  };
  const Case cases[] = {{1, 1}, {2, 1}, {1, 1.8f}, {0.5f, 1}};
  double scene[4], background[4];
  int labelPixels[4];
  for (int i = 0; i < 4; ++i) {
    engine_->prefs().SetFloat("Exposure", cases[i].exposure);
    engine_->prefs().SetFloat("Gamma", cases[i].gamma);
    Capture(1);
    scene[i] = MeanBrightness(0, 0, kW, kH * 2 / 3);
    Pixel bg = At(kW - 3, kH - 3);  // the far background, above the floor's horizon
    background[i] = (bg.r + bg.g + bg.b) / 3.0;
    // Glyph pixels fully inside the letters keep the label's own green.
    labelPixels[i] = Count(RectOf("label"), [](Pixel p) { return p.g >= 250 && p.r < 40; });
  }
  EXPECT_GT(scene[1], scene[0] * 1.25);
  EXPECT_GT(scene[2], scene[0] * 1.25);
  EXPECT_LT(scene[3], scene[0] * 0.85);
  EXPECT_GT(background[2], background[0] + 5);
  EXPECT_GT(labelPixels[0], 100);
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(labelPixels[i], labelPixels[0], labelPixels[0] / 50 + 1) << i;
}

// The brightness screen on a first launch, its slider, its OK and the
// settings button that opens it again.
TEST_F(Shot, BrightnessScreenOpensOnceAndItsMarkFollowsTheSlider) {
  ASSERT_TRUE(engine_->scenes().LoadFileNow(std::string(HORROR_CONTENT_DIR) + "/scenes/main_menu.json"));
  Capture();
  auto* screen = engine_->scene()->FindById("brightnessScreen");
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->activeInHierarchy());
  auto markGrey = [&] {
    eng::Rect r = RectOf("brightnessMark");
    Pixel p = At(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
    return (p.r + p.g + p.b) / 3;
  };
  // Barely visible on black at the neutral gamma: the darkest shadows the game draws.
  const int neutral = markGrey();
  EXPECT_GE(neutral, 6);
  EXPECT_LE(neutral, 16);
  EXPECT_EQ(At(5, kH / 2).r, 0);
  EXPECT_GT(Count(RectOf("brightnessPrompt"), [](Pixel p) { return p.r > 150; }), 200);

  engine_->scene()->FindById("brightnessSlider")->GetComponent<eng::Slider>()->SetValue(2.0f);
  Capture(1);
  EXPECT_FLOAT_EQ(engine_->prefs().GetFloat("Gamma"), 2.0f);
  EXPECT_GT(markGrey(), neutral + 25);
  EXPECT_FALSE(engine_->prefs().HasKey("BrightnessCalibrated"));

  engine_->scene()->FindById("brightnessDone")->GetComponent<eng::Button>()->Click();
  Capture(1);
  EXPECT_FALSE(screen->activeInHierarchy());
  EXPECT_EQ(engine_->prefs().GetInt("BrightnessCalibrated"), 1);

  // The next launch goes straight to the menu; the settings' button opens the screen again.
  ASSERT_TRUE(engine_->scenes().LoadFileNow(std::string(HORROR_CONTENT_DIR) + "/scenes/main_menu.json"));
  Capture();
  screen = engine_->scene()->FindById("brightnessScreen");
  EXPECT_FALSE(screen->activeInHierarchy());
  engine_->scene()->FindById("settingsButton")->GetComponent<eng::Button>()->Click();
  Capture(2);
  engine_->scene()->FindById("brightnessButton")->GetComponent<eng::Button>()->Click();
  Capture(1);
  EXPECT_TRUE(screen->activeInHierarchy());
  EXPECT_FLOAT_EQ(engine_->scene()->FindById("brightnessSlider")->GetComponent<eng::Slider>()->value(), 2.0f);
  EXPECT_GT(markGrey(), neutral + 25);
}

TEST(Utf8, DecodesAndReplacesBrokenBytes) {
  struct Case {
    std::string text;
    std::vector<uint32_t> cps;
  };
  const Case cases[] = {
      {"a\xc3\xa7", {'a', 0xE7}},                // ç
      {"\xc2\xbf", {0xBF}},                      // ¿
      {"\xe2\x82\xac", {0x20AC}},                // €
      {"\xf0\x9f\x98\x80", {0x1F600}},           // four bytes
      {"\xc3", {0xFFFD}},                        // cut short
      {"\xc3(", {0xFFFD, '('}},                  // not a continuation
      {"\xff" "a", {0xFFFD, 'a'}},               // never valid
  };
  for (const Case& c : cases) EXPECT_EQ(render::DecodeUtf8(c.text), c.cps) << c.text;
}

}  // namespace

// ---- the chapters against reference pictures ----

// Each chapter seen from a set place after its opening screens, compared with
// a committed picture (tests/fixtures/render/chapters/). HORROR_UPDATE_SHOTS=1
// writes the pictures instead, after a change that is meant to alter them.
TEST_F(Shot, ChaptersMatchTheirReferencePictures) {
  struct View {
    const char* name;
    const char* scene;
    eng::Vec3 at;
    float yaw;
  };
  const View views[] = {{"hospital_corridor", "scenes/hospital.json", {-13, 0.91f, 0}, 90},
                        {"hospital_ward", "scenes/hospital.json", {-10.4f, 0.91f, -3.6f}, 215},
                        {"woods_hide", "scenes/woods.json", {-18.5f, 0.91f, 6.5f}, -70},
                        {"woods_graveyard", "scenes/woods.json", {15, 0.91f, 16}, 10},
                        // The clearing's signpost from the south path: its board's words in the
                        // destinations' colours, the bare arrows behind it.
                        {"woods_clearing_sign", "scenes/woods.json", {0.6f, 0.91f, -11.5f}, 10}};
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    ASSERT_TRUE(engine_->scenes().LoadFileNow(engine_->files().ContentPath(v.scene)));
    ASSERT_EQ(engine_->log().configErrors(), 0);
    for (const char* id : {"player", "spawn"}) {
      auto* o = engine_->scene()->FindById(id);
      ASSERT_NE(o, nullptr) << id;
      o->transform().SetPositionAndRotation(v.at, eng::Quat::Euler(0, v.yaw, 0));
    }
    // Past the lives screen and the fade-in, at the fixed frame time.
    for (int i = 0; i < 200; ++i) engine_->Frame(0.02f);
    Capture(2);
    EXPECT_LE(stats_.drawCalls, 300);

    ExpectMatchesReference(std::string("chapters/") + v.name);
  }
}

// One engine plays every chapter in turn, as a player going on from chapter to chapter does: the
// hospital drawn after the woods, the crew's building and the prison looks as it does drawn first
// (each chapter's textures, not plain surfaces once earlier chapters filled the texture store).
TEST_F(Shot, AChapterDrawnAfterTheOthersKeepsItsTextures) {
  for (const char* scene : {"scenes/woods.json", "scenes/crew_first_day.json", "scenes/prison.json", "scenes/woods.json"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(engine_->scenes().LoadFileNow(engine_->files().ContentPath(scene)));
    ASSERT_EQ(engine_->log().configErrors(), 0);
    Capture(2);
  }
  ASSERT_TRUE(engine_->scenes().LoadFileNow(engine_->files().ContentPath("scenes/hospital.json")));
  for (const char* id : {"player", "spawn"})
    engine_->scene()->FindById(id)->transform().SetPositionAndRotation({-13, 0.91f, 0}, eng::Quat::Euler(0, 90, 0));
  for (int i = 0; i < 200; ++i) engine_->Frame(0.02f);
  Capture(2);
  ExpectMatchesReference("chapters/hospital_corridor");
}

// More of the hospital's places, on an engine of their own: the chained exit, its boards
// between the corridor's walls rather than into them, and the ward's curtain hanging in pleats
// rather than as a sheet's edge; inside the lift, its door's side (lit frame, pale lining) unlike
// its dark walls.
TEST_F(Shot, HospitalExitAndCurtainMatchTheirReferencePictures) {
  struct View {
    const char* name;
    eng::Vec3 at;
    float yaw;
  };
  const View views[] = {{"hospital_exit", {12.0f, 0.91f, 0.6f}, 95}, {"hospital_curtain", {-13.2f, 0.91f, -3.2f}, 140},
                        {"hospital_lift", {-40.0f, 0.91f, 5.6f}, 150}};
  ASSERT_TRUE(engine_->scenes().LoadFileNow(engine_->files().ContentPath("scenes/hospital.json")));
  ASSERT_EQ(engine_->log().configErrors(), 0);
  for (int i = 0; i < 200; ++i) engine_->Frame(0.02f);
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    engine_->scene()->FindById("player")->transform().SetPositionAndRotation(v.at, eng::Quat::Euler(0, v.yaw, 0));
    for (int i = 0; i < 10; ++i) engine_->Frame(0.02f);
    Capture(2);
    ExpectMatchesReference(std::string("chapters/") + v.name);
  }
}

// The hospital at the default brightness with the torch off: from where the player wakes, the
// corridor down to the exit reads without it (its floor and walls in the lamps' pools), the EXIT
// sign glows green over the chained exit at its far end, and the room numbers by the doors glow;
// from the middle of the corridor, between two pools, the view is still not black.
TEST_F(Shot, HospitalSignsAndLampPoolsShowWithoutTheTorch) {
  struct View {
    const char* name;
    eng::Vec3 at;
    float yaw;
    std::vector<const char*> signs;  // sign objects that must glow in the view
  };
  const View views[] = {{"from the spawn", {-17, 0.91f, 0}, 90, {"sign_exit", "sign_room1_e", "sign_room4_e"}},
                        {"mid corridor", {-3, 0.91f, 0}, 90, {"sign_exit", "sign_room2_e", "sign_room5_e"}},
                        {"back to the fork", {8, 0.91f, 0}, -90, {"sign_fork_west", "sign_room2_w"}}};
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    StandInChapter("scenes/hospital.json", v.at, v.yaw);
    engine_->scene()->FindById("arms")->SetActive(false);  // the torch off, and the hands with it
    Capture(2);
    EXPECT_GE(MeanLuma(), 20.0) << "mean luma of the view";
    // Each sign: where its centre falls in the view, bright green pixels around it.
    for (const char* id : v.signs) {
      SCOPED_TRACE(id);
      eng::Vec2 at;
      ASSERT_TRUE(ScreenPointOf(id, at));
      eng::Rect around{at.x - 12, at.y - 8, 24, 16};
      int glowing = Count(around, [](Pixel p) { return (p.g > 110 && p.g > p.r + 40) || (p.b > 110 && p.b > p.r + 40); });
      EXPECT_GE(glowing, 3) << "at " << at.x << ", " << at.y;
    }
  }
}

// The hospital's west wing once the power is cut, and its upper floor, the torch off: the red
// emergency lamps keep the corridor's floor and the doors of rooms 9, 10 and the morgue in sight,
// the room numbers glow on, the lift's call panel is lit beside its door, and upstairs the numbers
// of rooms 11 and 12 read down the landing.
TEST_F(Shot, TheHospitalsWestWingReadsAfterTheBlackoutAndUpstairs) {
  auto blue = [](Pixel p) { return p.b > 110 && p.b > p.r + 40; };
  auto panel = [](Pixel p) { return p.r > 150 && p.g > 100 && p.g + 30 > p.r && p.b + 50 < p.g; };
  struct View {
    const char* name;
    eng::Vec3 at;
    float yaw;
    bool blackout;
    std::vector<const char*> signs;  // sign objects whose blue strokes glow in the view
    bool lift;                       // the lift's call panel shows, lit
  };
  const View views[] = {
      {"the west corridor from the fork", {-16.5f, 0.91f, 0}, -90, true, {"sign_room9_w", "sign_room10_w", "sign_morgue"}, false},
      {"the lift from the morgue", {-40, 0.91f, 1.2f}, 20, true, {}, true},
      {"the landing from the lift", {-41.6f, 4.91f, 5.5f}, 90, false, {"sign_room11_e", "sign_room12_e"}, false}};
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    StandInChapter("scenes/hospital.json", v.at, v.yaw);
    if (v.blackout) {
      ASSERT_TRUE(game::CallOperationOn(*engine_->scene()->FindById("blackout"), "TurnOffLightsScript", "TurnOff"));
      for (int i = 0; i < 50; ++i) engine_->Frame(0.02f);
      ASSERT_FALSE(engine_->scene()->FindById("lamp_w1")->activeInHierarchy());
    }
    engine_->scene()->FindById("arms")->SetActive(false);  // the torch off, and the hands with it
    engine_->scene()->FindById("goal")->SetActive(false);  // the first-minute panel off the signs
    Capture(2);
    EXPECT_GE(MeanLuma(), 20.0) << "mean luma of the view";
    for (const char* id : v.signs) {
      SCOPED_TRACE(id);
      eng::Vec2 at;
      ASSERT_TRUE(ScreenPointOf(id, at));
      EXPECT_GE(Count(eng::Rect{at.x - 12, at.y - 8, 24, 16}, blue), 3) << "at " << at.x << ", " << at.y;
    }
    if (v.lift) {
      EXPECT_GE(Count({0, 0, kW, kH}, panel), 60) << "the lit call panel";
    }
  }
}

// The woods by night at the default brightness, the torch off: the way reads by its own lights.
// The moon low in the west over the trees (the hint's "west"), the hunter's lantern seen from the
// clearing, the gate's cold lamps from the north path, and the paths themselves.
TEST_F(Shot, TheWoodsWayShowsWithoutTheTorch) {
  struct View {
    const char* name;
    eng::Vec3 at;
    float yaw;
    bool (*mark)(Pixel);  // the landmark's pixels
    int marks;            // at least this many of them
  };
  const View views[] = {
      {"the moon from the spawn", {0, 0.91f, -26}, -76, [](Pixel p) { return p.b > 170 && p.r > 140; }, 150},
      {"the hide's lantern from the clearing", {1, 0.91f, -6}, -70,
       [](Pixel p) { return p.r > 150 && p.r > p.b + 60; }, 4},
      {"the gate's lamps from the north path", {-4, 0.91f, 20}, 30,
       [](Pixel p) { return p.b > 150 && p.b > p.r + 20; }, 4},
      {"the south path from the spawn", {0, 0.91f, -26}, 0, [](Pixel p) { return p.r > 150 && p.r > p.b + 60; }, 2},
  };
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    StandInChapter("scenes/woods.json", v.at, v.yaw);
    engine_->scene()->FindById("flashlight")->GetComponent<eng::Light>()->SetEnabled(false);
    Capture(2);
    const double luma = MeanLuma();
    EXPECT_GE(luma, 20) << "mean luma of the view";
    EXPECT_LE(luma, 60) << "still night";
    EXPECT_GE(Count({0, 0, kW, kH}, v.mark), v.marks);
  }
}

// The chapel's box on the altar, opened by the candles: from before the altar, where the player
// stands to light them, the lion's key shows over the box's rim, bright brass in the box's glow.
TEST_F(Shot, TheLionsKeyShowsInTheOpenedAltarBox) {
  StandInChapter("scenes/crew_first_day.json", {8.8f, 0.91f, 4.9f}, 0);
  engine_->scene()->FindById("goal")->SetActive(false);  // the first-minute panel off the view
  auto* box = engine_->scene()->FindById("reliquary")->GetComponent<eng::ClipPlayer>();
  ASSERT_NE(box, nullptr);
  box->Play("UnlockBible");
  for (int i = 0; i < 80; ++i) engine_->Frame(0.02f);
  ASSERT_TRUE(engine_->scene()->FindById("key_lion_a")->activeInHierarchy());
  Capture(2);
  eng::Vec2 at;
  ASSERT_TRUE(ScreenPointOf("key_lion_a", at));
  EXPECT_GE(Count({at.x - 40, at.y - 20, 80, 40}, [](Pixel p) { return p.r > 150 && p.g > 100 && p.b + 60 < p.g; }), 30)
      << "at " << at.x << ", " << at.y;
}

// The main menu's panels on a desktop window (density unknown: the designer's layout) and
// on a phone 62 mm tall (147 pixels per inch at this size), where the buttons grow to 9 mm.
TEST_F(Shot, MenuMatchesItsReferencePictures) {
  struct View {
    const char* name;
    float ppi;
    std::vector<const char*> clicks;  // buttons pressed on the way to the panel
  };
  const View views[] = {{"menu_main", 0, {}},
                        {"menu_main_phone", 147, {}},
                        {"menu_chapters_phone", 147, {"playButton"}},
                        {"menu_settings_phone", 147, {"settingsButton"}},
                        {"menu_controls_phone", 147, {"settingsButton", "controlsButton"}},
                        {"menu_credits_phone", 147, {"creditsButton"}}};
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    for (const char* key : {"BrightnessCalibrated", "ShownMainMessage", "ShownDevMessage2"})
      engine_->prefs().SetInt(key, 1);  // no first-launch screens over the panels
    engine_->device().SetPixelsPerInch(v.ppi);
    ASSERT_TRUE(engine_->scenes().LoadFileNow(std::string(HORROR_CONTENT_DIR) + "/scenes/main_menu.json"));
    ASSERT_EQ(engine_->log().configErrors(), 0);
    Capture(2);
    for (const char* id : v.clicks) {
      engine_->scene()->FindById(id)->GetComponent<eng::Button>()->Click();
      Capture(2);
    }
    ExpectMatchesReference(std::string("menu/") + v.name);
  }
}

// The keyboard's focus is a bright frame around its control, moved by the menu keys and gone
// at a pointer's press; CONTINUE without a saved game is greyed, its label with it.
TEST_F(Shot, MenuFocusFrameAndTheGreyedContinue) {
  for (const char* key : {"BrightnessCalibrated", "ShownMainMessage", "ShownDevMessage2"}) engine_->prefs().SetInt(key, 1);
  engine_->input().NoteDevice(eng::InputDevice::KeyboardMouse);
  ASSERT_TRUE(engine_->scenes().LoadFileNow(std::string(HORROR_CONTENT_DIR) + "/scenes/main_menu.json"));
  Capture(2);
  // The frame: a bright band just left of the button, along its height.
  auto framed = [&](const char* id) {
    const eng::Rect r = RectOf(id);
    const eng::Rect band{r.x - 6, r.y, 5, r.height};
    return Count(band, [](Pixel p) { return p.r > 200 && p.g > 170 && p.b < 170; }) > r.height * 2;
  };
  EXPECT_TRUE(framed("playButton"));
  EXPECT_FALSE(framed("settingsButton"));
  engine_->input().QueueNav(eng::NavCommand::Down);
  Capture(1);
  EXPECT_FALSE(framed("playButton"));
  EXPECT_TRUE(framed("settingsButton"));
  const eng::Rect credits = RectOf("creditsButton");
  engine_->input().QueuePointer(eng::Input::PointerEventIn::Down, -1, {credits.x + 5, credits.y + 5});
  Capture(1);
  EXPECT_FALSE(framed("settingsButton"));

  // The labels: PLAY's letters bright, CONTINUE's dim.
  auto letters = [&](const char* id, int level) {
    return Count(RectOf(id), [level](Pixel p) { return (p.r + p.g + p.b) / 3 > level; });
  };
  EXPECT_GT(letters("playButtonLabel", 150), 50);
  EXPECT_EQ(letters("continueButtonLabel", 150), 0);
  EXPECT_GT(letters("continueButtonLabel", 60), 50);
}
