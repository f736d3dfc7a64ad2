/*
 * Runs a door that opens to either of two sides, refuses while locked, and closes with the
 * animation that matches how it was opened. InteractDoor moves `state` between 0 (closed), 1
 * (opened with the A animation) and 2 (opened with B), and LoadState uses the same number to
 * replay the pose. Apart from that, the physics body is released once no counted locks remain.
 */
#include "world/doors/door.h"

#include "common/script_calls.h"
#include "platform/physics.h"
#include "platform/scene.h"

void Door::Reflect(eng::TypeBuilder<Door>& t) {
  t.field("animationDoor", &Door::animationDoor)
      .field("openNameA", &Door::openNameA)
      .field("openNameB", &Door::openNameB)
      .field("closeNameA", &Door::closeNameA)
      .field("closeNameB", &Door::closeNameB)
      .field("tryOpenName", &Door::tryOpenName)
      .field("locked", &Door::locked).state()
      .field("openSound", &Door::openSound)
      .field("closeSound", &Door::closeSound)
      .field("tryOpenSound", &Door::tryOpenSound)
      .field("unlockSound", &Door::unlockSound)
      .field("keyID", &Door::keyID)
      .field("state", &Door::state).state()
      .field("locksCount", &Door::locksCount).state()
      .field("dontPlayTryOpen", &Door::dontPlayTryOpen)
      .field("onOpen", &Door::onOpen);
  t.op("InteractDoor", &Door::InteractDoor)
      .op("UnlockDoor", &Door::UnlockDoor)
      .op("UpdateState", &Door::UpdateState)
      .op("LoadState", &Door::LoadState);
}
ENG_REGISTER_COMPONENT(Door);

void Door::Awake() {
  // Overwrites any earlier value, so a restored state has to be set after Awake and before
  // LoadState.
  state = 0;
  openClip_ = game::LoadClip(*this, openSound);
  closeClip_ = game::LoadClip(*this, closeSound);
  tryOpenClip_ = game::LoadClip(*this, tryOpenSound);
  unlockClip_ = game::LoadClip(*this, unlockSound);
}

void Door::InteractDoor(int sideID) {
  // A door cannot be reversed mid-swing.
  if (animationDoor && animationDoor->IsPlaying()) return;
  eng::Vec3 at = transform().position();
  // Either kind of lock holds the door. UnlockDoor clears only `locked`, so a door with locksCount
  // = 2 stays shut after it.
  if (locked || locksCount > 0) {
    eng::PlayClipAtPoint(scene(), tryOpenClip_, at);
    // The flag silences only the animation; the sound has already played.
    if (!dontPlayTryOpen && animationDoor) animationDoor->Play(tryOpenName);
    return;
  }
  if (state == 0) {
    PlayClipAt(openClip_, at);
    // Any sideID other than 0 opens with B. The state keeps the choice, so closing can pick the
    // matching clip.
    if (sideID != 0) {
      if (animationDoor) animationDoor->Play(openNameB);
      state = 2;
    } else {
      if (animationDoor) animationDoor->Play(openNameA);
      state = 1;
    }
    onOpen.Invoke();
  } else {
    eng::PlayClipAtPoint(scene(), closeClip_, at);
    if (animationDoor) animationDoor->Play(state == 1 ? closeNameA : closeNameB);
    state = 0;
  }
}

// Plays the clip from a temporary object, fading linearly with distance up to 8 units. The object
// is destroyed after the clip's length, so the returned pointer must not be kept beyond that.
eng::AudioSource* Door::PlayClipAt(const eng::AudioClip& clip, eng::Vec3 position) {
  eng::GameObject* temp = scene().CreateObject("TempAudio");
  temp->transform().SetPosition(position);
  auto* source = temp->AddComponent<eng::AudioSource>();
  source->clip = clip;
  source->maxDistance = 8;
  source->rolloff = eng::RollOff::Linear;
  source->spatialBlend = 1;
  source->Play();
  scene().Destroy(temp, clip.length());
  return source;
}

void Door::UnlockDoor() {
  locked = false;
  eng::PlayClipAtPoint(scene(), unlockClip_, transform().position());
}

void Door::ReleaseBody() {
  // A body that is no longer kinematic is moved by the physics; a door without one is left alone.
  if (auto* rb = gameObject().GetComponent<eng::RigidBody>()) rb->SetKinematic(false);
}

void Door::UpdateState() {
  if (locksCount <= 0) ReleaseBody();
}

// Replays the opening animation without sound or onOpen, so restoring does not trigger the door's
// effects again. State 0 plays nothing.
void Door::LoadState() {
  if (animationDoor) {
    if (state == 1) animationDoor->Play(openNameA);
    else if (state == 2) animationDoor->Play(openNameB);
  }
  if (locksCount <= 0) ReleaseBody();
}
