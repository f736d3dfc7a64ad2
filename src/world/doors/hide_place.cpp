/*
 * Moves the player into and out of a hiding spot and swaps the limits on the view. Interact links
 * the player to this place, applies the pose of enterPlace and sets the clamps; ExitHidePlace uses
 * outPlace, drops the yaw clamp and sets pitch to -90 to 90. Both get the player through
 * FindPlayer, which keeps the reference once found. The poses, the animation and the sounds are
 * optional.
 */
#include "world/doors/hide_place.h"

#include "common/script_calls.h"
#include "platform/scene.h"
#include "world/player_body.h"

void HidePlace::Reflect(eng::TypeBuilder<HidePlace>& t) {
  t.field("hidePlaceType", &HidePlace::hidePlaceType)
      .field("enterPlace", &HidePlace::enterPlace)
      .field("outPlace", &HidePlace::outPlace)
      .field("enemyPosition", &HidePlace::enemyPosition)
      .field("enemyAnimationState", &HidePlace::enemyAnimationState)
      .field("cameraAnimationName", &HidePlace::cameraAnimationName)
      .field("clampCameraX", &HidePlace::clampCameraX)
      .field("clampCameraY", &HidePlace::clampCameraY)
      .field("hideSound", &HidePlace::hideSound)
      .field("unhideSound", &HidePlace::unhideSound)
      .field("hidePlaceAnimation", &HidePlace::hidePlaceAnimation)
      .field("hidePlaceHideAnimationName", &HidePlace::hidePlaceHideAnimationName)
      .field("hidePlaceUnhideAnimationName", &HidePlace::hidePlaceUnhideAnimationName);
  t.op("Interact", &HidePlace::Interact).op("ExitHidePlace", &HidePlace::ExitHidePlace);
}
ENG_REGISTER_COMPONENT(HidePlace);

void HidePlace::Awake() {
  FindPlayer();
  hideClip_ = game::LoadClip(*this, hideSound);
  unhideClip_ = game::LoadClip(*this, unhideSound);
}

// The player may wake after the furniture, so a miss at creation is retried.
PlayerBody* HidePlace::FindPlayer() {
  if (!player) {
    if (eng::GameObject* p = scene().FindWithTag("Player")) player.Reset(p->GetComponent<PlayerBody>());
  }
  return player.get();
}

void HidePlace::Interact() {
  PlayerBody* p = FindPlayer();
  if (!p) {
    game::LogContentProblem(*this, "player", "no object tagged \"Player\" with a PlayerController");
    return;
  }
  p->hidePlace.Reset(this);
  p->Hide(1);
  if (enterPlace) {
    p->transform().SetPositionAndRotation(enterPlace->position(), enterPlace->rotation());
    // The yaw window is stored relative to the furniture, so it is shifted by enterPlace's yaw: at
    // yaw 90, a clampCameraX of (-30, 30) becomes 60 to 120.
    float yaw = enterPlace->eulerAngles().y;
    p->clampYaxis = eng::Vec2(yaw + clampCameraX.x, yaw + clampCameraX.y);
  }
  p->clampByY = true;
  // The names cross over: clampCameraX limits yaw, a turn about the Y axis, and clampCameraY
  // limits pitch, a turn about the X axis.
  p->clampXaxis = clampCameraY;
  if (hidePlaceAnimation) hidePlaceAnimation->Play(hidePlaceHideAnimationName);
  if (hideClip_.valid()) eng::PlayClipAtPoint(scene(), hideClip_, transform().position());
}

void HidePlace::ExitHidePlace() {
  PlayerBody* p = FindPlayer();
  // Unlike Interact, a missing player is passed over without a log entry.
  if (!p) return;
  if (outPlace) p->transform().SetPositionAndRotation(outPlace->position(), outPlace->rotation());
  p->clampXaxis = eng::Vec2(-90, 90);
  p->clampByY = false;
  p->hidePlace.Reset();
  p->Hide(0);
  if (hidePlaceAnimation) hidePlaceAnimation->Play(hidePlaceUnhideAnimationName);
  if (unhideClip_.valid()) eng::PlayClipAtPoint(scene(), unhideClip_, transform().position());
}
