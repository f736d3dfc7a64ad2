// A scene trigger: fires its event the first time the player enters, never
// again. A restored game that finds it already fired fires OnSaveEvent instead,
// through which the scene re-establishes what the first event did.
#pragma once

#include "platform/event.h"
#include "platform/objects.h"
#include "platform/registry.h"

class TriggerEvents : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<TriggerEvents>& t);

  eng::Event interactEvent;
  bool activated = false;
  eng::Event OnSaveEvent;

  void OnTriggerEnter(eng::GameObject& other) override;
  void LoadState();
};
