// Shows its object only in one language: a sign's line of letters in the player's language,
// where the letters are meshes rather than a label that changes its text.
#pragma once

#include <string>

#include "platform/objects.h"
#include "platform/registry.h"

class LanguageShown : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<LanguageShown>& t);

  std::string language = "en";  // "en", "pt" or "es"; any other system language reads English

  void Awake() override;
};
