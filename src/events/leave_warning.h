// The way out that asks first: used while the chapter's ending is still the
// bad one, it warns (its text on the message line) and lets the player go
// only when used again within `seconds`; once the ending is the normal one
// it lets the player go at the first use. Letting go switches `Gate` off and
// `Way_Out` (the ending's volume) on.
#pragma once

#include <string>

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class TurnJillScript;

class LeaveWarning : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<LeaveWarning>& t);

  eng::Ref<TurnJillScript> Ending;     // whose isNormalEnding tells whether the way out is the good one
  eng::Ref<eng::GameObject> Gate;      // what holds the player in until it is let go
  eng::Ref<eng::GameObject> Way_Out;   // the ending's volume, switched on when let go
  eng::Ref<eng::Label> message;        // the line the warning shows on
  std::string text;                    // the warning, in the three languages
  std::string text_pt;
  std::string text_es;
  float seconds = 8;                   // how long the warning stands and a second use leaves
  bool warned = false;                 // run-time state: the warning stands
  bool left = false;                   // run-time state: the player was let go

  void Update() override;
  // The player used the way out.
  void Use();

 private:
  void LetGo();
  float warnLeft_ = 0;
};
