#include "flow/chapter_goal.h"

#include "platform/engine.h"
#include "player/player_controller.h"

void ChapterGoal::Reflect(eng::TypeBuilder<ChapterGoal>& t) {
  t.field("key", &ChapterGoal::key)
      .field("panel", &ChapterGoal::panel)
      .field("player", &ChapterGoal::player)
      .field("seconds", &ChapterGoal::seconds);
}
ENG_REGISTER_COMPONENT(ChapterGoal);

void ChapterGoal::Awake() {
  if (panel) panel->SetActive(false);
  done_ = key.empty() || engine().prefs().GetInt(key) == 1;
}

void ChapterGoal::Update() {
  if (left_ > 0) {
    left_ -= engine().time().deltaTime();
    if (left_ <= 0 && panel) panel->SetActive(false);
    return;
  }
  if (done_ || !player || player->locked) return;
  // The first spawn: shown once, and stored at once so a quit does not show it again.
  done_ = true;
  engine().prefs().SetInt(key, 1);
  left_ = seconds;
  if (panel) panel->SetActive(true);
}
