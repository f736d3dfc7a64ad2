// Animation: clip players (named clips of keyframed tracks, the spec's "clip
// animation") and animator state machines. Clips and animators are data,
// written inline in scene files or in files under content/ (docs/animation.md).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/objects.h"
#include "platform/registry.h"

namespace eng {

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
  static void Reflect(TypeBuilder<Animator>& t);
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
  // The look-at pass, set from LookAtHandler::OnAnimatorLookAt.
  void SetLookAtWeight(float weight, float body = 0, float head = 1, float eyes = 0, float clamp = 0.5f);
  void SetLookAtPosition(Vec3 target);
};

}  // namespace eng
