// The alternative menu and its loading scene: settings kept in the store, the
// two-second hand-over to "LoadScene", and the loading bar.
#include <gtest/gtest.h>

#include "tests/platform/test_components.h"
#include "flow/main_menu.h"
#include "flow/scene_loader.h"
#include "platform/files.h"

using testing_eng::TestEngine;

namespace {

// A build list with the alternative menu, the loading scene and a level.
std::string WriteContent() {
  // The folder is the same for each Flow, which rewrites the same files with the same contents, so
  // the order of the tests doesn't matter.
  std::string dir = ::testing::TempDir() + "/flow_loading", err;
  eng::Files::MakeDirs(dir + "/scenes", err);
  eng::Files::WriteTextAtomic(dir + "/build.json", R"({"scenes": [
    {"index": 0, "name": "Start", "file": "scenes/start.json"},
    {"index": 1, "name": "Menu", "file": "scenes/menu.json"},
    {"index": 2, "name": "LoadScene", "file": "scenes/load.json"},
    {"index": 3, "name": "Level", "file": "scenes/level.json"}]})", err);
  // Only this scene's loader sets isStartScene, which makes it head for mainMenuSceneName whatever
  // scene name is stored.
  eng::Files::WriteTextAtomic(dir + "/scenes/start.json", R"({"objects": [
    {"id": "bar", "components": [{"type": "Image", "fillAmount": 0}]},
    {"id": "loader", "components": [{"type": "SceneLoader", "isStartScene": true, "mainMenuSceneName": "Menu",
                                     "loadingBar": "@bar:Image"}]}]})", err);
  // The sensitivity slider gets a maximum of 100 so that the 50, 20 and 70 used below lie within
  // its range. The continue button is left at its default state, which the menu then has to change
  // by itself.
  eng::Files::WriteTextAtomic(dir + "/scenes/menu.json", R"({"objects": [
    {"id": "continue", "components": [{"type": "Button"}]},
    {"id": "volume", "components": [{"type": "Slider"}]},
    {"id": "sens", "components": [{"type": "Slider", "maxValue": 100}]},
    {"id": "menu", "components": [{"type": "MainMenu", "levelSceneName": "Level", "continueButton": "@continue:Button",
                                   "volumeSlider": "@volume:Slider", "sensitivitySlider": "@sens:Slider"}]}]})", err);
  eng::Files::WriteTextAtomic(dir + "/scenes/load.json", R"({"objects": [
    {"id": "bar", "components": [{"type": "Image", "fillAmount": 0}]},
    {"id": "loader", "components": [{"type": "SceneLoader", "mainMenuSceneName": "Menu", "loadingBar": "@bar:Image"}]}]})", err);
  // The level needs no components: the tests only ask whether a scene of this name is up.
  eng::Files::WriteTextAtomic(dir + "/scenes/level.json", R"({"objects": [{"id": "level"}]})", err);
  return dir;
}

// One engine on the written content. The lambda runs while t is being initialised, so contentDir
// is set before the engine is built, and the constructor body then reads the build list from it.
struct Flow {
  TestEngine t{[] {
    auto o = TestEngine::Defaults();
    o.contentDir = WriteContent();
    return o;
  }()};
  // EXPECT is used because GoogleTest's fatal assertions return from the function and can't be
  // used in a constructor.
  Flow() { EXPECT_TRUE(t.engine.scenes().LoadBuildList()); }
  // The name must be in the build list, since the result of FindByName is dereferenced. A failed
  // ASSERT here leaves only Load, and the calling test runs on.
  void Load(const char* name) { ASSERT_TRUE(t.engine.scenes().LoadNow(*t.engine.scenes().FindByName(name))); }
  std::string scene() { return t.engine.scene()->name(); }
  MainMenu* menu() { return t.Get<MainMenu>("menu"); }
};

TEST(AlternativeMenu, FirstStartWritesTheSliderDefaults) {
  Flow f;
  f.Load("Menu");
  EXPECT_EQ(f.t.engine.prefs().GetFloat("Sensitivity"), 50.0f);
  EXPECT_EQ(f.t.engine.prefs().GetFloat("Volume"), 1.0f);
  EXPECT_EQ(f.t.Get<eng::Slider>("sens")->value(), 50.0f);
  EXPECT_EQ(f.t.Get<eng::Slider>("volume")->value(), 1.0f);
  EXPECT_FALSE(f.t.Get<eng::Button>("continue")->interactable);  // designed interactable, cleared
}

