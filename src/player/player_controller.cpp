/*
 * Turns look and move input into camera pitch, body yaw and walking, eases the crouch, and carries
 * out hiding, catching and leg breaks. Update passes through two gates: `locked` stops looking and
 * everything after it, while `lockedMovement` stops only walking and the crouch and drop handling.
 * Because the height easing sits behind both gates, the methods that lock the player set body
 * height and camera offset at once. WaitLegsFix is the routine that later lifts a lock, so hiding
 * or being seized stops it first.
 */
#include "player/player_controller.h"

#include "common/game_screen.h"
#include "common/prefs_keys.h"
#include "common/script_calls.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "player/fixed_touch_field.h"
#include "player/inventory.h"
#include "world/doors/hide_place.h"

void PlayerController::Reflect(eng::TypeBuilder<PlayerController>& t) {
  t.field("gameControll", &PlayerController::gameControll)
      .field("inventory", &PlayerController::inventory)
      .field("walkSpeed", &PlayerController::walkSpeed).unit("units/s")
      .field("crouchSpeed", &PlayerController::crouchSpeed).unit("units/s")
      .field("locked", &PlayerController::locked).state()
      .field("lockedMovement", &PlayerController::lockedMovement).state()
      .field("canBeCatchen", &PlayerController::canBeCatchen).state()
      .field("playerMoving", &PlayerController::playerMoving).state()
      .field("mouseSensetivity", &PlayerController::mouseSensetivity).state()
      .field("cameraTransform", &PlayerController::cameraTransform)
      .field("cameraAnimation", &PlayerController::cameraAnimation)
      .field("cameraHitAnimName", &PlayerController::cameraHitAnimName)
      .field("cameraIdleAnimName", &PlayerController::cameraIdleAnimName)
      .field("cameraMoveAnimName", &PlayerController::cameraMoveAnimName)
      .field("CameraHitAnimFastSpider", &PlayerController::CameraHitAnimFastSpider)
      .field("CameraJillKill", &PlayerController::CameraJillKill)
      .field("CameraSpirit", &PlayerController::CameraSpirit)
      .field("ChainsawCutHead", &PlayerController::ChainsawCutHead)
      .field("normalHeight", &PlayerController::normalHeight)
      .field("crouchHeight", &PlayerController::crouchHeight)
      .field("cameraNormalOffset", &PlayerController::cameraNormalOffset)
      .field("cameraCrouchOffset", &PlayerController::cameraCrouchOffset)
      .field("obstacleLayers", &PlayerController::obstacleLayers)
      .field("clampByY", &PlayerController::clampByY).state()
      .field("clampXaxis", &PlayerController::clampXaxis).state()
      .field("clampYaxis", &PlayerController::clampYaxis).state()
      .field("legsFixTime", &PlayerController::legsFixTime).unit("s")
      .field("crouch", &PlayerController::crouch).state()
      .field("imageStand", &PlayerController::imageStand)
      .field("imageCrouch", &PlayerController::imageCrouch)
      .field("imageExitHidePlace", &PlayerController::imageExitHidePlace)
      .field("hidePlace", &PlayerController::hidePlace).state()
      .field("footSteps", &PlayerController::footSteps)
      .field("footSteps_grass", &PlayerController::footSteps_grass)
      .field("legBreakSound", &PlayerController::legBreakSound)
      .field("_joystick", &PlayerController::_joystick)
      .field("touchfield", &PlayerController::touchfield)
      .field("LookAxis", &PlayerController::LookAxis).state()
      .field("Level_2", &PlayerController::Level_2)
      .field("_kp", &PlayerController::_kp)
      .field("_stop_footsteps", &PlayerController::_stop_footsteps).state()
      .field("_concrete", &PlayerController::_concrete).state()
      .field("_grass", &PlayerController::_grass).state()
      .field("_ghostmode", &PlayerController::_ghostmode).state();
  t.op("Hide", &PlayerController::Hide)
      .op("CatchPlayer", &PlayerController::CatchPlayer)
      .op("KillPlayerLevel2", &PlayerController::KillPlayerLevel2)
      .op("FootStepPlay", &PlayerController::FootStepPlay)
      .op("ChangeFootSteps", &PlayerController::ChangeFootSteps)
      .op("ForceCameraOnPlace", &PlayerController::ForceCameraOnPlace);
}
ENG_REGISTER_COMPONENT(PlayerController);

