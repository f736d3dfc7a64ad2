/*
 * Opens a lock in one of three ways chosen by its flags: as a grave, as a book, or as an ordinary
 * lock that may hold a door. The grave and ordinary paths record the result in isOpen, and that
 * flag makes a repeated UnlockLock return early. UnlockEvent holds the physical part that both
 * paths share with LoadState, which uses it to bring back the look of a lock whose isOpen was
 * already set.
 */
#include "world/doors/lock.h"

#include "common/script_calls.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "world/doors/door.h"

void Lock::Reflect(eng::TypeBuilder<Lock>& t) {
  t.field("door", &Lock::door)
      .field("needItem", &Lock::needItem)
      .field("removeAfterOpen", &Lock::removeAfterOpen)
      .field("isOpen", &Lock::isOpen).state()
      .field("unlockAnim", &Lock::unlockAnim)
      .field("playItemAnim", &Lock::playItemAnim)
      .field("itemAnimation", &Lock::itemAnimation)
      .field("unlockSound", &Lock::unlockSound)
      .field("JustRemove", &Lock::JustRemove)
      .field("No_Rigidbody", &Lock::No_Rigidbody)
      .field("needItemName", &Lock::needItemName)
      .field("needItemName_pt", &Lock::needItemName_pt)
      .field("needItemName_es", &Lock::needItemName_es)
      .field("is_grave", &Lock::is_grave)
      .field("is_right_grave", &Lock::is_right_grave)
      .field("is_book", &Lock::is_book)
      .field("Control_Ending", &Lock::Control_Ending)
      .field("Grave_ParticleSystem", &Lock::Grave_ParticleSystem)
      .field("FlamingBook_Particles", &Lock::FlamingBook_Particles)
      .field("Entitys", &Lock::Entitys)
      .field("onOpen", &Lock::onOpen);
  t.op("UnlockLock", &Lock::UnlockLock).op("LoadState", &Lock::LoadState);
}
ENG_REGISTER_COMPONENT(Lock);

void Lock::Awake() {
  // The player is looked up on the lock's own object and may be absent; UnlockEvent then skips the
  // clip.
  lockAnimation.Reset(gameObject().GetComponent<eng::ClipPlayer>());
  unlockClip_ = game::LoadClip(*this, unlockSound);
}

void Lock::PlayUnlockSound() { eng::PlayClipAtPoint(scene(), unlockClip_, transform().position()); }

void Lock::UnlockLock() {
  // The grave flag is tested first, so a lock with both flags set behaves as a grave and never
  // reaches the book branch.
  if (is_grave) {
    if (isOpen) return;
    OpenGrave();
    // Set before onOpen runs, so a listener that calls UnlockLock again returns at once.
    isOpen = true;
    PlayUnlockSound();
    UnlockEvent();
    onOpen.Invoke();
    return;
  }
  if (is_book) {
    game::SetComponentField(Control_Ending.get(), "isNormalEnding", eng::Value(true));
    if (FlamingBook_Particles) FlamingBook_Particles->SetActive(true);
    PlayUnlockSound();
    if (Entitys.size() < 2) {
      game::LogContentProblem(*this, "Entitys", "a book needs two entries to switch off");
    }
    // Only the first two entries are switched off. With a single entry the problem is logged above
    // and that one is still handled.
    for (size_t i = 0; i < 2 && i < Entitys.size(); ++i)
      if (Entitys[i]) Entitys[i]->SetActive(false);
    game::CallOperation(Control_Ending.get(), "LoadLevelEndingSchoolBook");
    return;
  }
  // An open lock stays open: touching it again must not count its door down a
  // second time (a door held by two locks would open with one).
  if (isOpen) return;
  if (door) {
    // The count must drop before UpdateState, which would otherwise run with the old number. With
    // two locks it goes 2, 1, 0 over two calls.
    door->locksCount -= 1;
    door->UpdateState();
  }
  isOpen = true;
  PlayUnlockSound();
  UnlockEvent();
  onOpen.Invoke();
}

void Lock::UnlockEvent() {
  // Clearing kinematic hands the body to physics, so the lock can fall; No_Rigidbody leaves the
  // body as it is.
  if (!No_Rigidbody) {
    if (auto* rb = gameObject().GetComponent<eng::RigidBody>()) rb->SetKinematic(false);
  }
  if (lockAnimation) lockAnimation->Play(unlockAnim);
}

// What an open grave changes beyond itself: the ending it decides and its glow.
void Lock::OpenGrave() {
  if (is_right_grave) game::SetComponentField(Control_Ending.get(), "isNormalEnding", eng::Value(true));
  if (Grave_ParticleSystem) Grave_ParticleSystem->SetActive(true);
}

void Lock::LoadState() {
  if (!isOpen) return;
  // A grave dug before the save still decides the ending after continuing.
  if (is_grave) OpenGrave();
  // Repeats only the body release and the clip: the door's count, the sound and onOpen are not
  // touched here.
  UnlockEvent();
}

const std::string& Lock::getName() {
  return game::LocalizedText(engine(), needItemName, needItemName_pt, needItemName_es);
}
