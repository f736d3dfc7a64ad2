// The game's own menus with the keyboard and the pad (the menu keys of
// platform/input.h): every main-menu button and sub-panel and back, the
// pause panel; what a player on a desktop meets first: the welcome message
// over PLAY, CONTINUE without a saved game, the loading scene opened alone,
// and the stored frame rate in every scene after the menu.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "tests/platform/test_components.h"

using eng::NavCommand;
using testing_eng::TestEngine;

namespace {

const std::string kMenu = std::string(HORROR_CONTENT_DIR) + "/scenes/main_menu.json";

struct Game {
  TestEngine t;
  explicit Game(std::vector<std::pair<const char*, int>> stored = {{"BrightnessCalibrated", 1},
                                                                   {"ShownMainMessage", 1}},
                eng::InputDevice device = eng::InputDevice::KeyboardMouse) {
    EXPECT_TRUE(t.engine.scenes().LoadBuildList());
    for (const auto& [key, value] : stored) t.engine.prefs().SetInt(key, value);
    t.engine.input().NoteDevice(device);
  }
  void LoadMenu() {
    ASSERT_TRUE(t.engine.scenes().LoadFileNow(kMenu));
    ASSERT_EQ(t.engine.log().configErrors(), 0);
    t.Frames(2);
  }
  void Key(NavCommand c, int frames = 2) {
    t.engine.input().QueueNav(c);
    t.Frames(frames);
  }
  std::string focus() {
    eng::GameObject* f = t.engine.scene()->GetSystem<eng::UiSystem>()->focused();
    return f ? f->id() : "";
  }
  // Tab until the focus is on `id`.
  bool FocusOn(const std::string& id) {
    for (int i = 0; i < 40 && focus() != id; ++i) Key(NavCommand::Next, 1);
    return focus() == id;
  }
  // Every control Tab reaches before it comes round again.
  std::set<std::string> TabRound() {
    std::set<std::string> seen{focus()};
    const std::string start = focus();
    for (int i = 0; i < 40; ++i) {
      Key(NavCommand::Next, 1);
      if (focus() == start) break;
      seen.insert(focus());
    }
    return seen;
  }
  // The usable buttons and sliders shown under `root`: what a pointer could use there.
  std::set<std::string> Usable(const std::string& root) {
    std::set<std::string> out;
    Walk(t.Obj(root), out);
    return out;
  }
  void Walk(eng::GameObject* o, std::set<std::string>& out) {
    if (!o || !o->activeInHierarchy()) return;
    auto* b = o->GetComponent<eng::Button>();
    auto* s = o->GetComponent<eng::Slider>();
    if ((b && b->interactable) || (s && s->interactable)) out.insert(o->id());
    for (eng::GameObject* c : o->children()) Walk(c, out);
  }
  bool shown(const char* id) { return t.Obj(id)->activeInHierarchy(); }
  void Click(const eng::Vec2& at) {
    t.engine.input().QueuePointer(eng::Input::PointerEventIn::Down, -1, at);
    t.Frames(1);
    t.engine.input().QueuePointer(eng::Input::PointerEventIn::Up, -1, at);
    t.Frames(1);
  }
  eng::Rect RectOf(const char* id) {
    eng::Rect r;
    EXPECT_TRUE(t.Get<eng::UIRect>(id)->ScreenRect(r));
    return r;
  }
};

TEST(MenuKeys, EveryMainMenuButtonAndEachPanelAndBack) {
  Game g;
  g.LoadMenu();
  // A keyboard player sees the focus at once, on PLAY.
  EXPECT_EQ(g.focus(), "playButton");
  const std::set<std::string> main = g.Usable("mainPanelBody");
  EXPECT_EQ(main.count("continueButton"), 0u);  // no saved game
  EXPECT_EQ(g.TabRound(), main);

  // Each button of the main panel: its panel takes the focus, every control in it comes round
  // under Tab, and Escape (the pad's B) goes back to the button, the panel gone.
  struct Panel {
    const char* opener;
    const char* root;
    std::vector<const char*> inner;  // the panel's own buttons to open from it, and back
    std::vector<const char*> innerRoots;
  };
  const Panel panels[] = {
      {"playButton", "chapterPanelBody", {}, {}},
      {"settingsButton", "settingsPanelBody", {"controlsButton", "brightnessButton"},
       {"controlsScreen", "brightnessScreen"}},
      {"creditsButton", "creditsPanel", {}, {}},
      {"devButton", "devMessage", {}, {}},
  };
  for (const Panel& p : panels) {
    SCOPED_TRACE(p.opener);
    ASSERT_TRUE(g.FocusOn(p.opener));
    g.Key(NavCommand::Submit, 30);  // the chapter panel settles after 0.4 s
    ASSERT_TRUE(g.shown(p.root));
    EXPECT_EQ(g.TabRound(), g.Usable(p.root));
    for (size_t i = 0; i < p.inner.size(); ++i) {
      SCOPED_TRACE(p.inner[i]);
      ASSERT_TRUE(g.FocusOn(p.inner[i]));
      g.Key(NavCommand::Submit);
      ASSERT_TRUE(g.shown(p.innerRoots[i]));
      EXPECT_EQ(g.TabRound(), g.Usable(p.innerRoots[i]));
      g.Key(NavCommand::Back);
      EXPECT_FALSE(g.shown(p.innerRoots[i]));
      EXPECT_EQ(g.focus(), p.inner[i]);
    }
    g.Key(NavCommand::Back);
    EXPECT_FALSE(g.shown(p.root));
    EXPECT_TRUE(g.shown("mainPanelBody"));
    EXPECT_EQ(g.focus(), p.opener);
  }
  // Back on the main panel itself does nothing; QUIT by Enter quits.
  g.Key(NavCommand::Back);
  EXPECT_TRUE(g.shown("mainPanelBody"));
  ASSERT_TRUE(g.FocusOn("quitButton"));
  EXPECT_FALSE(g.t.engine.quitRequested());
  g.Key(NavCommand::Submit);
  EXPECT_TRUE(g.t.engine.quitRequested());
}

// A first launch by Enter alone: the brightness screen's OK (not its slider), the welcome's OK, PLAY.
TEST(MenuKeys, AFirstLaunchByEnterAlone) {
  Game g(std::vector<std::pair<const char*, int>>{});
  g.LoadMenu();
  ASSERT_TRUE(g.shown("brightnessScreen"));
  EXPECT_EQ(g.focus(), "brightnessDone");
  g.Key(NavCommand::Submit);
  EXPECT_FALSE(g.shown("brightnessScreen"));
  EXPECT_EQ(g.focus(), "mainMessageClose");
  g.Key(NavCommand::Submit);
  EXPECT_FALSE(g.shown("mainMessage"));
  EXPECT_EQ(g.focus(), "playButton");
  g.Key(NavCommand::Submit, 30);
  EXPECT_TRUE(g.shown("chapterPanelBody"));
}

TEST(MenuKeys, TheChapterPanelStartsTheChosenChapterByKeys) {
  Game g;
  g.LoadMenu();
  g.Key(NavCommand::Submit, 30);  // PLAY
  ASSERT_TRUE(g.FocusOn("chapter1"));
  g.Key(NavCommand::Submit);
  ASSERT_TRUE(g.FocusOn("startButton"));
  g.Key(NavCommand::Submit, 40);
  EXPECT_EQ(g.t.engine.scene()->name(), "Woods");
}

// The arrows go where the eye goes: along a row before up or down the panel, and down a
// column before aside (the chapter panel: chapters, difficulties, then BACK and START).
TEST(MenuKeys, ArrowsKeepToTheRowOrColumnTheyPointAlong) {
  Game g;
  g.LoadMenu();
  g.Key(NavCommand::Submit, 30);  // PLAY
  struct Step {
    const char* from;
    NavCommand key;
    const char* to;
  } steps[] = {{"chapterBack", NavCommand::Right, "startButton"},  {"startButton", NavCommand::Left, "chapterBack"},
               {"chapter0", NavCommand::Right, "chapter1"},        {"chapter1", NavCommand::Down, "difficulty1"},
               {"difficulty0", NavCommand::Down, "chapterBack"},   {"ghostButton", NavCommand::Down, "startButton"},
               {"difficulty2", NavCommand::Up, "chapter2"},        {"startButton", NavCommand::Right, "startButton"}};
  for (const Step& st : steps) {
    SCOPED_TRACE(std::string(st.from) + " " + eng::NavCommandName(st.key));
    ASSERT_TRUE(g.FocusOn(st.from));
    g.Key(st.key);
    EXPECT_EQ(g.focus(), st.to);
  }
}

TEST(MenuKeys, SlidersMoveByArrowsAndTheControlsScreenStillTakesItsKey) {
  Game g;
  g.LoadMenu();
  ASSERT_TRUE(g.FocusOn("settingsButton"));
  g.Key(NavCommand::Submit);
  ASSERT_TRUE(g.FocusOn("renderScaleSlider"));
  auto* slider = g.t.Get<eng::Slider>("renderScaleSlider");
  const float before = slider->value();
  g.Key(NavCommand::Left);
  EXPECT_LT(slider->value(), before);
  EXPECT_EQ(g.focus(), "renderScaleSlider");

  // Choosing a row waits for a key; the key taken (Escape here: keep the old one) does not
  // also close the screen or move the focus.
  ASSERT_TRUE(g.FocusOn("controlsButton"));
  g.Key(NavCommand::Submit);
  ASSERT_TRUE(g.FocusOn("controlsRow0"));
  g.Key(NavCommand::Submit);
  EXPECT_EQ(g.t.Get<eng::Label>("controlsRow0Keys")->text(), "...");
  g.t.engine.input().NoteKeyPress("Escape");
  g.Key(NavCommand::Back);
  EXPECT_TRUE(g.shown("controlsScreen"));
  EXPECT_EQ(g.focus(), "controlsRow0");
  EXPECT_NE(g.t.Get<eng::Label>("controlsRow0Keys")->text(), "...");
  g.Key(NavCommand::Back);
  EXPECT_FALSE(g.shown("controlsScreen"));
}

// The welcome message covers the lower part of PLAY and CONTINUE: a click there is the message's,
// and the keys know only its button.
TEST(MenuMessages, TheWelcomeTakesTheClicksAndTheKeysOverPlay) {
  Game g({{"BrightnessCalibrated", 1}});
  g.LoadMenu();
  ASSERT_TRUE(g.shown("mainMessage"));
  EXPECT_EQ(g.focus(), "mainMessageClose");
  EXPECT_EQ(g.TabRound(), (std::set<std::string>{"mainMessageClose"}));
  const eng::Rect play = g.RectOf("playButton"), message = g.RectOf("mainMessage");
  ASSERT_LT(play.y, message.y + message.height);  // they overlap at this size
  g.Click({play.x + play.width / 2, (play.y + message.y + message.height) / 2});
  g.t.Frames(30);
  EXPECT_FALSE(g.shown("chapterPanelBody"));
  EXPECT_TRUE(g.shown("mainMessage"));
  g.Key(NavCommand::Back);
  EXPECT_FALSE(g.shown("mainMessage"));
  EXPECT_EQ(g.focus(), "playButton");
}

TEST(MenuContinue, WithoutASavedGameItIsNoStopAndNoClick) {
  for (int saved : {0, 1}) {
    SCOPED_TRACE(saved);
    Game g({{"BrightnessCalibrated", 1}, {"ShownMainMessage", 1}, {"HasSaveGame", saved}});
    g.LoadMenu();
    EXPECT_EQ(g.t.Get<eng::Button>("continueButton")->interactable, saved == 1);
    EXPECT_EQ(g.TabRound().count("continueButton"), saved == 1 ? 1u : 0u);
    if (saved) continue;
    const eng::Rect r = g.RectOf("continueButton");
    g.Click({r.x + r.width / 2, r.y + r.height / 2});
    g.t.Frames(5);
    EXPECT_EQ(g.t.engine.scene()->name(), "MainMenu");
  }
}

TEST(LoadSceneAlone, GoesToTheMenu) {
  Game g(std::vector<std::pair<const char*, int>>{});
  ASSERT_TRUE(g.t.engine.scenes().LoadNow(*g.t.engine.scenes().FindByName("LoadScene")));
  g.t.Frames(20);
  EXPECT_EQ(g.t.engine.scene()->name(), "MainMenu");
}

// Every chapter (build indices 2 to 5) and every ending applies the stored choice.
TEST(FrameRate, EverySceneAfterTheMenuAppliesTheStoredChoice) {
  for (int index : {2, 3, 4, 5, 6, 7, 8, 9, 11}) {
    for (auto [stored, fps] : {std::pair{0, 30}, std::pair{1, 60}}) {
      SCOPED_TRACE(std::to_string(index) + " MY_FPS " + std::to_string(stored));
      Game g({{"MY_FPS", stored}});
      g.t.engine.time().SetTargetFrameRate(fps == 30 ? 60 : 30);
      ASSERT_TRUE(g.t.engine.scenes().LoadNow(*g.t.engine.scenes().FindByIndex(index)));
      g.t.Frames(1);
      EXPECT_EQ(g.t.engine.time().targetFrameRate(), fps);
    }
  }
}

// In a chapter the pause panel's sliders and buttons take the keys; the pad's B resumes.
TEST(MenuKeys, ThePausePanelByKeys) {
  Game g(std::vector<std::pair<const char*, int>>{}, eng::InputDevice::Pad);
  ASSERT_TRUE(g.t.engine.scenes().LoadNow(*g.t.engine.scenes().FindByIndex(2)));
  g.t.Frames(5);
  // Under the lives screen the pause is not taken (its panel would be hidden beneath).
  g.t.engine.input().PressButton("Pause");
  g.t.Frames(2);
  EXPECT_FALSE(g.shown("pause_panel"));
  EXPECT_EQ(g.t.engine.time().timeScale(), 1.0f);
  g.t.Frames(200);  // past the lives screen
  EXPECT_EQ(g.focus(), "");  // playing: nothing of the game's own canvas takes it
  g.t.engine.input().PressButton("Pause");
  g.t.Frames(2);
  ASSERT_TRUE(g.shown("pause_panel"));
  EXPECT_EQ(g.focus(), "btn_captions");  // the first button: Enter does something at once
  EXPECT_EQ(g.TabRound(), g.Usable("pause_panel"));
  ASSERT_TRUE(g.FocusOn("sens_slider"));
  const float sens = g.t.Get<eng::Slider>("sens_slider")->value();
  g.Key(NavCommand::Right);
  EXPECT_EQ(g.t.Get<eng::Slider>("sens_slider")->value(), sens + 7);
  g.Key(NavCommand::Back);
  EXPECT_FALSE(g.shown("pause_panel"));
  EXPECT_EQ(g.t.engine.time().timeScale(), 1.0f);
}

// A mouse or pad player reaches the help through the pause menu: HELP leaves the pause for the
// help, time still held and the pointer free, and a key closes it back to play.
TEST(MenuKeys, ThePauseMenusHelpOpensTheHelp) {
  Game g(std::vector<std::pair<const char*, int>>{}, eng::InputDevice::KeyboardMouse);
  ASSERT_TRUE(g.t.engine.scenes().LoadNow(*g.t.engine.scenes().FindByIndex(2)));
  g.t.Frames(200);  // past the lives screen
  g.t.engine.input().PressButton("Pause");
  g.t.Frames(2);
  ASSERT_TRUE(g.FocusOn("btn_help"));
  g.Key(NavCommand::Submit);
  EXPECT_FALSE(g.shown("pause_panel"));
  EXPECT_TRUE(g.shown("tips"));
  EXPECT_EQ(g.t.engine.time().timeScale(), 0.0f);
  EXPECT_FALSE(g.t.engine.device().cursorLocked());
  g.t.engine.input().PressButton("Interact");
  g.t.Frames(2);
  EXPECT_FALSE(g.shown("tips"));
  EXPECT_EQ(g.t.engine.time().timeScale(), 1.0f);
  EXPECT_TRUE(g.t.engine.device().cursorLocked());
}

}  // namespace
