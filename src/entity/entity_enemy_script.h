// The haunting entity's visible body: summoned by the activity controller,
// it hunts the player for a random time, walking to where it last saw the
// player, kills within its kill distance when it sees the player or on
// contact, and hands control back to the controller.
#pragma once

#include "entity/entity_hunt_owner.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/math.h"
#include "platform/navigation.h"
#include "platform/objects.h"
#include "platform/registry.h"

class GameScreen;
class PlayerController;

class EntityEnemyScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<EntityEnemyScript>& t);

  // The presence that summons it (EntityControllerScript), the hunt's owner.
  eng::Ref<EntityHuntOwner> Entity_Controller;
  eng::Ref<eng::NavAgent> Agent;
  eng::Ref<GameScreen> GC;
  eng::Ref<eng::GameObject> Player;
  eng::Ref<PlayerController> Player_controller;
  eng::Ref<eng::AudioSource> _audio;
  bool Rage_Mode = false;
  float Hunt_Timer = 10;
  float Kill_Distance = 0;
  bool in_Range_kill = false;
  bool Killed_Player = false;
  float distance = 0;
  bool saw_player = false;
  int difficulty = 0;
  eng::Vec3 Destination;
  int _ghostmode = 0;

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const eng::Collision& contact) override;

  void ChangeRageMode(eng::Vec3 _player);
  void LeavePlayer();
  void KillPlayer();
  void GoToDestination();
  // Sight: a ray toward the player that hits the player, or hits anything
  // while the player is within 20 degrees of the body's forward direction.
  // A player hidden in a hiding place (under a bed) is never seen.
  bool PlayerRaycast();
  // Whether the player is in a hiding place: neither seen nor killed there.
  bool PlayerHidden() const;

  eng::Routine Hunting();
  eng::Routine MyRespawn();
  void OnEnable() override;

 private:
  void SendAgent();
  // The figure's animator: on the body itself or on the figure under it (found once).
  eng::Animator* FigureAnimator();
  eng::Ref<eng::Animator> animator_;
  bool animatorLooked_ = false;
  bool agentSent_ = false;
  float huntCaptionIn_ = 0;  // seconds to the hunt's next caption
  eng::Vec3 sentDestination_;
};
