// The alternative menu: new game and continue go through the loading scene
// ("LoadScene") after a two-second pause, and the two settings sliders are
// kept in the preferences store.
#pragma once

#include <string>

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class MainMenu : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<MainMenu>& t);

  std::string levelSceneName;
  eng::Ref<eng::Button> continueButton;
  eng::Ref<eng::Slider> volumeSlider;
  eng::Ref<eng::Slider> sensitivitySlider;

  void Awake() override;
  // 0 starts a new game, 1 continues the saved one; anything else is ignored.
  void StartGame(int mode);
  void QuitGame();
  void Configure();

 private:
  eng::Routine StartNewGame();
  eng::Routine ContinueGame();
  eng::Routine LeaveThroughLoadScene(int loadGame);
};
