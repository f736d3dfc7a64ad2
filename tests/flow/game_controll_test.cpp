// The game controller: scene start, the death sequence and its exact waits,
// lives and game over, pause, the chase music and the menu exit.
#include <gtest/gtest.h>

#include <algorithm>

#include "../player/level_fixture.h"
#include "enemies/difficulty_script.h"
#include "enemies/enemy.h"
#include "flow/game_controll.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "player/inventory.h"
#include "player/player_controller.h"
#include "world/puzzles/code_lock_script.h"

namespace {

// Length of one frame on the fixture's clock. The game-over test uses it to stop exactly one frame
// short of the scene change.
constexpr double kFrame = Level::kDt;

// Constructing this loads the level but runs no frame, so a test can still seed preferences, set
// chapter flags or add components; the starts then read them in the first Frames(1). The handles
// point into the level's scene, so use them only while that scene is loaded.
struct Controller : Level {
  GameControll* gc = nullptr;
  PlayerController* player = nullptr;
  eng::ClipPlayer* fade = nullptr;
  eng::GameObject* lives = nullptr;
  explicit Controller(const LevelOptions& o = {}) : Level(o) {
    gc = Get<GameControll>("gc");
    player = Get<PlayerController>("player");
    fade = Get<eng::ClipPlayer>("fade");
    lives = Obj("lives");
  }
  std::string LivesText() { return Get<eng::Label>("livesLabel")->text(); }
  // Scene start plus the first respawn.
  void Begin() {
    // The first frame runs the starts, which lock the player and show the lives screen. The first
    // respawn frees the player about 3 s later, so the 5 s limit leaves room and still ends a run
    // that never unlocks. The method has to stay void, because ASSERT_TRUE returns from it without
    // a value.
    Frames(1);
    ASSERT_TRUE(RunUntil([&] { return !player->locked; }, 5));
  }
};

TEST(GameControllStart, OpensOnTheLivesScreenAndRespawnsThreeSecondsLater) {
  Controller c;
  ASSERT_TRUE(c.loaded);
  c.Frames(1);
  // Taken after the start frame, so the 3 s below run from the moment the lives screen is up.
  double start = c.now();
  EXPECT_TRUE(c.player->locked);
  EXPECT_TRUE(c.lives->activeSelf());
  EXPECT_EQ(c.LivesText(), "3");
  const auto& quotes = c.gc->quotes;
  // Any entry of the controller's list will do, so the test asks for membership and not for a
  // fixed text.
  EXPECT_NE(std::find(quotes.begin(), quotes.end(), c.Get<eng::Label>("quote")->text()), quotes.end());
  EXPECT_TRUE(c.fade->IsPlaying("Fade"));
  EXPECT_FALSE(c.Obj("pausePanel")->activeSelf());
  EXPECT_FALSE(c.Obj("enemy")->activeSelf()) << "a first-kind chapter starts with its stalker off";

  ASSERT_TRUE(c.RunUntil([&] { return !c.player->locked; }, 5));
  // The tolerance is far smaller than a frame, so a respawn that came a single frame early or late
  // would fail.
  EXPECT_NEAR(c.now() - start, 3.0, 1e-9);
  EXPECT_FALSE(c.lives->activeSelf());
  EXPECT_TRUE(c.fade->IsPlaying("FadeOut"));
  EXPECT_EQ(c.player->clampXaxis, eng::Vec2(-90, 90));
}

// Without stored values the start falls back to volume 1 and sensitivity 50. With 0.25 and 20
// stored, those must reach both the thing they control (listener, player) and the slider that
// displays them.
TEST(GameControllStart, AppliesStoredVolumeAndSensitivityOrDefaultsWithoutWriting) {
  struct Case {
    bool stored;
    float volume, sensitivity;
  } cases[] = {{false, 1.0f, 50.0f}, {true, 0.25f, 20.0f}};
  for (const Case& k : cases) {
    Controller c;
    // Seeding has to come before the first frame, since the start reads the store there.
    if (k.stored) {
      c.engine().prefs().Seed("Volume", k.volume);
      c.engine().prefs().Seed("Sensitivity", k.sensitivity);
    }
    c.Frames(1);
    EXPECT_FLOAT_EQ(eng::ListenerVolume(c.engine()), k.volume);
    EXPECT_FLOAT_EQ(c.Get<eng::Slider>("volume")->value(), k.volume);
    EXPECT_FLOAT_EQ(c.player->mouseSensetivity, k.sensitivity);
    EXPECT_FLOAT_EQ(c.Get<eng::Slider>("sensitivity")->value(), k.sensitivity);
    // Says something only for the case with nothing stored: the default volume must be used
    // without being saved as if the player had chosen it.
    EXPECT_FALSE(c.engine().prefs().HasKey("Volume") && !k.stored);
    // Seed itself leaves no prefs event in the trace, so zero is the right count for the stored
    // case too.
    EXPECT_EQ(c.Count("\"ev\":\"prefs\""), 0) << "the start only reads the store";
  }
}

// The times add up from the call. For ScreenFade(2) the fade to black starts at 3.0 s, the lives
// screen appears at 3.0 + 1.5 = 4.5 s and the player is free again at 7.5 s. ScreenFade(3) gives
// 4.0, 5.5 and 8.5 s, and BypassFadeInAnim 1.0, 2.5 and 5.5 s.
TEST(GameControllDeath, EachKillerWaitsItsOwnTimeThenFadesThenShowsLivesThenRespawns) {
  struct Case {
    const char* name;
    double killWait;
    // The lambdas capture nothing, so they convert to plain function pointers; one that captured a
    // variable would not compile here.
    void (*start)(GameControll&);
  } cases[] = {
      {"ScreenFade(2)", 3.0, [](GameControll& g) { g.ScreenFade(2); }},
      {"ScreenFade(3)", 4.0, [](GameControll& g) { g.ScreenFade(3); }},
      {"BypassFadeInAnim", 1.0, [](GameControll& g) { g.BypassFadeInAnim(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Controller c;
    c.Begin();
    // Begin left the player free. The last RunUntil waits for the lock to be released, so the lock
    // is set before the sequence begins.
    c.player->locked = true;  // as a catch leaves it
    double t0 = c.now();
    k.start(*c.gc);
    ASSERT_TRUE(c.RunUntil([&] { return c.fade->IsPlaying("FadeIn"); }, 10));
    EXPECT_NEAR(c.now() - t0, k.killWait, 1e-9);
    EXPECT_FALSE(c.lives->activeSelf());
    ASSERT_TRUE(c.RunUntil([&] { return c.lives->activeSelf(); }, 10));
    EXPECT_NEAR(c.now() - t0, k.killWait + 1.5, 1e-9) << "the fade-to-black clip lasts 1.5 s";
    EXPECT_EQ(c.LivesText(), "2");
    EXPECT_EQ(c.gc->lifeCount, 2);
    ASSERT_TRUE(c.RunUntil([&] { return !c.player->locked; }, 10));
    EXPECT_NEAR(c.now() - t0, k.killWait + 1.5 + 3.0, 1e-9);
    EXPECT_FALSE(c.lives->activeSelf());
  }
}

TEST(GameControllDeath, ThreeLivesGiveTwoRespawnsThenGameOverWithoutTheLivesScreen) {
  Controller c;
  c.Begin();
  // Set to 1 so that the 0 read after the game over can only come from the flag being cleared.
  c.engine().prefs().SetInt("HasSaveGame", 1);
  for (const char* shown : {"2", "1"}) {
    c.gc->ScreenFade(2);
    ASSERT_TRUE(c.RunUntil([&] { return c.lives->activeSelf(); }, 10));
    EXPECT_EQ(c.LivesText(), shown);
    // The lives screen goes away with the respawn, so the next death starts from a level that is
    // running again and not in the middle of the previous sequence.
    ASSERT_TRUE(c.RunUntil([&] { return !c.lives->activeSelf(); }, 10));
  }
  // Counts how often the lives screen has been switched on so far. The same number after the third
  // death shows that it did not appear even for a moment, which a look at the final state could
  // not tell.
  int livesShown = c.Count("\"object\":\"lives\",\"value\":true");
  c.gc->ScreenFade(2);
  // The third death still takes its 3.0 s wait and 1.5 s fade. Stopping a frame short of 4.5 s and
  // then stepping one frame pins the scene change to that exact frame. The fixture's level reports
  // build index -1, so any other index means it was left.
  c.Run(3.0 + 1.5 - kFrame);
  EXPECT_EQ(c.engine().scene()->buildIndex(), -1) << "still in the level one frame before the fade ends";
  c.Frames(1);
  EXPECT_EQ(c.engine().scene()->buildIndex(), 5) << "a first-kind chapter ends in the bad cutscene";
  EXPECT_EQ(c.engine().prefs().GetInt("HasSaveGame"), 0);
  EXPECT_EQ(c.Count("\"object\":\"lives\",\"value\":true"), livesShown);
}

TEST(GameControllDeath, PauseFreezesARunningSequenceUntilResumed) {
  Controller c;
  c.Begin();
  double t0 = c.now();
  c.gc->ScreenFade(2);
  c.Run(1.0);
  c.Press("Pause");
  EXPECT_TRUE(c.gc->paused());
  EXPECT_EQ(c.engine().time().timeScale(), 0.0f);
  EXPECT_TRUE(c.Obj("pausePanel")->activeSelf());
  // Run goes on stepping frames although the time scale is 0. Ten seconds is well past the 2 s the
  // kill wait still had to go, so a wait that ignored the pause would have started the fade by
  // now.
  c.Run(10.0);
  EXPECT_FALSE(c.fade->IsPlaying("FadeIn"));
  c.Press("Pause");
  EXPECT_EQ(c.engine().time().timeScale(), 1.0f);
  EXPECT_FALSE(c.Obj("pausePanel")->activeSelf());
  ASSERT_TRUE(c.RunUntil([&] { return c.fade->IsPlaying("FadeIn"); }, 10));
  // now() counts scaled time: about 1 s before the pause, nothing during the 10 s held, and about
  // 2 s after it make 3.0.
  EXPECT_NEAR(c.now() - t0, 3.0, 1e-9) << "scaled time stood still while paused";
}

// "Pause" (Escape) closes the note first and opens the pause menu only over no panel; time
// stands still until the last panel closes, so resuming under a note keeps the game stopped.
TEST(GameControllPause, PauseClosesANoteFirstAndTimeRunsOnlyWhenNoPanelIsLeft) {
  Controller c;
  // Set before the first frame so that the pointer is already held when play begins; the checks
  // below depend on starting from a locked cursor.
  c.gc->hideCursor = true;
  c.Begin();
  const eng::Device& device = c.engine().device();
  EXPECT_TRUE(device.cursorLocked());
  c.gc->ShowNoteGC("Day 3", "They moved the beds again.");
  EXPECT_EQ(c.engine().time().timeScale(), 0.0f);
  EXPECT_EQ(c.Get<eng::Label>("noteTitle")->text(), "Day 3");
  EXPECT_TRUE(device.cursorVisible() && !device.cursorLocked()) << "the note wants a click";
  c.Press("Pause");
  EXPECT_FALSE(c.Obj("note")->activeSelf()) << "the top panel closes first";
  EXPECT_FALSE(c.gc->paused());
  EXPECT_EQ(c.engine().time().timeScale(), 1.0f);
  EXPECT_TRUE(!device.cursorVisible() && device.cursorLocked()) << "held again with no panel left";
  c.Press("Pause");
  EXPECT_TRUE(c.gc->paused());
  EXPECT_EQ(c.engine().time().timeScale(), 0.0f);
  EXPECT_FALSE(device.cursorLocked());

  c.gc->ShowNoteGC("Day 4", "The lights again.");  // a note a scene event opens under the pause menu
  // Called directly because the "Pause" key would close the note on top first. PauseGame is a
  // toggle, and the menu is open here, so this call closes it.
  c.gc->PauseGame();                                 // Resume
  EXPECT_FALSE(c.gc->paused());
  EXPECT_EQ(c.engine().time().timeScale(), 0.0f) << "the note still holds the time";
  EXPECT_FALSE(device.cursorLocked());
  c.Press("Interact");
  EXPECT_FALSE(c.Obj("note")->activeSelf());
  EXPECT_EQ(c.engine().time().timeScale(), 1.0f);
  EXPECT_TRUE(device.cursorLocked());
  // The two restarts are the first note closed by "Pause" and the second closed by "Interact".
  // Closing the pause menu in between adds none, because the second note was still open.
  EXPECT_EQ(c.Count("\"ev\":\"timescale\",\"value\":1"), 2) << "time restarts once per last panel closed";
}

// Every panel that wants a click frees the pointer while it is open; "Interact", "Unhide",
// "Crouch" (the pad's B) and "Pause" close it, and the pointer is held again. The key that
// closes a panel does nothing else: no pickup of the key ahead, no crouch.
TEST(GameControllPanels, EachPanelFreesThePointerAndEachCloseKeyShutsIt) {
  struct Panel {
    const char* name;
    const char* object;
    bool stopsTime;
  } panels[] = {{"note", "note", true}, {"tips", "tips", true}, {"keypad", "keypadPanel", true}};
  // Three panels by four keys make twelve runs, each with a fresh level, so nothing left by one
  // key can help the next one pass.
  const char* keys[] = {"Interact", "Unhide", "Crouch", "Pause"};
  for (const Panel& p : panels) {
    for (const char* key : keys) {
      SCOPED_TRACE(std::string(p.name) + " closed by " + key);
      Controller c;
      c.gc->hideCursor = true;
      c.gc->TipsPanel = c.Obj("tips");
      // A keypad the controller finds by itself, as the chapters' are.
      eng::GameObject* panel = c.scene().CreateObject("keypadPanel", c.Obj("canvas"));
      panel->SetActive(false);
      // The keypad is created before Begin, so it is already in the scene when the controller's
      // start runs.
      auto* lock = c.scene().CreateObject("keypad")->AddComponent<CodeLockScript>();
      lock->This_Code_System = panel;
      // The code has two characters and _code starts with as many blanks. The single digit entered
      // further down therefore leaves the code incomplete.
      lock->ESCOLHER_CODIGO = "12";
      lock->_code = "  ";
      lock->_Num_To_Char = "0123456789";
      c.Begin();
      ASSERT_TRUE(c.engine().device().cursorLocked());
      // p.object is a char pointer, so it is wrapped in std::string to make == compare the text
      // and not the addresses. The keypad panel was made by this test and its pointer is already
      // at hand.
      eng::GameObject* shown = std::string(p.object) == "keypadPanel" ? panel : c.Obj(p.object);
      if (shown == panel) {
        lock->ShowCode();
        lock->RecebeLetraNumero(1);
      } else if (shown == c.Obj("note")) {
        c.gc->ShowNoteGC("Day 3", "They moved the beds again.");
      } else {
        c.gc->OpenTips();
      }
      c.Frames(1);
      EXPECT_TRUE(c.gc->PanelTakesInput());
      EXPECT_TRUE(c.engine().device().cursorVisible() && !c.engine().device().cursorLocked());
      EXPECT_EQ(c.engine().time().timeScale(), p.stopsTime ? 0.0f : 1.0f);
      c.Press(key);
      EXPECT_FALSE(shown->activeSelf());
      EXPECT_FALSE(c.gc->paused()) << "a key that closes a panel opens no other";
      EXPECT_EQ(c.engine().time().timeScale(), 1.0f);
      EXPECT_TRUE(!c.engine().device().cursorVisible() && c.engine().device().cursorLocked());
      // The key closes the panel while an item lies ahead of the player, so "Interact" could have
      // picked it up in the same frame. -1 means nothing was taken.
      EXPECT_EQ(c.Get<Inventory>("player")->CurrentItemID, -1) << "the key ahead stays where it lies";
      EXPECT_FALSE(c.player->crouch);
      // This bites in the keypad runs, where one digit was entered; in the note and tips runs
      // nothing is typed.
      EXPECT_EQ(lock->typedCount(), 0) << "a closed keypad forgets what was typed";
      c.Frames(1);
      EXPECT_FALSE(c.gc->PanelTakesInput());
    }
  }
}

// The win card frees the pointer; a close key takes its one way on, to the menu, which
// starts with a free pointer.
TEST(GameControllPanels, TheWinCardFreesThePointerAndAKeyLeavesForTheMenu) {
  for (const char* key : {"Interact", "Pause"}) {
    Controller c;
    c.gc->hideCursor = true;
    c.Begin();
    c.gc->GameWin();
    c.Frames(1);
    EXPECT_FALSE(c.engine().device().cursorLocked()) << key;
    c.Press(key);
    // A further frame after the key press, so that the scene change has taken place before the
    // scene is read.
    c.Frames(1);
    // Stops the test before the scene is dereferenced below. From here on the checks go through
    // the engine, because the fixture's handles were taken from the level that has been left.
    ASSERT_NE(c.engine().scene(), nullptr);
    EXPECT_EQ(c.engine().scene()->name(), "MainMenu") << key;
    EXPECT_TRUE(c.engine().device().cursorVisible() && !c.engine().device().cursorLocked()) << key;
  }
}

// The volume rises by 0.5 a second while the stalker sees the player and falls by 0.125 a second
// otherwise. It stops rising at 0.35 and does not go below 0, so a full rise takes 0.7 s and a
// full fall 2.8 s. Option 0 or another chapter kind leaves the volume alone; option 5 counts as
// on, just like 1.
TEST(GameControllMusic, ChaseMusicRampsOnlyInFirstKindChaptersWithTheOptionOn) {
  const float dt = Level::kDt;
  struct Case {
    int option;
    bool level1;
    bool seen;
    float before, after;
  } cases[] = {
      {1, true, true, 0.20f, 0.20f + 0.5f * dt},  {1, true, true, 0.35f, 0.35f},
      {1, true, true, 0.34f, 0.34f + 0.5f * dt},  {1, true, false, 0.20f, 0.20f - 0.125f * dt},
      {1, true, false, 0.0f, 0.0f},               {0, true, true, 0.20f, 0.20f},
      {1, false, true, 0.20f, 0.20f},             {5, true, true, 0.0f, 0.5f * dt},
  };
  for (const Case& k : cases) {
    Controller c;
    c.engine().prefs().Seed("chaseMusic", k.option);
    c.gc->level1 = k.level1;
    c.gc->level3 = !k.level1;
    c.Frames(1);
    auto* music = c.Get<eng::AudioSource>("music");
    // Sight and volume are set after the start frame, so exactly one frame's step lies between the
    // volume set here and the one compared.
    c.Get<Enemy>("enemy")->seePlayer = k.seen;
    music->volume = k.before;
    c.Frames(1);
    EXPECT_FLOAT_EQ(music->volume, k.after) << "option " << k.option << " level1 " << k.level1 << " seen " << k.seen
                                            << " from " << k.before;
  }
}

// The argument is itself the value written to the save flag, so 0 and 1 are accepted, while 2 and
// -1 must neither write anything nor leave the level.
TEST(GameControllExit, MainMenuExitWritesTheSaveFlagAndLeavesOnlyForZeroOrOne) {
  struct Case {
    int arg;
    bool leaves;
  } cases[] = {{0, true}, {1, true}, {2, false}, {-1, false}};
  for (const Case& k : cases) {
    Controller c;
    c.Begin();
    c.gc->MainMenuExit(k.arg);
    c.Frames(1);
    if (k.leaves) {
      EXPECT_EQ(c.engine().prefs().GetInt("HasSaveGame"), k.arg);
      EXPECT_EQ(c.engine().prefs().GetString("SceneName"), "MainMenu");
      EXPECT_EQ(c.engine().scene()->buildIndex(), 1);
    } else {
      // Asks whether the key exists instead of reading its value, because 0 is a legitimate flag
      // and would look the same as nothing written.
      EXPECT_FALSE(c.engine().prefs().HasKey("HasSaveGame"));
      EXPECT_FALSE(c.engine().prefs().HasKey("SceneName"));
      EXPECT_EQ(c.engine().scene()->buildIndex(), -1);
    }
  }
}

// The first kind goes to scene 5, the second to 6 and the third to 1, the same index that
// MainMenuExit leads to.
TEST(GameControllExit, GameOverLeavesByChapterKindAndClearsTheSaveFlag) {
  struct Case {
    bool l1, l2, l3;
    int index;
  } cases[] = {{true, false, false, 5}, {false, true, false, 6}, {false, false, true, 1}};
  for (const Case& k : cases) {
    Controller c;
    // All three flags are written, because the fixture's level is of the first kind and its level1
    // would otherwise stay on beside the one under test.
    c.gc->level1 = k.l1;
    c.gc->level2 = k.l2;
    c.gc->level3 = k.l3;
    c.Begin();
    c.engine().prefs().SetInt("HasSaveGame", 1);
    c.gc->GameOver();
    c.Frames(1);
    EXPECT_EQ(c.engine().scene()->buildIndex(), k.index);
    EXPECT_EQ(c.engine().prefs().GetInt("HasSaveGame"), 0);
  }
}

// In the first kind, difficulty 0 switches the stalker off and a higher one wakes it, unless
// dont_respawn_enemy is set. The second kind leaves it as it was at both difficulties tried. The
// third switches it off on 0 and otherwise leaves it as it was, which is why difficulty 2 appears
// with both starting states.
TEST(GameControllRespawn, SwitchesTheStalkerByChapterKindAndDifficulty) {
  struct Case {
    bool l1, l2, l3;
    int difficulty;
    bool dontRespawn;
    bool startActive;  // as the scene leaves it before the respawn
    bool active;
  } cases[] = {
      {true, false, false, 0, false, true, false},  {true, false, false, 1, false, false, true},
      {true, false, false, 2, true, false, false},  {false, true, false, 0, false, true, true},
      {false, true, false, 1, false, false, false}, {false, false, true, 0, false, true, false},
      {false, false, true, 2, false, false, false}, {false, false, true, 2, false, true, true},
  };
  for (const Case& k : cases) {
    Controller c;
    c.engine().prefs().Seed("Dificuldade", k.difficulty);
    c.gc->level1 = k.l1;
    c.gc->level2 = k.l2;
    c.gc->level3 = k.l3;
    c.gc->dont_respawn_enemy = k.dontRespawn;
    c.Frames(1);
    // Set after the start frame, because the start switches the stalker itself and would overwrite
    // the state the case begins with.
    c.Obj("enemy")->SetActive(k.startActive);
    c.gc->Respawn();
    EXPECT_EQ(c.Obj("enemy")->activeSelf(), k.active)
        << "kind " << k.l1 << k.l2 << k.l3 << " difficulty " << k.difficulty << " dont_respawn " << k.dontRespawn;
  }
}

// A stalker the scene's difficulty component drops on the chosen difficulty
// (No_Enemy on normal and hard) stays off through every respawn, as it does
// when the level manager would wake it; on easy's "no stalker" as before.
TEST(GameControllRespawn, AStalkerTheDifficultyDropsStaysOffThroughRespawns) {
  struct Case {
    int difficulty;
    bool noEnemy;
    bool active;
  } cases[] = {{1, false, true}, {2, false, true}, {1, true, false}, {2, true, false}, {0, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE("difficulty " + std::to_string(k.difficulty) + (k.noEnemy ? " No_Enemy" : ""));
    Controller c;
    c.engine().prefs().Seed("Dificuldade", k.difficulty);
    c.gc->level1 = true;
    // Added before the first frame, so that its start runs along with the level's own and it reads
    // the seeded difficulty.
    auto* d = c.Obj("gc")->AddComponent<DifficultyScript>();
    d->No_Enemy = k.noEnemy;
    d->Enemy_object.Reset(c.Obj("enemy"));
    c.Frames(1);
    // The first pass respawns before the difficulty component has made its own check, the second
    // after it, so the result must hold in both orders.
    for (int i = 0; i < 2; ++i) {
      c.gc->Respawn();
      EXPECT_EQ(c.Obj("enemy")->activeSelf(), k.active) << "respawn " << i;
      c.Run(6);  // past the difficulty's own check
    }
  }
}

TEST(GameControllRespawn, PutsPlayerAndStalkerBackAndClearsTheViewLimits) {
  Controller c;
  // On difficulty 0 a first-kind respawn would switch the stalker off; 1 keeps it in play, so its
  // return to its place can be checked.
  c.engine().prefs().Seed("Dificuldade", 1);
  c.Begin();
  // Position, view limits, camera angle and the stalker's sight are all moved away from their
  // reset values first, so the checks after Respawn cannot pass on leftovers.
  c.player->transform().SetPosition({5, 1, 5});
  c.player->clampByY = true;
  c.player->clampXaxis = {-10, 10};
  c.player->cameraTransform->SetLocalEulerAngles({30, 20, 0});
  auto* enemy = c.Get<Enemy>("enemy");
  enemy->transform().SetPosition({3, 1, 3});
  enemy->seePlayer = true;
  c.gc->Respawn();
  EXPECT_LT(eng::Vec3::Distance(c.player->transform().position(), {0, 1, 0}), 1e-4f);
  EXPECT_FALSE(c.player->clampByY);
  EXPECT_EQ(c.player->clampXaxis, eng::Vec2(-90, 90));
  EXPECT_FALSE(c.player->hidePlace);
  EXPECT_EQ(c.player->cameraTransform->localRotation(), eng::Quat::Identity());
  EXPECT_LT(eng::Vec3::Distance(enemy->transform().position(), {0, 1, -20}), 1e-4f);
  EXPECT_FALSE(enemy->seePlayer);
  EXPECT_EQ(enemy->searchStateValue(), 1);
  EXPECT_TRUE(c.Get<eng::ClipPlayer>("cam")->IsPlaying("Idle"));
}

TEST(GameControllSettings, ConfigureApplyStoresBothSlidersAndAppliesWhatWasStored) {
  Controller c;
  c.Begin();
  // 0.4 and 75 differ from the defaults of 1 and 50, so a value that was not stored or not applied
  // would show.
  c.Get<eng::Slider>("volume")->SetValue(0.4f);
  c.Get<eng::Slider>("sensitivity")->SetValue(75.0f);
  c.gc->ConfigureApply();
  EXPECT_FLOAT_EQ(c.engine().prefs().GetFloat("Volume"), 0.4f);
  EXPECT_FLOAT_EQ(c.engine().prefs().GetFloat("Sensitivity"), 75.0f);
  EXPECT_FLOAT_EQ(eng::ListenerVolume(c.engine()), 0.4f);
  EXPECT_FLOAT_EQ(c.player->mouseSensetivity, 75.0f);
}

TEST(GameControllExit, GameWinShowsTheWinPanelAndSwitchesPlayerAndStalkerOff) {
  Controller c;
  c.Begin();
  // The stalker starts switched off in this level. It is woken here, and the save flag set, so
  // that the checks below see GameWin change them.
  c.Obj("enemy")->SetActive(true);
  c.engine().prefs().SetInt("HasSaveGame", 1);
  c.gc->GameWin();
  EXPECT_FALSE(c.Obj("controlsPanel")->activeSelf());
  EXPECT_TRUE(c.Obj("winPanel")->activeSelf());
  EXPECT_FALSE(c.Obj("player")->activeSelf());
  EXPECT_FALSE(c.Obj("enemy")->activeSelf());
  EXPECT_EQ(c.engine().prefs().GetInt("HasSaveGame"), 0);
}

// Fade kinds 2 and 3 are left out because they start the death sequences tested above. In the last
// row neither 5 nor -1 has a clip, so both players must stay silent.
TEST(GameControllOverlays, FadeAndBloodKindsOutsideTheirTablesDoNothing) {
  struct Case {
    int fade, blood;
    const char *fadeClip, *bloodClip;  // null: nothing plays
  } cases[] = {{0, 1, "FadeOut", "BloodPulse"}, {1, 0, "FadeIn", "BloodFade"}, {4, 2, "FadeInOut", nullptr},
               {5, -1, nullptr, nullptr}};
  for (const Case& k : cases) {
    Controller c;
    c.Begin();
    // The check for silence below asks whether any clip is playing, so a fade-out still running
    // from the respawn would make the row with fade 5 fail.
    c.Run(1.0);  // the respawn's fade-out has ended
    c.gc->ScreenFade(k.fade);
    c.gc->ScreenBlood(k.blood);
    auto* blood = c.Get<eng::ClipPlayer>("blood");
    if (k.fadeClip) {
      EXPECT_TRUE(c.fade->IsPlaying(k.fadeClip)) << k.fade;
    } else {
      EXPECT_FALSE(c.fade->IsPlaying()) << k.fade;
    }
    if (k.bloodClip) {
      EXPECT_TRUE(blood->IsPlaying(k.bloodClip)) << k.blood;
    } else {
      EXPECT_FALSE(blood->IsPlaying()) << k.blood;
    }
  }
}

}  // namespace
