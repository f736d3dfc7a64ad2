// The boot scene: hands over to the main menu after a short pause.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"

class PreLoadSceneScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<PreLoadSceneScript>&) {}
  void Start() override;

 private:
  eng::Routine LoadMenu();
};
