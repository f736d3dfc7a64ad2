// The statue's lock counter: every released lock counts down; the last one
// plays the statue's "LionCheck" state. Each lock relays through its own
// LionCheckScript to the one on `Lion`, which does the counting and, when the
// statue opens, fires its SolvedEvent.
#pragma once

#include "platform/animation.h"
#include "platform/event.h"
#include "platform/objects.h"
#include "platform/registry.h"

class LionCheckScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<LionCheckScript>& t);

  int locks = 2;  // locks still closed
  eng::Ref<eng::Animator> _anim;
  eng::Ref<eng::GameObject> Lion;
  eng::Event SolvedEvent;  // on the counter: the last lock released, the statue opens

  void SubAndCheck();
  void GetFunction();
};
