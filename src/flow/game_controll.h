// The game controller of a gameplay scene: lives, the death sequence (kill
// wait, fade to black, lives screen, respawn or game over), pause, the
// in-game panels other components borrow, the stored volume and look
// sensitivity, and the chase music.
//
// Its routines run on the controller so that a threat which starts the death
// sequence may be switched off or destroyed without cutting it short.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/game_screen.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class PlayerController;
class Inventory;
class Enemy;
class LevelManagerScript;
class CodeLockScript;
class Interact;
class Objective;

class GameControll : public GameScreen {
 public:
  static void Reflect(eng::TypeBuilder<GameControll>& t);

  int lifeCount = 0;
  eng::Ref<PlayerController> player;
  eng::Ref<Inventory> inventory;
  eng::Ref<Enemy> enemy;
  eng::Ref<eng::Transform> playerSpawnPoint;
  eng::Ref<eng::Transform> enemySpawnPoint;
  eng::Ref<eng::AudioSource> dangerAmbient;

 private:
  bool pause = false;

 public:
  bool hideCursor = false;
  eng::Ref<eng::ClipPlayer> fadeScreen;
  eng::Ref<eng::ClipPlayer> bloodScreen;
  eng::Ref<eng::ClipPlayer> lifesCountScreen;
  std::string bloodPulsingAnimName;
  std::string bloodFadeAnimName;
  std::string fadeOutAnimName;
  std::string fadeInAnimName;
  std::string FadeInAndOutAnim;
  eng::Ref<eng::GameObject> gameControllPanel;
  eng::Ref<eng::GameObject> pausePanel;
  eng::Ref<eng::GameObject> gameWinPanel;
  eng::Ref<eng::Slider> volumeSlider;
  eng::Ref<eng::Slider> sensitivitySlider;
  eng::Ref<eng::Label> Note_Title;
  eng::Ref<eng::Label> Note_Text;
  eng::Ref<eng::GameObject> Note_System;
  eng::Ref<eng::Label> Quotes_Text;
  std::vector<std::string> quotes;
  std::vector<std::string> quotes_pt;  // the same quotes in Portuguese and Spanish (optional)
  std::vector<std::string> quotes_es;
  eng::Ref<LevelManagerScript> LM;
  eng::Ref<Objective> objective;  // shown after every spawn (optional)
  int difficulty = 0;
  eng::Ref<eng::GameObject> TipsPanel;
  bool dont_respawn_enemy = false;
  bool level1 = true;
  bool level2 = false;
  bool level3 = false;
  bool dont_reset_enemy = false;
  int chaseMusic = 0;
  // The build index the game over loads instead of the one the chapter's kind leads to (-1: none).
  int gameOverScene = -1;
  // The lives screen's line when the scene opens after a lost run led here (instead of a quote).
  std::string lostRunQuote;
  std::string lostRunQuote_pt;
  std::string lostRunQuote_es;

  void Start() override;
  void Update() override;

  void ScreenFade(int state) override;
  void ScreenBlood(int state) override;
  eng::Routine WaitKillAnim(float killTime);
  // Starts WaitKillAnim as a routine of the controller (what threats call).
  void StartKillSequence(float killTime) override;
  void BypassFadeInAnim();
  void Respawn();
  void GameOver();
  void GameWin();
  void MainMenuExit(int saveGame);
  void PauseGame();
  void ConfigureApply();
  void PlayFadeAnim();
  void ShowNoteGC(std::string title, std::string note_text) override;
  void HideNote();
  void ShowCodeLock(eng::GameObject* CodeLockCanvas);
  void HideCodeLock(eng::GameObject* CodeLockCanvas, eng::GameObject* CodeLock) override;
  void OpenTips();
  void CloseTips();
  void DropHeldItem() override;
  void LoseHeldItem() override;
  // A scene event's killer (a trap the scene builds itself): GameScreen::TellDeathCause.
  void TellCause(std::string cause) { TellDeathCause(cause); }
  void PlayerHid() override;
  bool PanelTakesInput() const override;

  bool paused() const { return pause; }
  bool playerDying() const override { return dying_; }

  // The panels that want a click, top first. While one is open the pointer is
  // shown and free and the player's keys close it ("Pause" closes the top one,
  // or opens the pause menu when none is open; "Interact", "Unhide" and
  // "Crouch", the pad's B, close a note, a code lock, the tips or the win
  // card); scaled time stands still while the pause, a note, a code lock or the tips are up.
  enum class Panel { None, Pause, CodeLock, Note, Tips, Win, Lives };
  Panel TopPanel() const { return TopPanel(nullptr); }

 private:
  eng::Routine WaitFadeAnim(std::string name);
  eng::Routine WaitRestart();
  void ShowLivesScreen(bool quoteFirst);
  void ShowRandomQuote();
  void SetStalkerActive(bool on);
  void PlayOn(eng::ClipPlayer* clips, const std::string& name);
  bool dying_ = false;  // a death sequence runs

  Panel TopPanel(eng::GameObject** codeLockCanvas) const;
  void PanelKeys();
  void ClosePanel(Panel panel, eng::GameObject* codeLockCanvas);
  // Time scale and pointer from the panels open now.
  void FollowPanels();
  void NoteCodeLockCanvas(eng::GameObject* canvas);
  // The keypad whose panel `canvas` is (null for none).
  CodeLockScript* CodeLockOn(const eng::GameObject* canvas) const;

  bool frozen_ = false;              // scaled time stopped by a panel
  uint64_t keyClosedFrame_ = ~0ull;  // the frame a key last closed a panel in
  uint64_t keyPressesSeen_ = 0;      // the input's count of key presses, as last looked at
  eng::Ref<Interact> interact_;      // the player's interaction ray, whose press may open a panel
  std::vector<eng::Ref<eng::GameObject>> codeLockCanvases_;
};
