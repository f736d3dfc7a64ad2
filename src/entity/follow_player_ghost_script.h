// The library ghost: flies straight at the player through everything, kills
// on touch, goes back to its spawn point in a "BackToTransform" volume, and is
// destroyed for good by salt.
#pragma once

#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/registry.h"

class EntityControllerScript;
class GameScreen;
class PlayerController;
class SpawnLibraryGhostScript;

class FollowPlayerGhostScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<FollowPlayerGhostScript>& t);

  eng::Ref<eng::Transform> Player;
  eng::Ref<eng::Transform> Spawn;
  float speed = 0;
  float step = 0;
  eng::Ref<SpawnLibraryGhostScript> spawnghost;
  bool bateu_sal = false;
  eng::Ref<eng::AudioSource> _audio;
  eng::AudioClip CLIP;
  eng::AudioClip kill_player_audioclip;
  eng::Ref<PlayerController> Player_controller;
  eng::Ref<GameScreen> GC;
  eng::Ref<EntityControllerScript> Entity_Controller;
  eng::Ref<eng::GameObject> Death_Particles;

  void Update() override { FollorPlayer(); }
  void OnTriggerEnter(eng::GameObject& other) override;

  void FollorPlayer();
  void KillPlayer();
  void BackToTransform();
};
