// The first-minute goal: at the chapter's first spawn (the player free for the
// first time) `panel` shows the chapter's goal and the controls it needs for
// `seconds`, once per chapter: `key` is written 1 in the preferences store as
// it shows, and a chapter whose key holds 1 never shows it again. The panel
// sits at the side of the view; the text is the panel's own (localized) label.
#pragma once

#include <string>

#include "platform/objects.h"
#include "platform/registry.h"

class PlayerController;

class ChapterGoal : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<ChapterGoal>& t);

  std::string key;  // e.g. "ShownGoal_Game"
  eng::Ref<eng::GameObject> panel;
  eng::Ref<PlayerController> player;
  float seconds = 8;  // scaled: a pause or the note reader holds it

  void Awake() override;
  void Update() override;
  bool showing() const { return left_ > 0; }

 private:
  bool done_ = false;
  float left_ = 0;
};
