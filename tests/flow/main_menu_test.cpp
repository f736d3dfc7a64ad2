// The main menu: first-launch defaults, option toggles and their indicators,
// difficulty and chapter texts by language, the frame-rate rule, the two
// messages and the continue button.
#include <gtest/gtest.h>

#include "flow/fps_script.h"
#include "flow/level_manager_script.h"
#include "platform/animation.h"
#include "tests/flow/menu_fixture.h"

using flow_test::Menu;
using M = MainMenuManagerScript;

namespace {

// Shared by several tests: it is the text of difficulty 0 in English, which a fresh menu shows.
const char* kEasyEn = "*No enemy hunts you, but traps and the place itself can still kill you.";

// The first launch's frame rate by the device the menu opens on: a phone 30,
// a desktop (keyboard and mouse, or a pad) 60; a stored choice is kept on any.
TEST(MainMenuStart, AFirstLaunchRunsAPhoneAtThirtyAndADesktopAtSixty) {
  // This test builds the engine itself because the device has to be noted before the menu scene
  // loads: the menu picks its default as it starts. The last case has a desktop with a stored 0,
  // which must not be raised to 1.
  struct Case {
    eng::InputDevice device;
    int stored;  // -1: none stored
    int expected;
  };
  const Case cases[] = {{eng::InputDevice::Touch, -1, 0},
                        {eng::InputDevice::KeyboardMouse, -1, 1},
                        {eng::InputDevice::Pad, -1, 1},
                        {eng::InputDevice::KeyboardMouse, 0, 0}};
  for (const Case& c : cases) {
    testing_eng::TestEngine t{flow_test::Options()};
    t.engine.input().NoteDevice(c.device);
    if (c.stored >= 0) t.engine.prefs().Seed("MY_FPS", c.stored);
    ASSERT_EQ(t.LoadText(flow_test::Fixture("menu.json")), 0);
    t.Frames(1);
    EXPECT_EQ(t.engine.prefs().GetInt("MY_FPS"), c.expected) << static_cast<int>(c.device) << " " << c.stored;
    // SIXTY_FPS mirrors the stored choice, with 0 for thirty and 1 for sixty.
    EXPECT_EQ(t.Get<M>("menu")->SIXTY_FPS, c.expected);
  }
}

TEST(MainMenuStart, FirstLaunchWritesEveryDefaultAndNothingElse) {
  Menu m;
  eng::Prefs& p = m.t.engine.prefs();
  // Seven entries in total, together with the seven keys found below, prove that the start writes
  // exactly this set. A new default in the menu needs both this count and the table changed.
  EXPECT_EQ(p.size(), 7u);
  const std::pair<const char*, int> defaults[] = {{"Dificuldade", 0},      {"ShownMainMessage", 0}, {"ShownDevMessage2", 0},
                                                  {"MY_FPS", 0},           {"Flashlight_WakeUp", 1}, {"GhostMode", 0},
                                                  {"chaseMusic", 0}};
  for (const auto& [key, value] : defaults) {
    EXPECT_TRUE(p.HasKey(key)) << key;
    EXPECT_EQ(p.GetInt(key), value) << key;
  }
  // The count already excludes these keys; naming them makes a failure say which one appeared.
  // SceneName in particular must stay absent, because its presence counts as having played a
  // chapter.
  for (const char* absent : {"HasSaveGame", "LoadGame", "SceneName", "Volume", "Sensitivity"})
    EXPECT_FALSE(p.HasKey(absent)) << absent;

  // Difficulty 0 selected with its description.
  EXPECT_TRUE(m.on("info0"));
  EXPECT_FALSE(m.on("info1"));
  EXPECT_FALSE(m.on("info2"));
  // Selection has two signs that must agree: one visible info object, and the red label among
  // unselected ones.
  EXPECT_EQ(m.label("diff0")->color, M::kRed);
  EXPECT_EQ(m.label("diff1")->color, M::kUnselected);
  EXPECT_EQ(m.label("diff2")->color, M::kUnselected);
  EXPECT_EQ(m.label("difficultyInfo")->text(), kEasyEn);
  // Ghost mode and chase music off, flashlight on with "high".
  EXPECT_TRUE(m.on("ghostOff"));
  EXPECT_FALSE(m.on("ghostOn"));
  EXPECT_TRUE(m.on("chaseOff"));
  EXPECT_FALSE(m.on("chaseOn"));
  EXPECT_FALSE(m.on("flashOff"));
  EXPECT_TRUE(m.on("flashOn"));
  EXPECT_EQ(m.label("quality")->text(), "high");
  // The stored 0 shown selected (30, what the chapters will run at); the menu runs at 60.
  EXPECT_EQ(m.menu()->SIXTY_FPS, 0);
  EXPECT_EQ(m.t.engine.time().targetFrameRate(), 60);
  EXPECT_EQ(m.label("thirty")->color, M::kWhite);
  EXPECT_EQ(m.label("sixty")->color, M::kGrey);
  // Only the welcome (no thank-you before any play), the first chapter preselected,
  // continue as designed.
  EXPECT_TRUE(m.on("mainMessage"));
  EXPECT_FALSE(m.on("devMessage"));
  EXPECT_EQ(m.label("chap0")->color, M::kRed);
  EXPECT_FALSE(m.t.Get<eng::Button>("continue")->interactable);
  EXPECT_EQ(m.t.engine.time().timeScale(), 1.0f);
}

TEST(MainMenuStart, StoredOptionsAreShownAndKept) {
  // Everything except the frame rate differs from the first-launch default, so a start that
  // overwrote stored options with defaults would show up here.
  Menu m("en", {{"Dificuldade", 2}, {"GhostMode", 1}, {"chaseMusic", 1}, {"Flashlight_WakeUp", 0}, {"MY_FPS", 0},
                {"ShownMainMessage", 1}, {"ShownDevMessage2", 1}, {"HasSaveGame", 1}});
  EXPECT_TRUE(m.on("info2"));
  EXPECT_FALSE(m.on("info0"));
  EXPECT_EQ(m.label("diff2")->color, M::kRed);
  EXPECT_TRUE(m.on("ghostOn"));
  EXPECT_FALSE(m.on("ghostOff"));
  EXPECT_TRUE(m.on("chaseOn"));
  EXPECT_TRUE(m.on("flashOff"));
  EXPECT_FALSE(m.on("flashOn"));
  EXPECT_EQ(m.label("quality")->text(), "medium");
  // A stored 30 opens the menu at 60 with 30 shown selected (the chapters' rate), and stays stored.
  EXPECT_EQ(m.t.engine.time().targetFrameRate(), 60);
  EXPECT_EQ(m.label("thirty")->color, M::kWhite);
  EXPECT_EQ(m.label("sixty")->color, M::kGrey);
  EXPECT_EQ(m.t.engine.prefs().GetInt("MY_FPS"), 0);
  EXPECT_TRUE(m.t.Get<eng::Button>("continue")->interactable);
  EXPECT_FALSE(m.on("mainMessage"));
  EXPECT_FALSE(m.on("devMessage"));
  // The eight seeded keys are still all there is. Defaults are only written for missing keys, and
  // none was missing.
  EXPECT_EQ(m.t.engine.prefs().size(), 8u);
}

TEST(MainMenuStart, AStoredDifficultyOutsideTheTableSelectsNothing) {
  // Neither value is brought into range. No indicator matches, so all stay hidden, and the
  // description keeps the text the fixture scene was written with, which begins with "designer"
  // wherever the menu must not have touched a label.
  Menu m("en", {{"Dificuldade", 7}, {"GhostMode", 4}});
  for (const char* id : {"info0", "info1", "info2", "ghostOff", "ghostOn"}) EXPECT_FALSE(m.on(id)) << id;
  EXPECT_EQ(m.label("difficultyInfo")->text(), "designer difficulty");
}

TEST(MainMenuContinue, OnlyASavedGameEnablesIt) {
  // The flag is compared with exactly 1: a missing key, 0 and even 2 leave the button disabled.
  const std::pair<std::vector<std::pair<std::string, Menu::Stored>>, bool> cases[] = {
      {{}, false}, {{{"HasSaveGame", 0}}, false}, {{{"HasSaveGame", 2}}, false}, {{{"HasSaveGame", 1}}, true}};
  for (const auto& [stored, enabled] : cases) {
    Menu m("en", stored);
    EXPECT_EQ(m.t.Get<eng::Button>("continue")->interactable, enabled);
  }
}

// Pointers to members let one loop drive all three options: op is the method called on the menu
// and field is the value it must change, while key and the two ids name where the result is stored
// and shown.
struct ToggleCase {
  const char* name;
  void (M::*op)();
  const char* key;
  int M::*field;
  const char* offId;
  const char* onId;
  int initial;  // stored before the menu starts
};

TEST(MainMenuOptions, TogglesFlipStoreAndShow) {
  const ToggleCase cases[] = {
      {"chase", &M::ChangeChaseMusic, "chaseMusic", &M::chaseMusic, "chaseOff", "chaseOn", 0},
      {"flash", &M::ChangeFlash, "Flashlight_WakeUp", &M::flash, "flashOff", "flashOn", 1},
      {"ghost", &M::ChangeGhostMode, "GhostMode", &M::ghostMode, "ghostOff", "ghostOn", 0},
  };
  for (const auto& c : cases) {
    Menu m("en", {{c.key, c.initial}});
    // The first round flips the option and the second brings it back. With an initial 1, as for
    // the flashlight, round 0 expects 1 - 1 = 0 and round 1 expects 1 again. Field, store and both
    // indicators are checked each time, since they are separate copies of one state.
    for (int round = 0; round < 2; ++round) {
      (m.menu()->*c.op)();
      int now = round == 0 ? 1 - c.initial : c.initial;
      EXPECT_EQ(m.menu()->*c.field, now) << c.name;
      EXPECT_EQ(m.t.engine.prefs().GetInt(c.key), now) << c.name;
      EXPECT_EQ(m.on(c.onId), now == 1) << c.name;
      EXPECT_EQ(m.on(c.offId), now == 0) << c.name;
    }
  }
  // The flashlight's caption follows only at menu start.
  Menu m;
  // The default flashlight is on, so this call turns it off, yet the caption still reads "high".
  // It would become "medium" at the next start, as the stored options test shows.
  m.menu()->ChangeFlash();
  EXPECT_EQ(m.label("quality")->text(), "high");
}

TEST(MainMenuOptions, AStoredValueOutsideZeroAndOneIsNeitherFlippedNorWritten) {
  Menu m("en", {{"chaseMusic", 5}, {"Flashlight_WakeUp", 3}, {"GhostMode", 2}});
  // Cleared after the menu has started, because the defaults it writes for the keys not seeded
  // would otherwise be found by the search for store events.
  m.t.trace.clear();
  m.menu()->ChangeChaseMusic();
  m.menu()->ChangeFlash();
  EXPECT_EQ(m.menu()->chaseMusic, 5);
  EXPECT_EQ(m.menu()->flash, 3);
  // This has to be asked before the ghost mode call below, which does write to the store.
  EXPECT_FALSE(m.t.TraceHas(R"("ev":"prefs")"));
  EXPECT_EQ(m.label("quality")->text(), "designer quality");
  // Ghost mode has no such guard: anything but 0 turns it off.
  m.menu()->ChangeGhostMode();
  // The stored 2 becomes 0, not 1: only a 0 is turned on.
  EXPECT_EQ(m.menu()->ghostMode, 0);
  EXPECT_EQ(m.t.engine.prefs().GetInt("GhostMode"), 0);
  EXPECT_TRUE(m.on("ghostOff"));
}

TEST(MainMenuFrameRate, MenuAtSixtyChaptersByTheStoredChoice) {
  // The first launch stores 0: the menu runs at 60 and shows 30, what the chapters will run at.
  Menu m;
  EXPECT_EQ(m.t.engine.time().targetFrameRate(), 60);
  EXPECT_EQ(m.t.engine.prefs().GetInt("MY_FPS"), 0);
  EXPECT_EQ(m.menu()->SIXTY_FPS, 0);
  EXPECT_EQ(m.label("thirty")->color, M::kWhite);
  EXPECT_EQ(m.label("sixty")->color, M::kGrey);
  // Each call flips the choice and applies it to the running menu as well. From 0 it goes to 1 at
  // a rate of 60, and the second call goes back to 0 at 30, so after an explicit choice the menu
  // itself no longer stays at 60.
  m.menu()->ChangeFPS();
  EXPECT_EQ(m.t.engine.time().targetFrameRate(), 60);
  EXPECT_EQ(m.t.engine.prefs().GetInt("MY_FPS"), 1);
  EXPECT_EQ(m.label("sixty")->color, M::kWhite);
  EXPECT_EQ(m.label("thirty")->color, M::kGrey);
  m.menu()->ChangeFPS();
  EXPECT_EQ(m.t.engine.time().targetFrameRate(), 30);
  EXPECT_EQ(m.t.engine.prefs().GetInt("MY_FPS"), 0);
  EXPECT_EQ(m.label("thirty")->color, M::kWhite);
  EXPECT_EQ(m.label("sixty")->color, M::kGrey);
  // The field, not the store, decides the result. The store holds 0 here, which would flip to 1,
  // but the 4 in the field counts as on and is turned off.
  m.menu()->SIXTY_FPS = 4;
  m.menu()->ChangeFPS();
  EXPECT_EQ(m.t.engine.prefs().GetInt("MY_FPS"), 0);

  // Any stored value other than 0 shows 60 selected.
  for (int stored : {1, 5}) {
    // A 5 is shown like a 1 but isn't rewritten as one; the store keeps what it had.
    Menu shown("en", {{"MY_FPS", stored}});
    EXPECT_EQ(shown.label("sixty")->color, M::kWhite) << stored;
    EXPECT_EQ(shown.label("thirty")->color, M::kGrey) << stored;
    EXPECT_EQ(shown.t.engine.prefs().GetInt("MY_FPS"), stored);
  }

  // A chapter's frame-rate setter: 0 is 30, anything else 60.
  const std::pair<int, int> chapters[] = {{0, 30}, {1, 60}, {5, 60}};
  for (auto [stored, fps] : chapters) {
    // Each value is stored while the menu is up: 0 by the first launch, 1 through the option, 5
    // directly. The scene is then replaced on the same engine, so the stored choice carries over
    // into a scene that holds nothing but the frame-rate setter.
    Menu menu;
    if (stored == 1) menu.menu()->ChangeFPS();
    if (stored == 5) menu.t.engine.prefs().SetInt("MY_FPS", 5);
    EXPECT_EQ(menu.t.engine.prefs().GetInt("MY_FPS"), stored);
    ASSERT_EQ(menu.t.LoadText(R"({"objects": [{"id": "fps", "components": [{"type": "FPSScript"}]}]})"), 0);
    // The rate is set once the component runs, hence one frame before it is checked. For a stored
    // 0 the rate must drop from the menu's 60 to 30.
    menu.t.Frames(1);
    EXPECT_EQ(menu.t.engine.time().targetFrameRate(), fps) << stored;
  }
}

TEST(MainMenuMessages, ShownUntilClosed) {
  struct Case {
    int shownMain, shownDev;
    bool played;
    bool mainVisible, devVisible;
  };
  // One at a time, and the thank-you only after a chapter was played.
  const Case cases[] = {{0, 0, false, true, false}, {0, 0, true, true, false}, {1, 0, false, false, false},
                        {1, 0, true, false, true},  {0, 1, true, true, false}, {1, 1, true, false, false}};
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, Menu::Stored>> stored = {{"ShownMainMessage", c.shownMain},
                                                                {"ShownDevMessage2", c.shownDev}};
    // A stored SceneName is the sign that a chapter was played: LoadLevelBefore writes it when a
    // chapter is started.
    if (c.played) stored.push_back({"SceneName", std::string("Game")});
    Menu m("en", stored);
    EXPECT_EQ(m.on("mainMessage"), c.mainVisible) << c.shownMain << c.shownDev << c.played;
    EXPECT_EQ(m.on("devMessage"), c.devVisible) << c.shownMain << c.shownDev << c.played;
  }
  Menu m;
  // Closing hides the message and stores its flag in the same call, so no frame has to run in
  // between.
  m.menu()->CloseMainMessage();
  EXPECT_FALSE(m.on("mainMessage"));
  EXPECT_EQ(m.t.engine.prefs().GetInt("ShownMainMessage"), 1);
  EXPECT_EQ(m.menu()->_Mostrou_Mensagem, 1);
  m.menu()->CloseDevMessage();
  EXPECT_FALSE(m.on("devMessage"));
  EXPECT_EQ(m.t.engine.prefs().GetInt("ShownDevMessage2"), 1);
  // Opening the message by hand ignores the flag and leaves it at 1, so it won't come back by
  // itself at the next start.
  m.menu()->ShowDevMessage();
  EXPECT_TRUE(m.on("devMessage"));
  EXPECT_EQ(m.t.engine.prefs().GetInt("ShownDevMessage2"), 1);
}

