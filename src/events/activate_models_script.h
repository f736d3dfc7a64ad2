// Reveals the ending's character models when the player comes near, once.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"

class ActivateModelsScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<ActivateModelsScript>& t);

  eng::Ref<eng::GameObject> Jill_Crawl;
  eng::Ref<eng::GameObject> Jill_End;

  void OnTriggerEnter(eng::GameObject& other) override;
};
