// Animation: clip players (named clips of keyframed tracks, the game's "clip
// animation") and animator state machines. Clips and animators are data,
// written inline in scene files or in files under content/ (docs/animation.md).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/objects.h"
#include "platform/registry.h"

namespace eng {

struct AnimationClipData;
struct AnimatorControllerData;

// Designer value of ClipPlayer "clips": clip blocks or clip file names.
struct ClipList {
  std::vector<std::shared_ptr<const AnimationClipData>> clips;
};

// Designer value of Animator "controller": an animator block or file name.
struct AnimatorController {
  std::shared_ptr<const AnimatorControllerData> data;
  uint32_t version = 0;  // bumped on every change, so the animator rebinds
};

// Plays named clips on its object and its children. Designer field "clips": a
// list whose entries are clip objects or content file names of clips.
//
// A clip: {"name": "Fade", "length": 1.0, "loop": false,
//          "tracks": [{"path": "", "property": "alpha", "interp": "linear",
//                      "keys": [[0, 0], [1, 1]]}],
//          "events": [{"time": 0.5, "call": "Operation", "arg": 1}]}
// Properties: position, rotation, scale (3 values a key), active (0/1),
// color (4), alpha, fill (image fill amount), intensity and range (light).
// "path" names a child ("" is the object itself, "Arm/Hand" a grandchild).
class ClipPlayer : public Component {
 public:
  ClipPlayer();
  ~ClipPlayer() override;
  static void Reflect(TypeBuilder<ClipPlayer>& t);
  // Restarts that clip and stops the others; a name it does not hold plays
  // nothing. Returns whether a clip started.
  bool Play(std::string_view name);
  void Stop();
  bool IsPlaying() const;
  bool IsPlaying(std::string_view name) const;
  bool HasClip(std::string_view name) const;
  // Length in seconds at speed 1 (0 for an unknown clip).
  float ClipLength(std::string_view name) const;
  float Speed(std::string_view name) const;
  void SetSpeed(std::string_view name, float speed);
  // Plays "playAutomatically" clip when it wakes ("" for none).
  std::string playAutomatically;
  ClipList clips;

  // Names of the clips it holds, in order.
  void ClipNames(std::vector<std::string>& out) const;
  // The animation system's frame step: advances the playing clip by `dt`
  // seconds of scaled time, writes its tracks and fires its events.
  void Evaluate(float dt);
  void Awake() override;
  void OnDestroy() override;

 private:
  struct State;
  bool PlayOp(std::string name) { return Play(name); }
  int Find(std::string_view name) const;
  void Sync() const;
  std::unique_ptr<State> state_;
};

// Components on an animator's object that implement this take part in its
// look-at pass each frame (the stalker turns head and body to the player).
class LookAtHandler {
 public:
  virtual ~LookAtHandler() = default;
  virtual void OnAnimatorLookAt(class Animator& animator) = 0;
};

// A state machine of clips driven by bool, int, float and trigger parameters.
// Designer field "controller": an animator object or a content file name.
// The component's enabled flag: a switched-off animator holds its pose.
class Animator : public Component {
 public:
  Animator();
  ~Animator() override;
  static void Reflect(TypeBuilder<Animator>& t);
  AnimatorController controller;
  void SetBool(std::string_view name, bool v);
  void SetInteger(std::string_view name, int v);
  void SetFloat(std::string_view name, float v);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetBool(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  // Plays a state by name at once (an unknown state is logged once and ignored).
  void Play(std::string_view state);
  const std::string& currentStateName() const;
  bool IsInState(std::string_view state) const { return currentStateName() == state; }
  // 0 to 1 over the state's first pass; grows past 1 on a looping state.
  float normalizedTime() const;
  // The look-at pass, set from LookAtHandler::OnAnimatorLookAt each frame. The
  // controller's "lookAt" head bone turns by weight * head, its body bone about
  // the vertical by weight * body; clamp 0 turns freely, 1 at most 90 degrees.
  void SetLookAtWeight(float weight, float body = 0, float head = 1, float eyes = 0, float clamp = 0.5f);
  void SetLookAtPosition(Vec3 target);
  // This frame's look-at pass as the handlers left it (weight 0: none).
  float lookAtWeight() const;
  float lookAtBodyWeight() const;
  float lookAtHeadWeight() const;
  Vec3 lookAtPosition() const;
  bool hasController() const { return controller.data != nullptr; }
  bool HasState(std::string_view state) const;
  bool HasParameter(std::string_view name) const;

  // The animation system's frame step: advances the state machine by `dt`
  // seconds of scaled time, poses the object and runs the look-at pass.
  void Evaluate(float dt);
  // At the scene's load, for an animator not yet awake: keeps room for what
  // binding its controller needs.
  void Prepare();
  void Awake() override;
  void OnDestroy() override;

 private:
  struct State;
  void Bind();
  void EnsureBound() const;
  int Param(std::string_view name, int type) const;
  void Enter(int state, float fade);
  bool TryTransitions();
  void Pose();
  void FireEvents(double lo, double hi);
  void LookAtPass();
  float StateLength(int s) const;
  float Rate(int s) const;
  void Report(std::string_view what) const;
  void SetBoolOp(std::string name, bool v) { SetBool(name, v); }
  void SetIntegerOp(std::string name, int v) { SetInteger(name, v); }
  void SetFloatOp(std::string name, float v) { SetFloat(name, v); }
  void SetTriggerOp(std::string name) { SetTrigger(name); }
  void ResetTriggerOp(std::string name) { ResetTrigger(name); }
  void PlayOp(std::string state) { Play(state); }
  std::unique_ptr<State> state_;
};

}  // namespace eng
