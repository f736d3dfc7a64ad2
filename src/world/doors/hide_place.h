// Furniture the player can get into (a bed or a chest): moves the player to
// its inside pose, narrows the view, and holds what the stalker needs to pull
// the player out.
#pragma once

#include <string>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/math.h"
#include "platform/objects.h"
#include "platform/registry.h"

class PlayerBody;

enum class HidePlaceType { bed = 0, chest = 1 };
ENG_ENUM(HidePlaceType, "bed", "chest");

class HidePlace : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<HidePlace>& t);

  HidePlaceType hidePlaceType = HidePlaceType::bed;
  eng::Ref<eng::Transform> enterPlace;
  eng::Ref<eng::Transform> outPlace;
  eng::Ref<eng::Transform> enemyPosition;
  int enemyAnimationState = 0;
  std::string cameraAnimationName;
  eng::Vec2 clampCameraX;  // yaw window, relative to enterPlace's yaw
  eng::Vec2 clampCameraY;  // pitch window, upward positive
  std::string hideSound;    // content file names, optional
  std::string unhideSound;
  eng::Ref<eng::ClipPlayer> hidePlaceAnimation;
  std::string hidePlaceHideAnimationName;
  std::string hidePlaceUnhideAnimationName;

 private:
  eng::Ref<PlayerBody> player;

 public:
  void Awake() override;
  void Interact();
  void ExitHidePlace();

 private:
  PlayerBody* FindPlayer();
  eng::AudioClip hideClip_, unhideClip_;
};
