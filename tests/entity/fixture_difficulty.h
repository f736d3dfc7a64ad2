// A stand-in for the scene's difficulty component in entity fixtures: the
// controller reads only its "difficulty" field.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"

namespace entity_test {

class FixtureDifficulty : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<FixtureDifficulty>& t) { t.field("difficulty", &FixtureDifficulty::difficulty); }
  int difficulty = 0;
};

}  // namespace entity_test
