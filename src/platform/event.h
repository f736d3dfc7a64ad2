// Scene-wired events: a list of calls of component operations, set in scene
// files as [{"target": "@id:Type", "call": "Operation", "arg": value}, ...].
#pragma once

#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/value.h"

namespace eng {

class Component;
struct OpInfo;

struct EventCall {
  Ref<Component> target;
  const OpInfo* op = nullptr;
  Value arg;
};

struct Event {
  std::vector<EventCall> calls;
  // Calls each operation in order; calls whose target is gone are skipped.
  void Invoke() const;
  bool empty() const { return calls.empty(); }
};

}  // namespace eng
