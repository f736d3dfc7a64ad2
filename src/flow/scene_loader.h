// The loading scene: loads the scene named under "SceneName" (or, in the
// start scene, the main menu) asynchronously and fills its bar as it goes.
// With nothing to load (no "SceneName", or a name outside the build list)
// it loads the main menu.
#pragma once

#include <string>

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class SceneLoader : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<SceneLoader>& t);

  bool isStartScene = false;
  std::string sceneName;
  std::string mainMenuSceneName;
  eng::Ref<eng::Image> loadingBar;

  void Awake() override;
  void Start() override;

 private:
  eng::Routine LoadAsynchronously();
};
