/*
 * Turns a press of the named button into a change of the torch. Update decides whether the press
 * counts, and Switch acts on it without repeating the lock and time checks, so a direct call or
 * the registered "Switch" op passes them by.
 */
#include "player/torch_switch.h"

#include "platform/engine.h"
#include "platform/lights.h"
#include "player/player_controller.h"
#include "world/staging/flashlight_script.h"

void TorchSwitch::Reflect(eng::TypeBuilder<TorchSwitch>& t) {
  t.field("arms", &TorchSwitch::arms)
      .field("flashlight", &TorchSwitch::flashlight)
      .field("player", &TorchSwitch::player)
      .field("available", &TorchSwitch::available)
      .field("buttonName", &TorchSwitch::buttonName);
  t.op("Switch", &TorchSwitch::Switch);
}
ENG_REGISTER_COMPONENT(TorchSwitch);

void TorchSwitch::Update() {
  if (!engine().input().GetButtonDown(buttonName)) return;
  if (engine().time().timeScale() == 0) return;
  if (player && (player->locked || player->lockedMovement)) return;
  Switch();
}

void TorchSwitch::Switch() {
  if (!available || !arms) return;
  if (!arms->activeSelf()) {
    arms->SetActive(true);
    // Asked after the arms are shown, because lit() is false under hidden arms; a light left
    // enabled is then not toggled off.
    if (flashlight && !lit()) flashlight->ChangeFlashLightState();
    return;
  }
  if (flashlight) flashlight->ChangeFlashLightState();
}

bool TorchSwitch::lit() const {
  if (!arms || !arms->activeInHierarchy() || !flashlight) return false;
  const auto* light = flashlight->gameObject().GetComponent<eng::Light>();
  return light && light->enabled() && flashlight->gameObject().activeInHierarchy();
}
