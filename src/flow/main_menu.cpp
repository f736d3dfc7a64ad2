/*
 * Fills the sliders from the preferences and leaves for the loading scene with the chosen start
 * mode. Slider changes are stored only when Configure is called. StartGame launches a routine that
 * writes the target scene and load flag just before loading "LoadScene".
 */
#include "flow/main_menu.h"

#include "common/prefs_keys.h"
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
  // Locked first, so that only a save flag of exactly 1 unlocks it.
  if (continueButton) continueButton->interactable = false;
  float sensitivity = game::keys::WriteDefault(prefs, game::keys::kSensitivity);
  // The slider must take the stored value here, or a later Configure would write back its scene
  // setting.
  if (sensitivitySlider) sensitivitySlider->SetValue(sensitivity);
  float volume = game::keys::WriteDefault(prefs, game::keys::kVolume);
  if (volumeSlider) volumeSlider->SetValue(volume);
  if (game::keys::Get(prefs, game::keys::kHasSaveGame) == 1 && continueButton)
    continueButton->interactable = true;
}

void MainMenu::StartGame(int mode) {
  if (mode == 0) StartRoutine(StartNewGame());
  if (mode == 1) StartRoutine(ContinueGame());
}

void MainMenu::QuitGame() { engine().device().Quit(); }

void MainMenu::Configure() {
  if (volumeSlider) game::keys::Set(engine().prefs(), game::keys::kVolume, volumeSlider->value());
  if (sensitivitySlider) game::keys::Set(engine().prefs(), game::keys::kSensitivity, sensitivitySlider->value());
}

eng::Routine MainMenu::StartNewGame() { return LeaveThroughLoadScene(0); }
eng::Routine MainMenu::ContinueGame() { return LeaveThroughLoadScene(1); }

eng::Routine MainMenu::LeaveThroughLoadScene(int loadGame) {
  co_await eng::WaitSeconds(2.0f);
  // Written after the pause, so quitting during those two seconds leaves both preferences as they
  // were.
  game::keys::Set(engine().prefs(), game::keys::kSceneName, levelSceneName);
  game::keys::Set(engine().prefs(), game::keys::kLoadGame, loadGame);
  engine().scenes().LoadScene("LoadScene");
}

ENG_REGISTER_COMPONENT(MainMenu);
