// An object that destroys itself a fixed time after its first frame.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/routines.h"

class DestroyDelay : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<DestroyDelay>& t);

  float destroyDelay = 0;

  void Start() override;

 private:
  eng::Routine DestroyAfterDelay();
};
