// One line under a panel of options that says what the option in hand does:
// the one under a finger, else the one the focus moved to (the menu keys) or
// the mouse moved over, whichever came last (its button, slider or a label on
// it); the last one stays explained
// until another control is in hand. Options are named by object id,
// so a panel can declare an option another part of the game adds later: an id
// the scene lacks is left out, without a configuration error.
#pragma once

#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

struct OptionHelpRow {
  static void Reflect(eng::TypeBuilder<OptionHelpRow>& t);
  std::string option;  // the id of the option's object (a button or a slider)
  std::string text;
  std::string text_pt;
  std::string text_es;
};

class OptionHelp : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<OptionHelp>& t);

  // Designer values.
  eng::Ref<eng::Label> label;
  std::string idleText, idleText_pt, idleText_es;  // before any option is in hand
  // The label says something of its own (the difficulty's description): an
  // option's line stands in for it while the option is in hand, and the
  // label's text comes back once something else is (the idle text is unused).
  bool standIn = false;
  std::vector<OptionHelpRow> options;

  void Start() override;
  void OnEnable() override;
  void Update() override;
  // Shows the line of an option by its id (also for a scene event); an unknown id changes nothing.
  void Explain(std::string option);
  // The row shown, or -1 for the idle text.
  int shown() const { return shown_; }

 private:
  int RowAt(const eng::GameObject* o) const;
  void Show(int row);
  std::vector<eng::Ref<eng::GameObject>> objects_;  // by row; empty where the scene lacks the option
  std::string own_;  // the label's own text while an option's line stands in for it
  eng::Ref<eng::GameObject> lastFocus_;  // last frame's
  eng::Vec2 lastMouse_{-1, -1};
  int shown_ = -2;
  bool resolved_ = false;
};
