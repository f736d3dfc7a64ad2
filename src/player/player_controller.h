// The player's first-person body: look within the pitch and yaw windows,
// movement through the character mover, camera bob clips, crouching under the
// free-height test, hard falls and leg breaks, the hidden posture, footsteps,
// and the catch steps every threat runs.
#pragma once

#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/math.h"
#include "platform/objects.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "world/player_body.h"

class GameScreen;
class Inventory;
class FixedTouchField;

// The steps of a catch (CatchPlayer's `state`), which every threat runs.
enum CatchStep : int {
  kCatchSeized = 1,      // held still and stood up; the item in hand drops; no clip
  kCatchStruck = 2,      // the camera's hit clip; death 3 s later
  kCatchPulledOut = 3,   // out of a hiding place: camHitName plays; death 4 s later
  kCatchBloodFades = 4,  // the blow landed: the blood overlay fades
  kCatchKilled = 5,      // any other killer: camHitName plays, the screen fades to black
};

class PlayerController : public PlayerBody {
 public:
  static void Reflect(eng::TypeBuilder<PlayerController>& t);
  PlayerController() : lerpSpeed(10) {}

  eng::Ref<GameScreen> gameControll;
  eng::Ref<Inventory> inventory;
  float walkSpeed = 0;
  float crouchSpeed = 0;
  bool lockedMovement = false;
  bool canBeCatchen = false;

 private:
  eng::Ref<eng::CharacterMover> characterController;
  float moveSpeed = 0;

 public:
  bool playerMoving = false;
  float mouseSensetivity = 0;
  // Look: a drag turns by its length, not by how long it took. `mouseSensetivity`
  // is degrees per second of a pixel a frame at 60 frames a second, so a pixel
  // turns mouseSensetivity / 60 degrees on a screen this wide; a wider screen
  // needs a longer drag for the same turn (the same share of its width).
  static constexpr float kLookFrameRate = 60.0f;
  static constexpr float kLookReferenceWidth = 1280.0f;
  eng::Ref<eng::Transform> cameraTransform;

 private:
  float clampX = 0;
  float clampY = 0;

 public:
  eng::Ref<eng::ClipPlayer> cameraAnimation;
  std::string cameraHitAnimName;
  std::string cameraIdleAnimName;
  std::string cameraMoveAnimName;
  std::string CameraHitAnimFastSpider;
  std::string CameraJillKill;
  std::string CameraSpirit;
  std::string ChainsawCutHead;

 private:
  float lerpSpeed;

 public:
  float normalHeight = 0;
  float crouchHeight = 0;
  float cameraNormalOffset = 0;
  float cameraCrouchOffset = 0;
  int obstacleLayers = 0;
  float legsFixTime = 0;
  bool crouch = false;
  eng::Ref<eng::GameObject> imageStand;
  eng::Ref<eng::GameObject> imageCrouch;
  eng::Ref<eng::GameObject> imageExitHidePlace;

 private:
  eng::Ref<eng::AudioSource> bodySource;  // footsteps and the leg break

 public:
  std::vector<std::string> footSteps;        // content file names; index 0 is never drawn
  std::vector<std::string> footSteps_grass;  // at least as many as footSteps
  std::string legBreakSound;

 private:
  bool legBreak = false;

 public:
  eng::Ref<eng::Component> _joystick;  // the movement joystick (movement itself comes from the axes)
  eng::Ref<FixedTouchField> touchfield;
  eng::Vec2 LookAxis;
  bool Level_2 = false;
  eng::Ref<eng::Component> _kp;  // the trap killer (ItemRespawnKillPlayerScript), called through "KillPlayer"
  bool _stop_footsteps = false;
  bool _concrete = false;
  bool _grass = false;
  int _ghostmode = 0;

  void Awake() override;
  void Update() override;

  void Hide(int state) override;
  void CatchPlayer(int state, std::string camHitName);
  void KillPlayerLevel2();
  void FootStepPlay();
  void ChangeFootSteps(int x) override;
  void ForceCameraOnPlace();

  // Read access for tests and probes.
  float accumulatedPitch() const { return clampX; }
  float accumulatedYaw() const { return clampY; }
  float currentMoveSpeed() const { return moveSpeed; }
  bool hardFallPending() const { return legBreak; }
  eng::CharacterMover* mover() const { return characterController.get(); }

 private:
  void CameraRotation(bool panelOpen);
  void Movement();
  void Controll(bool panelOpen);
  void SetCrouch();
  float CheckDistance();
  void HidePlaceExit();
  void ClampXAxis(float value);
  void ClampYAxis(float value);
  void PlayerLegsBreak();
  eng::Routine WaitLegsFix();
  void ShowStandIcon(bool standing);
  void SetMoverHeight(float h);
  void PlayCameraClip(const std::string& name);
  void DropHeldItem();
  // A catch or a kill: the held item is lost (GameScreen::LoseHeldItem).
  void LoseHeldItem();

  std::vector<eng::AudioClip> footClips_;
  std::vector<eng::AudioClip> grassClips_;
  eng::AudioClip legBreakClip_;
  // The stored "InvertLook", read again whenever the store changes (the pause menu's toggle).
  bool invertLook_ = false;
  uint64_t invertRevision_ = ~0ull;
};
