#include "flow/main_menu.h"

#include "platform/engine.h"

void MainMenu::Reflect(eng::TypeBuilder<MainMenu>& t) {
  t.field("levelSceneName", &MainMenu::levelSceneName)
      .field("continueButton", &MainMenu::continueButton)
      .field("volumeSlider", &MainMenu::volumeSlider)
      .field("sensitivitySlider", &MainMenu::sensitivitySlider);
  t.op("StartGame", &MainMenu::StartGame).op("QuitGame", &MainMenu::QuitGame).op("Configure", &MainMenu::Configure);
}

void MainMenu::Awake() {
  eng::Prefs& prefs = engine().prefs();
  engine().time().SetTimeScale(1);
  if (continueButton) continueButton->interactable = false;
  float sensitivity = 50.0f;
  if (prefs.HasKey("Sensitivity")) {
    sensitivity = prefs.GetFloat("Sensitivity");
  } else {
    prefs.SetFloat("Sensitivity", sensitivity);
  }
  if (sensitivitySlider) sensitivitySlider->SetValue(sensitivity);
  float volume = 1.0f;
  if (prefs.HasKey("Volume")) {
    volume = prefs.GetFloat("Volume");
  } else {
    prefs.SetFloat("Volume", volume);
  }
  if (volumeSlider) volumeSlider->SetValue(volume);
  if (prefs.HasKey("HasSaveGame") && prefs.GetInt("HasSaveGame") == 1 && continueButton)
    continueButton->interactable = true;
}

void MainMenu::StartGame(int mode) {
  if (mode == 0) StartRoutine(StartNewGame());
  if (mode == 1) StartRoutine(ContinueGame());
}

void MainMenu::QuitGame() { engine().device().Quit(); }

void MainMenu::Configure() {
  if (volumeSlider) engine().prefs().SetFloat("Volume", volumeSlider->value());
  if (sensitivitySlider) engine().prefs().SetFloat("Sensitivity", sensitivitySlider->value());
}

eng::Routine MainMenu::StartNewGame() { return LeaveThroughLoadScene(0); }
eng::Routine MainMenu::ContinueGame() { return LeaveThroughLoadScene(1); }

eng::Routine MainMenu::LeaveThroughLoadScene(int loadGame) {
  co_await eng::WaitSeconds(2.0f);
  engine().prefs().SetString("SceneName", levelSceneName);
  engine().prefs().SetInt("LoadGame", loadGame);
  engine().scenes().LoadScene("LoadScene");
}

ENG_REGISTER_COMPONENT(MainMenu);