TEST(AlternativeMenu, StoredSettingsAndTheContinueButton) {
  Flow f;
  // Settings are seeded before the scene loads because the menu copies them to its sliders as it
  // starts. The values are exact in binary floating point, so plain equality works.
  f.t.engine.prefs().Seed("Sensitivity", 20.0f);
  f.t.engine.prefs().Seed("Volume", 0.25f);
  f.t.engine.prefs().Seed("HasSaveGame", 1);
  f.Load("Menu");
  EXPECT_EQ(f.t.Get<eng::Slider>("sens")->value(), 20.0f);
  EXPECT_EQ(f.t.Get<eng::Slider>("volume")->value(), 0.25f);
  EXPECT_TRUE(f.t.Get<eng::Button>("continue")->interactable);
  // The sliders are moved away from the seeded values first, so the stored 70 and 0.5 can only
  // come from Configure taking them from the sliders.
  f.t.Get<eng::Slider>("sens")->SetValue(70);
  f.t.Get<eng::Slider>("volume")->SetValue(0.5f);
  f.menu()->Configure();
  EXPECT_EQ(f.t.engine.prefs().GetFloat("Sensitivity"), 70.0f);
  EXPECT_EQ(f.t.engine.prefs().GetFloat("Volume"), 0.5f);
  f.menu()->QuitGame();
  EXPECT_TRUE(f.t.engine.quitRequested());
}

TEST(AlternativeMenu, StartGameWaitsTwoSecondsThenGoesThroughTheLoadingScene) {
  for (int mode : {0, 1}) {
    Flow f;
    f.Load("Menu");
    f.menu()->StartGame(mode);
    // A frame lasts 0.02 s, so 99 frames stop just short of the two seconds and the 2 frames below
    // reach 2.02 s. Until then nothing may be stored, which is why the missing key is checked too.
    f.t.Frames(99);  // 1.98 s
    EXPECT_EQ(f.scene(), "Menu");
    EXPECT_FALSE(f.t.engine.prefs().HasKey("SceneName"));
    f.t.Frames(2);
    EXPECT_EQ(f.scene(), "LoadScene");
    EXPECT_EQ(f.t.engine.prefs().GetString("SceneName"), "Level");
    EXPECT_EQ(f.t.engine.prefs().GetInt("LoadGame"), mode);
    // Ten frames leave room for the loading scene to start and finish its own load of the stored
    // level.
    f.t.Frames(10);
    EXPECT_EQ(f.scene(), "Level");
  }
  Flow f;
  f.Load("Menu");
  // Only modes 0 and 1 start a game. For 2 the test waits 150 frames, or 3 s, well past the delay,
  // and expects no scene change and no stored key.
  f.menu()->StartGame(2);
  f.t.Frames(150);
  EXPECT_EQ(f.scene(), "Menu");
  EXPECT_FALSE(f.t.engine.prefs().HasKey("LoadGame"));
}

TEST(LoadingScene, FillsTheBarUntilTheStoredSceneIsUp) {
  Flow f;
  f.t.engine.prefs().Seed("SceneName", std::string("Level"));
  f.t.engine.scenes().SetAsyncFrames(4);
  f.Load("LoadScene");
  std::vector<float> fills;
  for (int i = 0; i < 20 && f.scene() == "LoadScene"; ++i) {
    f.t.Frames(1);
    // The scene is asked again because the frame just run may have brought up the level, which has
    // no "bar" object to read. For the same reason the full bar at 0.9 / 0.9 is never sampled, and
    // four values remain.
    if (f.scene() == "LoadScene") fills.push_back(f.t.Get<eng::Image>("bar")->fillAmount);
  }
  EXPECT_EQ(f.scene(), "Level");
  // The load reports 0.225 a frame up to 0.9: the bar shows that over 0.9.
  const std::vector<float> expected{0.0f, 0.25f, 0.5f, 0.75f};
  // The sizes must match before the loop, which indexes expected by the position in fills.
  ASSERT_EQ(fills.size(), expected.size());
  for (size_t i = 0; i < fills.size(); ++i) EXPECT_NEAR(fills[i], expected[i], 1e-6f) << i;
}

TEST(LoadingScene, TheStartSceneLoadsTheMenu) {
  Flow f;
  // A stored level is seeded on purpose: the start scene must pass over it. The target is already
  // chosen when Load returns, before any frame runs.
  f.t.engine.prefs().Seed("SceneName", std::string("Level"));
  f.Load("Start");
  EXPECT_EQ(f.t.Get<SceneLoader>("loader")->sceneName, "Menu");
  f.t.Frames(10);
  EXPECT_EQ(f.scene(), "Menu");
}

// Opened with nothing to load (straight from the command line, or a stored name the build no
// longer has), the loading scene goes to the menu rather than showing its bar for ever.
TEST(LoadingScene, NothingToLoadGoesToTheMenu) {
  for (const char* stored : {"", "Nowhere"}) {
    SCOPED_TRACE(stored);
    Flow f;
    // An empty entry leaves the key absent instead of storing an empty name, so a missing name and
    // an unknown one are both covered.
    if (*stored) f.t.engine.prefs().Seed("SceneName", std::string(stored));
    f.Load("LoadScene");
    EXPECT_EQ(f.t.Get<SceneLoader>("loader")->sceneName, "Menu");
    f.t.Frames(10);
    EXPECT_EQ(f.scene(), "Menu");
  }
}

}  // namespace
