// The chapter's objective: an ordered list of lines, each the next thing to do
// (what to look for, never the answer). The chapter's own events move it on
// with Reach(n) (a key found, a door opened, a note read). It goes back only
// when a held item it still needs is lost (ItemLost, at a death): to the line
// that has the player take that item again.
// The current line shows on `panel` for `seconds` after every spawn (the game
// controller calls Show from Respawn) and whenever it changes; other panels
// (the pause menu, the help) show it on demand through `labels`, which always
// hold the current line. A saved game keeps the line (Restore). The trace gets
// every line shown ("objective": step, text).
//
// A line may be true only until something else is done (an offer of a wing the
// player has since finished): `unlessReached` names that other line; once it has
// been reached (even while the objective stood past it), the line is passed over
// for the next one. While one of `covers` hides the screen (the fade, the lives
// screen, the lift's black), the panel waits and its time stands still: a line
// that comes during a fade is shown once the fade has cleared.
#pragma once

#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

// One line of the objective in the three languages.
struct ObjectiveStep {
  static void Reflect(eng::TypeBuilder<ObjectiveStep>& t);
  std::string text;
  std::string text_pt;
  std::string text_es;
  // The item (its Item id) this line has the player take; 0 for none. Lost
  // from the hand later, the objective comes back to this line.
  int item = 0;
  int unlessReached = -1;  // passed over once this line has been reached; -1 never
};

class Objective : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<Objective>& t);

  std::vector<ObjectiveStep> steps;
  eng::Ref<eng::Label> label;        // the line
  eng::Ref<eng::GameObject> panel;   // its backing, shown for `seconds`
  // Labels that always hold the current line: the pause menu's and the help's,
  // so the objective is there on demand.
  std::vector<eng::Ref<eng::Label>> labels;
  // Screens that hide the panel while they show (active and, for a graphic,
  // more than half opaque).
  std::vector<eng::Ref<eng::GameObject>> covers;
  float seconds = 7;                 // scaled: a pause or the note reader holds it
  int step = 0;                      // the current line (run-time state)

  void Awake() override;
  void Update() override;

  // Moves the objective on to line n (a line already passed, or past the end, is ignored).
  void Reach(int n);
  // Shows the current line on the panel for `seconds`.
  void Show();
  // Puts the objective on line n as a saved game had it, without showing it
  // (a line outside the list is ignored).
  void Restore(int n);
  // A held item was lost (a death sent it back where it was found): the
  // objective goes back to the last line before the current one that has the
  // player take it (none: it stays). Not shown here: the respawn shows it.
  void ItemLost(int itemID);
  // The current line in the system language ("" without lines).
  const std::string& text();
  bool showing() const { return left_ > 0; }
  // One of `covers` hides the screen now.
  bool covered() const;
  // Line n has been reached (told by Reach), whether or not the objective moved to it.
  bool reached(int n) const;

 private:
  void Refresh();
  // Moves past lines whose `unlessReached` is done; true when it moved.
  bool PassDone();
  void Reveal();
  float left_ = 0;
  bool traced_ = true;          // the line on the panel has been traced as shown
  std::vector<char> reached_;   // per line: reached once
};