TEST(MainMenuRating, OpensTheAddressOnlyAsAWebAddress) {
  Menu m;
  m.menu()->RateGame();
  EXPECT_TRUE(m.t.TraceHas(R"("ev":"url","address":"https://example.org/rate")"));
  m.menu()->_URL = "file:///etc/passwd";
  // The first call left its address event in the trace; without clearing it the check below would
  // find that one.
  m.t.trace.clear();
  m.menu()->RateGame();
  EXPECT_FALSE(m.t.TraceHas(R"("ev":"url")"));
}

// The rate button shows only when there is a web page to open.
TEST(MainMenuRating, TheButtonHidesWithoutAPage) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org/rate", true}, {"", false}, {"file:///etc/passwd", false}};
  for (const auto& [url, shown] : cases) {
    // The fixture text is edited before it is loaded because the menu decides on the button as it
    // starts. The Menu helper would load the scene unedited.
    testing_eng::TestEngine t(flow_test::Options());
    std::string text = flow_test::Fixture("menu.json");
    // If the searched text is no longer in the fixture, find returns npos and replace throws
    // std::out_of_range, so a changed fixture fails here and doesn't test the wrong scene.
    text.replace(text.find("https://example.org/rate"), std::string("https://example.org/rate").size(), url);
    // The 6 is the length of "_URL" with its quotes. The key is put back after the new rateButton
    // entry, so the address that follows still belongs to it.
    text.replace(text.find(R"("_URL")"), 6, R"("rateButton": "@rate", "_URL")");
    // A length of 0 inserts without removing: the object that "@rate" refers to is placed just
    // before the continue button.
    text.replace(text.find(R"({"id": "continue")"), 0, R"({"id": "rate"}, )");
    ASSERT_EQ(t.LoadText(text), 0) << url;
    t.Frames(1);
    EXPECT_EQ(t.Obj("rate")->activeSelf(), shown) << url;
  }
}

// ---- texts by language -------------------------------------------------------

struct DifficultyText {
  const char* lang;
  int difficulty;
  // The text is produced on two paths: atStart is for a menu opened with the difficulty already
  // stored, afterChange for one switched by ChangeDifficulty. Both columns are kept so that the
  // paths could differ; at present they agree in every row.
  const char* atStart;
  const char* afterChange;
};

TEST(MainMenuTexts, DifficultyDescriptions) {
  const DifficultyText cases[] = {
      {"en", 0, kEasyEn, kEasyEn},
      {"en", 1, "*The enemy hunts you at normal speed and every hiding place is open.",
       "*The enemy hunts you at normal speed and every hiding place is open."},
      {"en", 2, "*The enemy is faster, some sounds draw it to you and some hiding places are locked.",
       "*The enemy is faster, some sounds draw it to you and some hiding places are locked."},
      {"pt", 0, "*Nenhum inimigo caça você, mas armadilhas e o próprio lugar ainda podem matar você.",
       "*Nenhum inimigo caça você, mas armadilhas e o próprio lugar ainda podem matar você."},
      {"pt", 1, "*O inimigo caça você em velocidade normal e todos os esconderijos estão abertos.",
       "*O inimigo caça você em velocidade normal e todos os esconderijos estão abertos."},
      {"pt", 2, "*O inimigo é mais rápido, alguns sons o atraem e alguns esconderijos estão trancados.",
       "*O inimigo é mais rápido, alguns sons o atraem e alguns esconderijos estão trancados."},
      {"es", 0, "*Ningún enemigo te caza, pero las trampas y el propio lugar aún pueden matarte.",
       "*Ningún enemigo te caza, pero las trampas y el propio lugar aún pueden matarte."},
      {"es", 1, "*El enemigo te caza a velocidad normal y todos los escondites están abiertos.",
       "*El enemigo te caza a velocidad normal y todos los escondites están abiertos."},
      {"es", 2, "*El enemigo es más rápido, algunos sonidos lo atraen y algunos escondites están cerrados.",
       "*El enemigo es más rápido, algunos sonidos lo atraen y algunos escondites están cerrados."},
      {"fr", 1, "designer difficulty", "designer difficulty"},
  };
  for (const auto& c : cases) {
    // Two separate menus are used so that neither path can lean on text the other has set. The
    // second starts at difficulty 0, so choosing 1 or 2 has to move the selection.
    Menu atStart(c.lang, {{"Dificuldade", c.difficulty}});
    EXPECT_EQ(atStart.label("difficultyInfo")->text(), c.atStart) << c.lang << c.difficulty;
    Menu changed(c.lang);
    changed.menu()->ChangeDifficulty(c.difficulty);
    EXPECT_EQ(changed.label("difficultyInfo")->text(), c.afterChange) << c.lang << c.difficulty;
    EXPECT_EQ(changed.t.engine.prefs().GetInt("Dificuldade"), c.difficulty);
    // The selection is checked for every language, including "fr", which has no wording of its
    // own: its description stays as designed while the indicators still move.
    for (int i = 0; i < 3; ++i) {
      std::string info = "info" + std::to_string(i), diff = "diff" + std::to_string(i);
      EXPECT_EQ(changed.on(info.c_str()), i == c.difficulty);
      EXPECT_EQ(changed.label(diff.c_str())->color, i == c.difficulty ? M::kRed : M::kUnselected);
    }
  }
}

TEST(MainMenuTexts, ADifficultyOutsideTheTableIsStoredAndNothingElse) {
  Menu m;
  // The table ends at 2. The field and the store take the 3 unchecked, while the description and
  // the selection keep showing difficulty 0.
  m.menu()->ChangeDifficulty(3);
  EXPECT_EQ(m.menu()->difficulty, 3);
  EXPECT_EQ(m.t.engine.prefs().GetInt("Dificuldade"), 3);
  EXPECT_TRUE(m.on("info0"));
  EXPECT_EQ(m.label("diff0")->color, M::kRed);
  EXPECT_EQ(m.label("difficultyInfo")->text(), kEasyEn);
}

// One row for each language and chapter. A null text marks a language without wording, where the
// label is compared with what it held just before the call.
struct ChapterText {
  const char* lang;
  int chapter;
  const char* text;  // nullptr: keeps the previous text
};

TEST(MainMenuTexts, ChapterButtons) {
  const ChapterText cases[] = {
      {"en", 0, "An old and strange hospital. No staff or people in sight. Strange things are happening that can't be explained. Can you escape?"},
      {"en", 1, "Limbo can take many forms. These woods are for the cursed. Salvation is possible, but you must seek forgiveness."},
      {"en", 2, "Your first day with a paranormal crew goes badly. Your whole team has disappeared. You rush to the exit only to find it... closed. Can you escape?"},
      {"en", 3, "The prison, where bad people are locked up. Are you one of them?"},
      {"pt", 0, "Um hospital antigo e estranho. Nenhum funcionário ou pessoa à vista. Coisas estranhas estão acontecendo e ninguém sabe explicar. Você consegue escapar?"},
      {"pt", 1, "O limbo tem muitas formas. Este bosque é para os amaldiçoados. A salvação é possível, mas é preciso buscar o perdão."},
      {"pt", 2, "Seu primeiro dia numa equipe paranormal vai mal. Toda a sua equipe desapareceu. Você corre para a saída e a encontra... fechada. Consegue escapar?"},
      {"pt", 3, "A prisão, onde as pessoas más ficam trancadas. Você é uma delas?"},
      {"es", 0, "Un hospital viejo y extraño. Ni personal ni gente a la vista. Están sucediendo cosas extrañas que no se pueden explicar. ¿Puedes escapar?"},
      {"es", 1, "El limbo puede tomar muchas formas. Este bosque es para los malditos. La salvación es posible, pero hay que buscar el perdón."},
      {"es", 2, "Tu primer día en un equipo paranormal va mal. Todo tu equipo ha desaparecido. Corres a la salida solo para encontrarla... cerrada. ¿Puedes escapar?"},
      {"es", 3, "La prisión, donde encierran a las personas malas. ¿Eres una de ellas?"},
      {"fr", 0, nullptr},
      {"fr", 3, nullptr},
  };
  for (const auto& c : cases) {
    Menu m(c.lang);
    // A previous choice first, so "keeps" shows what it keeps.
    m.menu()->ChangeChapter(c.chapter == 1 ? 2 : 1);
    // The choice made first always differs from the one under test: chapter 1 normally, or 2 when
    // the case is chapter 1. Without that, text left over from the first choice could pass as the
    // result of the second.
    std::string before = m.label("chapterInfo")->text();
    m.menu()->ChangeChapter(c.chapter);
    EXPECT_EQ(m.label("chapterInfo")->text(), c.text ? c.text : before) << c.lang << c.chapter;
    // Chapters count from 0 and their scenes from build index 2, so chapter 3 gives level 5.
    EXPECT_EQ(m.level(), c.chapter + 2);
    for (int i = 0; i < 4; ++i) {
      std::string id = "chap" + std::to_string(i);
      EXPECT_EQ(m.label(id.c_str())->color, i == c.chapter ? M::kRed : M::kUnselected) << c.lang << c.chapter;
    }
  }
  Menu fr("fr");
  // With no wording for the language, not even a first choice changes the label from the text in
  // the scene.
  fr.menu()->ChangeChapter(1);
  EXPECT_EQ(fr.label("chapterInfo")->text(), "designer chapter");
}

TEST(MainMenuChapters, OutOfRangeSetsOnlyTheLevel) {
  for (int x : {4, -1}) {
    Menu m;
    // The level is worked out without a range check: 4 gives 6 and -1 gives 1. Text and colours
    // are skipped, so chapter 0 keeps the red it got when the menu started.
    m.menu()->ChangeChapter(x);
    EXPECT_EQ(m.level(), x + 2);
    EXPECT_EQ(m.label("chapterInfo")->text(), "designer chapter");
    EXPECT_EQ(m.label("chap0")->color, M::kRed);
  }
}

TEST(MainMenuChapters, OpeningThePanelSelectsTheFirstChapterAndRefreshesLater) {
  const std::pair<const char*, const char*> wording[] = {
      {"en", "An old and strange hospital. No staff or people in sight. Strange things are happening that can't be explained. Can you escape?"},
      {"pt", "Um hospital antigo e estranho. Nenhum funcionário ou pessoa à vista. Coisas estranhas estão acontecendo e ninguém sabe explicar. Você consegue escapar?"},
      {"es", "Un hospital viejo y extraño. Ni personal ni gente a la vista. Están sucediendo cosas extrañas que no se pueden explicar. ¿Puedes escapar?"},
      {"fr", "designer chapter"},
  };
  for (auto [lang, text] : wording) {
    Menu m(lang);
    // Chapter 3 sets the level to 5 and reddens the last label; opening the panel must undo both,
    // and a start on chapter 0 would hide a missing reset.
    m.menu()->ChangeChapter(3);
    m.menu()->OpenGamePanel();
    EXPECT_EQ(m.label("chapterInfo")->text(), text) << lang;
    EXPECT_EQ(m.level(), 2);
    // The labels show what START loads: the first chapter, not the one chosen before.
    EXPECT_EQ(m.label("chap0")->color, M::kRed) << lang;
    EXPECT_EQ(m.label("chap3")->color, M::kUnselected) << lang;
  }
  // 0.4 s later the difficulty display is refreshed from the field.
  Menu m;
  m.menu()->OpenGamePanel();
  // The field is set directly, past ChangeDifficulty, so the display is out of date until the
  // delayed refresh. At 0.02 s a frame, 19 frames are 0.38 s and still show difficulty 0; 2 more
  // make 0.42 s and show 2.
  m.menu()->difficulty = 2;
  m.t.Frames(19);
  EXPECT_TRUE(m.on("info0"));
  m.t.Frames(2);
  EXPECT_TRUE(m.on("info2"));
  EXPECT_FALSE(m.on("info0"));
  EXPECT_EQ(m.label("difficultyInfo")->text(), "*The enemy is faster, some sounds draw it to you and some hiding places are locked.");
}

}  // namespace

