// A lock on a door or standing alone, a grave or a book: opens with the right
// hand item (or, for JustRemove locks, by touching it), counts its door down,
// can drop off under gravity and play a clip; graves and the book drive the
// chapter ending.
#pragma once

#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/event.h"
#include "platform/objects.h"
#include "platform/registry.h"

class Door;

class Lock : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<Lock>& t);

  eng::Ref<Door> door;
  int needItem = 0;
  bool removeAfterOpen = false;
  bool isOpen = false;
  eng::Event onOpen;  // called once, when the lock (or grave) opens

 private:
  eng::Ref<eng::ClipPlayer> lockAnimation;

 public:
  std::string unlockAnim;
  bool playItemAnim = false;
  std::string itemAnimation;
  std::string unlockSound;  // content file name
  bool JustRemove = false;
  bool No_Rigidbody = false;
  std::string needItemName;
  std::string needItemName_pt;
  std::string needItemName_es;
  bool is_grave = false;
  bool is_right_grave = false;
  bool is_book = false;
  eng::Ref<eng::Component> Control_Ending;  // the chapter-ending controller (TurnJillScript)
  eng::Ref<eng::GameObject> Grave_ParticleSystem;
  eng::Ref<eng::GameObject> FlamingBook_Particles;
  std::vector<eng::Ref<eng::GameObject>> Entitys;

  void Awake() override;
  void UnlockLock();
  void LoadState();
  const std::string& getName();

 private:
  void UnlockEvent();
  void OpenGrave();
  void PlayUnlockSound();
  eng::AudioClip unlockClip_;
};