namespace {
void Show(const eng::Ref<eng::GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

void PlayerController::Awake() {
  bodySource.Reset(gameObject().GetComponent<eng::AudioSource>());
  // Replaces whatever the scene put in this field with the component on the player's own object.
  inventory.Reset(gameObject().GetComponent<Inventory>());
  characterController.Reset(gameObject().GetComponent<eng::CharacterMover>());
  clampX = 0;
  moveSpeed = walkSpeed;
  Show(imageStand, true);
  Show(imageCrouch, false);
  Show(imageExitHidePlace, false);
  _ghostmode = game::keys::Get(engine().prefs(), game::keys::kGhostMode);

  // Clips are loaded once here so a footstep never touches the file system.
  for (const auto& f : footSteps) footClips_.push_back(game::LoadClip(*this, f));
  for (const auto& f : footSteps_grass) grassClips_.push_back(game::LoadClip(*this, f));
  legBreakClip_ = game::LoadClip(*this, legBreakSound);
}

void PlayerController::Update() {
  // Kept ahead of the `locked` test so it stays current while the player is locked. It is false in
  // the air or without a mover.
  canBeCatchen = characterController && characterController->isGrounded();
  if (locked) return;
  // An open panel takes the keys, the mouse and the stick (they close it); a finger on the
  // look field still looks, as it always did.
  const bool panel = gameControll && gameControll->PanelTakesInput();
  CameraRotation(panel);
  // Tested before `lockedMovement`, which Hide sets for the whole stay: below that return the
  // button could never let the player out.
  if (!panel && hidePlace && engine().input().GetButtonDown("Unhide")) HidePlaceExit();
  // Skips the height easing in Controll as well, so a pose set together with this lock stays as it
  // was set.
  if (lockedMovement) return;
  Movement();
  Controll(panel);
}

void PlayerController::HidePlaceExit() {
  if (hidePlace) hidePlace->ExitHidePlace();
}

void PlayerController::CameraRotation(bool panelOpen) {
  // The look field's drag, plus a locked mouse's or a gamepad stick's movement (pixels alike).
  LookAxis = touchfield ? touchfield->TouchDist : eng::Vec2();
  if (!panelOpen) LookAxis += engine().input().lookDelta();
  // By the drag's length in screen widths, whatever the frame time: scaling the
  // pixels by the frame time made 30 frames a second turn twice as far as 60.
  const float width = engine().screenWidth();
  // A screen twice the reference width gets half the angle per pixel, so a drag across half the
  // screen turns equally far on both. A width of 0 leaves the factor at 1 instead of dividing by
  // it.
  const float perPixel =
      mouseSensetivity / kLookFrameRate * (width > 0 ? kLookReferenceWidth / width : 1.0f);
  // The preference is looked up again only after some preference has changed, not on every frame.
  if (engine().prefs().revision() != invertRevision_) {
    invertRevision_ = engine().prefs().revision();
    invertLook_ = game::keys::Get(engine().prefs(), game::keys::kInvertLook) == 1;
  }
  float yawDelta = LookAxis.x * perPixel;
  float pitchDelta = (invertLook_ ? -LookAxis.y : LookAxis.y) * perPixel;
  // clampX and clampY are running totals of the angles turned; the limits below are tested against
  // them, not against the transforms.
  clampY += yawDelta;
  clampX += pitchDelta;

  // The accumulated pitch grows upward and world pitch grows downward, so the
  // camera is pinned at the negated bound it ran past.
  if (clampX > clampXaxis.y) {
    clampX = clampXaxis.y;
    pitchDelta = 0;
    ClampXAxis(-clampXaxis.y);
  } else if (clampX < clampXaxis.x) {
    clampX = clampXaxis.x;
    pitchDelta = 0;
    ClampXAxis(-clampXaxis.x);
  }

  // Yaw is limited only while clampByY is set. The bound is used without a change of sign, because
  // the body turns by yawDelta itself whereas the camera turns by the negated pitchDelta.
  if (clampByY) {
    if (clampY > clampYaxis.y) {
      clampY = clampYaxis.y;
      yawDelta = 0;
      ClampYAxis(clampYaxis.y);
    } else if (clampY < clampYaxis.x) {
      clampY = clampYaxis.x;
      yawDelta = 0;
      ClampYAxis(clampYaxis.x);
    }
  }

  // Pitch turns the camera alone and yaw the whole body. Movement takes its directions from the
  // body, so walking follows the look sideways but does not tilt when the player looks up or down.
  if (cameraTransform) cameraTransform->Rotate(eng::Vec3(-pitchDelta, 0, 0));
  transform().Rotate(eng::Vec3(0, yawDelta, 0));
}

// Overwrites one world angle and keeps the other two, unlike the relative Rotate used within the
// bounds.
void PlayerController::ClampXAxis(float value) {
  if (!cameraTransform) return;
  eng::Vec3 e = cameraTransform->eulerAngles();
  e.x = value;
  cameraTransform->SetEulerAngles(e);
}

void PlayerController::ClampYAxis(float value) {
  eng::Vec3 e = transform().eulerAngles();
  e.y = value;
  transform().SetEulerAngles(e);
}

void PlayerController::PlayCameraClip(const std::string& name) {
  // Asked every frame: restarting a clip that already plays would freeze the bob.
  if (cameraAnimation && !cameraAnimation->IsPlaying(name)) cameraAnimation->Play(name);
}

void PlayerController::Movement() {
  eng::Input& in = engine().input();
  float h = in.GetAxis("Horizontal");
  float v = in.GetAxis("Vertical");
  if (!characterController) return;
  eng::Vec3 velocity = transform().forward() * (v * moveSpeed) + transform().right() * (h * moveSpeed);
  characterController->SimpleMove(velocity);
  // Judged by the mover's velocity, not by the input. The length includes the vertical part, so a
  // fall counts as moving too.
  if (characterController->velocity().Length() > 0.5f) {
    playerMoving = true;
    PlayCameraClip(cameraMoveAnimName);
    // Set every frame because PlayCameraClip leaves a playing clip alone, and crouching may have
    // changed the pace meanwhile. A moveSpeed of 4 plays the bob at normal speed, 2 at half.
    if (cameraAnimation) cameraAnimation->SetSpeed(cameraMoveAnimName, moveSpeed * 0.25f);
  } else {
    playerMoving = false;
    PlayCameraClip(cameraIdleAnimName);
  }
}

// Lowers the centre by half the height lost, which keeps the feet in place. With normalHeight 2
// and h 1 the centre goes to -0.5 and the bottom stays at -1, as when standing.
void PlayerController::SetMoverHeight(float h) {
  if (!characterController) return;
  characterController->height = h;
  characterController->center = eng::Vec3(0, -(normalHeight - h) / 2, 0);
}

void PlayerController::Controll(bool panelOpen) {
  if (!characterController) return;
  eng::CharacterMover& mover = *characterController;
  float dt = engine().time().deltaTime();
  bool grounded = mover.isGrounded();

  // A fall at 10 units/s or faster is remembered while in the air, and the next grounded frame
  // spends it. Outside Level_2 the flag is cleared with no harm done.
  if (!grounded && mover.velocity().y <= -10.0f && !legBreak) legBreak = true;
  if (grounded && legBreak) {
    legBreak = false;
    if (Level_2) {
      PlayerLegsBreak();
      game::CallOperation(_kp.get(), "KillPlayer");
    }
  }

  // The share of the remaining gap closed this frame. If lerpSpeed were 10, a 0.016 s frame would
  // close 16 percent; a 0.2 s frame would give 2, which the clamp cuts to 1 so the height lands on
  // its target instead of passing it.
  float step = eng::Clamp01(lerpSpeed * dt);
  SetMoverHeight(eng::Lerp(mover.height, crouch ? crouchHeight : normalHeight, step));

  if (cameraTransform) {
    eng::Vec3 p = cameraTransform->localPosition();
    // Only the height is steered; x and z are carried over, so the blend leaves them alone.
    eng::Vec3 target(p.x, crouch ? cameraCrouchOffset : cameraNormalOffset, p.z);
    cameraTransform->SetLocalPosition(eng::Vec3::Lerp(p, target, step));
  }

  // Placed after the easing, so a crouch already begun still finishes behind an open panel and
  // only the buttons are withheld.
  if (panelOpen) return;
  eng::Input& in = engine().input();
  // Crouching needs the ground under the feet; dropping an item does not.
  if (grounded && in.GetButtonDown("Crouch")) SetCrouch();
  if (in.GetButtonDown("Drop")) DropHeldItem();
}

void PlayerController::DropHeldItem() {
  if (gameControll) gameControll->DropHeldItem();
}

void PlayerController::LoseHeldItem() {
  if (gameControll) gameControll->LoseHeldItem();
}

void PlayerController::ShowStandIcon(bool standing) {
  Show(imageStand, standing);
  Show(imageCrouch, !standing);
}

// Changes the state, pace and icon only; Controll moves the body and camera there over the next
// frames. Under a low ceiling the request to stand is ignored and the player stays crouched.
void PlayerController::SetCrouch() {
  if (crouch) {
    if (CheckDistance() > normalHeight) {
      crouch = false;
      moveSpeed = walkSpeed;
      ShowStandIcon(true);
    }
  } else {
    crouch = true;
    moveSpeed = crouchSpeed;
    ShowStandIcon(false);
  }
}

// Headroom found by sweeping a sphere of the capsule's radius upward from its bottom, up to 10
// units. With normalHeight 2, a hit at 1.5 keeps the player down, while no hit gives 3 and lets
// them rise. normalHeight must therefore stay below 3, or standing up in the open would be
// refused.
float PlayerController::CheckDistance() {
  if (!characterController) return 3;
  const eng::CharacterMover& m = *characterController;
  eng::Vec3 up = transform().up();
  eng::Vec3 bottom = transform().position() + m.center - up * (m.height / 2);
  eng::RaycastHit hit;
  if (eng::PhysicsOf(scene()).SphereCast(bottom, m.radius, up, 10.0f, hit, static_cast<uint32_t>(obstacleLayers)))
    return hit.distance;
  return 3;
}

// Each state is one stage of a catch, and other values do nothing. camHitName is used only by the
// pulled-out and killed stages.
void PlayerController::CatchPlayer(int state, std::string camHitName) {
  switch (state) {
    case kCatchSeized:
      // Ends a pending WaitLegsFix, which would otherwise act in the middle of the catch.
      StopAllRoutines();
      LoseHeldItem();
      locked = true;
      // Set outright rather than eased: `locked` now makes Update return before Controll.
      if (characterController) characterController->height = normalHeight;
      if (cameraTransform) cameraTransform->SetLocalPosition(eng::Vec3(0, cameraNormalOffset, 0));
      crouch = false;
      moveSpeed = walkSpeed;
      ShowStandIcon(true);
      break;
    case kCatchStruck:
      if (cameraAnimation) cameraAnimation->Play(Level_2 ? CameraJillKill : cameraHitAnimName);
      if (gameControll) gameControll->ScreenFade(game::kFadeDeathAfterCatch);
      break;
    // These two stages differ only in the fade chosen at the end. Neither touches the body height
    // or camera offset, which stay as they were.
    case kCatchPulledOut:
    case kCatchKilled:
      if (cameraAnimation) cameraAnimation->Play(camHitName);
      LoseHeldItem();
      crouch = false;
      locked = true;
      moveSpeed = walkSpeed;
      ShowStandIcon(true);
      if (gameControll) gameControll->ScreenFade(state == kCatchPulledOut ? game::kFadeDeathAfterHiding : game::kFadeToBlack);
      break;
    case kCatchBloodFades:
      if (gameControll) gameControll->ScreenBlood(0);
      break;
    default:
      break;
  }
}

// Puts the player straight into the crouched pose, since `lockedMovement` keeps Controll from
// easing into it. The lock holds until WaitLegsFix ends it after legsFixTime.
void PlayerController::PlayerLegsBreak() {
  if (gameControll) gameControll->ScreenBlood(1);
  crouch = true;
  lockedMovement = true;
  moveSpeed = crouchSpeed;
  ShowStandIcon(false);
  if (characterController) characterController->height = crouchHeight;
  if (cameraTransform) cameraTransform->SetLocalPosition(eng::Vec3(0, cameraCrouchOffset, 0));
  if (bodySource) bodySource->PlayOneShot(legBreakClip_);
  StartRoutine(WaitLegsFix());
}

// Gives back movement and clears the blood but leaves `crouch` set, so the player stays down at
// crouchSpeed until they stand up themselves. StopAllRoutines cancels it before any of this
// happens.
eng::Routine PlayerController::WaitLegsFix() {
  co_await eng::WaitSeconds(legsFixTime);
  lockedMovement = false;
  if (gameControll) gameControll->ScreenBlood(0);
}

// The same outcome as a hard landing on Level_2, without needing a fall or testing the level.
void PlayerController::KillPlayerLevel2() {
  PlayerLegsBreak();
  game::CallOperation(_kp.get(), "KillPlayer");
}

// 1 goes into hiding and any other value comes out. Both ways set the pose at once, so nothing is
// left to ease when the lock changes.
void PlayerController::Hide(int state) {
  if (state == 1) {
    if (gameControll) gameControll->PlayerHid();
    // A leg fix still waiting would clear `lockedMovement` and let the player walk about while
    // hidden.
    StopAllRoutines();
    Show(imageExitHidePlace, true);
    crouch = true;
    lockedMovement = true;
    if (characterController) characterController->height = crouchHeight;
    if (cameraTransform) cameraTransform->SetLocalPosition(eng::Vec3(0, cameraCrouchOffset, 0));
  } else {
    Show(imageExitHidePlace, false);
    crouch = false;
    lockedMovement = false;
    // Going in leaves moveSpeed as it was; coming out resets it to the walking pace to match the
    // standing pose.
    moveSpeed = walkSpeed;
    if (characterController) characterController->height = normalHeight;
    if (cameraTransform) cameraTransform->SetLocalPosition(eng::Vec3(0, cameraNormalOffset, 0));
    ShowStandIcon(true);
  }
}

void PlayerController::FootStepPlay() {
  if (footClips_.size() < 2) return;  // index 0 is never drawn, so one clip gives nothing to play
  size_t i = static_cast<size_t>(engine().random().Range(1, static_cast<int>(footClips_.size())));
  // Loudness follows the pace: a moveSpeed of 6 gives full volume and 3 gives half, so crouched
  // steps are quieter whenever crouchSpeed is below walkSpeed.
  if (bodySource) bodySource->volume = moveSpeed / 6;
  // A dead player makes no steps: the walk's clip may still be playing through the death.
  const bool dead = gameControll && gameControll->playerDying();
  if (_stop_footsteps || dead || !bodySource) return;
  if (_concrete) bodySource->PlayOneShot(footClips_[i]);
  // The index was drawn from the concrete list, so it is checked against the grass list too. With
  // 4 concrete and 3 grass clips, a draw of 3 makes no sound on grass.
  if (_grass && i < grassClips_.size()) bodySource->PlayOneShot(grassClips_[i]);
}

// 0 and 1 choose the surface, each switching the other off so that one step never plays both. 2
// silences the steps, and choosing a surface afterwards does not clear that flag.
void PlayerController::ChangeFootSteps(int x) {
  switch (x) {
    case 0:
      _concrete = true;
      _grass = false;
      break;
    case 1:
      _concrete = false;
      _grass = true;
      break;
    case 2:
      _stop_footsteps = true;
      if (cameraAnimation) cameraAnimation->Play(cameraIdleAnimName);
      break;
    default:
      break;
  }
}

void PlayerController::ForceCameraOnPlace() {
  if (!cameraTransform) return;
  cameraTransform->SetLocalPosition(eng::Vec3(0, cameraTransform->position().y, 0));
}