namespace {

TEST(MainMenuPanels, AnimatorStatesOfEachPanelMove) {
  Menu m;
  // The state is looked up again on each call, so it reflects the menu call just made. No frames
  // run between a call and its check: the state name must change at once.
  auto state = [&m](const char* id) { return m.t.Get<eng::Animator>(id)->currentStateName(); };
  m.menu()->OpenQuality();
  EXPECT_EQ(state("mainPanel"), "CloseMain");
  EXPECT_EQ(state("setPanel"), "OpenSett");
  m.menu()->CloseQuality();
  EXPECT_EQ(state("setPanel"), "CloseSett");
  EXPECT_EQ(state("mainPanel"), "OpenMain");

  // The two panels use different names for opening: the settings panel goes to "OpenSett" and the
  // chapter panel to "OpenSet". These have to match the animator's states letter for letter.
  m.menu()->OpenGamePanel();
  EXPECT_EQ(state("mainPanel"), "CloseMain");
  EXPECT_EQ(state("chapPanel"), "OpenSet");
  auto* chap = m.t.Get<eng::Animator>("chapPanel");
  m.t.Frames(19);
  EXPECT_TRUE(chap->enabled());
  m.t.Frames(2);  // 0.4 s: the chapter panel's animator holds where it is
  EXPECT_FALSE(chap->enabled());
  // Closing is expected to enable the animator again as well as move it, since opening left it
  // disabled after the delay.
  m.menu()->CloseGamePanel();
  EXPECT_TRUE(chap->enabled());
  EXPECT_EQ(state("chapPanel"), "CloseChap");
  EXPECT_EQ(state("mainPanel"), "OpenMain");
}

TEST(MainMenuChapters, ChapterThreeThenPlayLoadsBuildIndexFive) {
  Menu m;
  m.t.engine.files().SetContentDir(HORROR_CONTENT_DIR);  // the chapters are the game's own scenes
  // The menu itself comes from the fixture, so the build list is read only now, after the content
  // folder has been switched. Without it build index 5 could not be found.
  ASSERT_TRUE(m.t.engine.scenes().LoadBuildList());
  // The panel is opened before the chapter is chosen because opening resets the level to 2. In the
  // other order the first chapter would load.
  m.menu()->OpenGamePanel();
  m.menu()->ChangeChapter(3);
  m.t.Get<LevelManagerScript>("lm")->LoadLevelBefore();
  for (int i = 0; i < 30 && m.t.engine.scene()->buildIndex() != 5; ++i) m.t.Frames(1);
  EXPECT_EQ(m.t.engine.scene()->buildIndex(), 5);
  EXPECT_EQ(m.t.engine.prefs().GetInt("LoadGame"), 0);
  EXPECT_EQ(m.t.engine.prefs().GetString("SceneName"), "Game");
}

}  // namespace

