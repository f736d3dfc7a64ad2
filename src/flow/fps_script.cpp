/*
 * Reads the stored setting once, at Start: a non-zero value targets 60 frames a second, zero 30.
 */
#include "flow/fps_script.h"

#include "common/prefs_keys.h"
#include "platform/engine.h"

void FPSScript::Reflect(eng::TypeBuilder<FPSScript>& t) {}

void FPSScript::Start() {
  sixty_fps = game::keys::Get(engine().prefs(), game::keys::kFps);
  engine().time().SetTargetFrameRate(sixty_fps != 0 ? 60 : 30);
}

ENG_REGISTER_COMPONENT(FPSScript);
