// The game-over text by what killed the player: the game controller writes the
// cause of the last death under "DeathCause" as the game ends; the scene the game
// over leads to (an ending, a card, the lives screen of the chapter a lost run
// goes on in) shows the row of `causes` for it on `label`, in the system
// language, and empties the key so no later scene reads it again. Without a
// cause (an ending reached by a choice, not a death: the wrong grave) or one
// with no row, the label keeps its own text.
#pragma once

#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

// One cause ("stalker", "chainsaw", "entity", "ghost", "trap", "fall", "death") and its text.
struct DeathCauseRow {
  static void Reflect(eng::TypeBuilder<DeathCauseRow>& t);
  std::string cause;
  std::string text;
  std::string text_pt;
  std::string text_es;
};

class DeathCauseText : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<DeathCauseText>& t);

  eng::Ref<eng::Label> label;
  std::vector<DeathCauseRow> causes;

  void Awake() override;
  // The cause read when the scene opened ("" for none).
  const std::string& cause() const { return cause_; }

 private:
  std::string cause_;
};
