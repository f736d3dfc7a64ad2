/*
 * Awake settles which scene to load, and Start begins a routine that opens the load and, frame by
 * frame, copies its progress to the bar until the load is done.
 */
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
}

void SceneLoader::Start() { StartRoutine(LoadAsynchronously()); }

eng::Routine SceneLoader::LoadAsynchronously() {
  std::shared_ptr<eng::AsyncLoad> op = engine().scenes().LoadSceneAsync(sceneName);
  while (!op->isDone()) {
    // The load reports 0.9 when only the switch is left: show that as full.
    if (loadingBar) loadingBar->fillAmount = std::clamp(op->progress() / 0.9f, 0.0f, 1.0f);
    // Hands the frame back; without it the loop would hold up the very frame it waits on.
    co_await eng::NextFrame();
  }
}

ENG_REGISTER_COMPONENT(SceneLoader);
