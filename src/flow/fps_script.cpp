#include "flow/fps_script.h"

#include "platform/engine.h"

void FPSScript::Reflect(eng::TypeBuilder<FPSScript>& t) {}

void FPSScript::Start() {
  sixty_fps = engine().prefs().GetInt("MY_FPS");
  engine().time().SetTargetFrameRate(sixty_fps != 0 ? 60 : 30);
}

ENG_REGISTER_COMPONENT(FPSScript);
