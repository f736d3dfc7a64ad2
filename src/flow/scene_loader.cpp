#include "flow/scene_loader.h"

#include <algorithm>

#include "common/prefs_keys.h"
#include "platform/engine.h"

void SceneLoader::Reflect(eng::TypeBuilder<SceneLoader>& t) {
  t.field("isStartScene", &SceneLoader::isStartScene)
      .field("sceneName", &SceneLoader::sceneName).state()
      .field("mainMenuSceneName", &SceneLoader::mainMenuSceneName)
      .field("loadingBar", &SceneLoader::loadingBar);
}

void SceneLoader::Awake() {
  sceneName = isStartScene ? mainMenuSceneName : game::keys::Get(engine().prefs(), game::keys::kSceneName);
  // Opened with nothing to load (no "SceneName", or one the build does not have): the menu,
  // rather than the loading screen for ever.
  if (!engine().scenes().FindByName(sceneName)) sceneName = mainMenuSceneName;
}

void SceneLoader::Start() { StartRoutine(LoadAsynchronously()); }

eng::Routine SceneLoader::LoadAsynchronously() {
  // A menu that is not in the build either: the build's menu, index 1.
  std::shared_ptr<eng::AsyncLoad> op = engine().scenes().FindByName(sceneName)
                                           ? engine().scenes().LoadSceneAsync(sceneName)
                                           : engine().scenes().LoadSceneAsync(1);
  while (op && !op->isDone()) {
    // The load reports 0.9 when only the switch is left: show that as full.
    if (loadingBar) loadingBar->fillAmount = std::clamp(op->progress() / 0.9f, 0.0f, 1.0f);
    co_await eng::NextFrame();
  }
}

ENG_REGISTER_COMPONENT(SceneLoader);