namespace {

TEST(ChapterLoad, TheCoverShowsWholePercentagesOfProgressOverPointNine) {
  Menu m;
  m.t.engine.files().SetContentDir(HORROR_CONTENT_DIR);  // the chapters are the game's own scenes
  ASSERT_TRUE(m.t.engine.scenes().LoadBuildList());
  // Nine frames of loading report 0.1, 0.2, ... 0.9 of progress.
  m.t.engine.scenes().SetAsyncFrames(9);
  m.t.Get<LevelManagerScript>("lm")->LoadLevelBefore();
  EXPECT_TRUE(m.on("cover"));
  std::vector<float> bar;
  // The bar is read before each frame runs, so the first value dates from before the load has
  // reported anything. The loop ends with the frame that brings up build index 2, and the bar is
  // not read after that.
  for (int i = 0; i < 20 && m.t.engine.scene()->buildIndex() != 2; ++i) {
    bar.push_back(m.t.Get<eng::Slider>("bar")->value());
    m.t.Frames(1);
  }
  EXPECT_EQ(m.t.engine.scene()->buildIndex(), 2);
  // Every text the label showed, the last one set in the frame the chapter came up.
  std::vector<std::string> shown;
  // The labels are taken from the trace because the last one, "100%", is set in the very frame
  // that replaces the scene, too late to be read from the object.
  for (const auto& l : m.t.trace) {
    const std::string key = R"("ev":"text","object":"percent","text":")";
    // The text runs from the end of the key to the next quote, which works because a percentage
    // contains none.
    if (auto at = l.find(key); at != std::string::npos) shown.push_back(l.substr(at + key.size(), l.find('"', at + key.size()) - at - key.size()));
  }
  // progress:                 0     0.1    0.2    0.3    0.4    0.5    0.6    0.7    0.8    0.9
  const std::vector<std::string> expected{"0%", "11%", "22%", "33%", "44%", "55%", "66%", "77%", "88%", "100%"};
  // Percentages are cut off, not rounded: 0.5 / 0.9 is 55.6 percent and shows as "55%", and 0.8 /
  // 0.9 is 88.9 and shows as "88%". Only a progress of 0.9 reaches "100%".
  EXPECT_EQ(shown, expected);
  ASSERT_EQ(bar.size(), 10u);
  // The sample at i follows i frames, the first of which still shows progress 0. So bar[2] is 0.1
  // / 0.9, about 0.111, and bar[9] is 0.8 / 0.9, about 0.889. Sample 0 comes before the load's
  // first frame and is left out.
  for (size_t i = 1; i < bar.size(); ++i) EXPECT_NEAR(bar[i], 0.1f * static_cast<float>(i - 1) / 0.9f, 1e-5f) << i;
}

}  // namespace
