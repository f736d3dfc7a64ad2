// A padlock placeholder that level content references; it has no behaviour
// of its own yet (padlocks open through Lock).
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"

class PadLockScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<PadLockScript>& t);

  void Start() override {}
  void ShowPadLock() {}
};
