// The main menu: first-launch defaults of the options, the option buttons and
// their indicators, chapter choice with localized descriptions, the panels'
// animator states, the two one-time messages, the continue button and the
// rating page. Starting the chosen chapter is the level manager's job; the
// menu only sets its `level`.
#pragma once

#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class LevelManagerScript;

class MainMenuManagerScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<MainMenuManagerScript>& t);

  std::vector<eng::Ref<eng::GameObject>> Difficulty_Info;
  std::vector<eng::Ref<eng::Label>> Difficulty;
  int difficulty = 0;
  std::string _URL;
  // The rate button: shown only when `_URL` is a web address to open.
  eng::Ref<eng::GameObject> rateButton;
  int SIXTY_FPS = 0;
  eng::Ref<eng::Label> sixty;
  eng::Ref<eng::Label> thirty;
  int flash = 0;
  eng::Ref<eng::Label> Quality;
  eng::Ref<eng::Button> continueButton;
  eng::Ref<eng::Animator> _Main;
  eng::Ref<eng::Animator> _Chap;
  eng::Ref<eng::Animator> _Set;
  eng::Ref<eng::Label> Chapter_Info;
  std::vector<eng::Ref<eng::Label>> ChapterButtons;
  eng::Ref<LevelManagerScript> _my_level_manager;
  int _Mostrou_Mensagem = 0;
  int _Dev_Mensagem = 0;
  eng::Ref<eng::GameObject> _Main_Message;
  eng::Ref<eng::GameObject> _Dev_Message;
  int ghostMode = 0;
  std::vector<eng::Ref<eng::GameObject>> GhostModeOFF_ON;
  std::vector<eng::Ref<eng::GameObject>> ChaseOFF_ON;
  std::vector<eng::Ref<eng::GameObject>> FlashOFF_ON;
  eng::Ref<eng::Label> Difficulty_Descrpt;
  int chaseMusic = 0;

  // The label colours. Unselected is 162 on the 0-to-1 scale on purpose: the
  // interface clamps it, so those labels show white.
  static constexpr eng::Color kRed{1, 0, 0, 1};
  static constexpr eng::Color kWhite{1, 1, 1, 1};
  static constexpr eng::Color kGrey{0.5f, 0.5f, 0.5f, 1};
  static constexpr eng::Color kUnselected{162, 162, 162, 1};

  void Start() override;

  void ChangeDifficulty(int x);
  void ChangeGhostMode();
  void ChangeChaseMusic();
  void ChangeFlash();
  void ChangeFPS();
  void ChangeChapter(int x);
  void OpenGamePanel();
  void CloseGamePanel();
  void OpenQuality();
  void CloseQuality();
  void CloseMainMessage();
  void CloseDevMessage();
  void ShowDevMessage();
  void RateGame();
  void CheckQuality();
  void CheckFlashlight();
  void CheckChase();

 private:
  eng::Routine AfterGamePanelOpened();
  void RefreshDifficulty();
  void SelectDifficulty(int x);
  void RefreshFPS();
  void CheckMessages();
  void SetLevel(int level);
  // Sets a menu text in English, Portuguese or Spanish; for any other system
  // language (or a null entry) the label keeps what it shows.
  void SetMenuText(eng::Label* label, const char* en, const char* pt, const char* es);
};
