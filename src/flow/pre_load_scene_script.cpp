/*
 * Start runs a routine that waits 1.5 seconds, then has the engine load scene 1.
 */
#include "flow/pre_load_scene_script.h"

#include "platform/engine.h"

ENG_REGISTER_COMPONENT(PreLoadSceneScript);

void PreLoadSceneScript::Start() { StartRoutine(LoadMenu()); }

eng::Routine PreLoadSceneScript::LoadMenu() {
  co_await eng::WaitSeconds(1.5f);
  engine().scenes().LoadScene(1);
}
