#include "flow/objective.h"

#include <algorithm>

#include "common/script_calls.h"
#include "platform/engine.h"

void ObjectiveStep::Reflect(eng::TypeBuilder<ObjectiveStep>& t) {
  t.field("text", &ObjectiveStep::text)
      .field("text_pt", &ObjectiveStep::text_pt)
      .field("text_es", &ObjectiveStep::text_es)
      .field("item", &ObjectiveStep::item);
}

void Objective::Reflect(eng::TypeBuilder<Objective>& t) {
  t.field("steps", &Objective::steps)
      .field("label", &Objective::label)
      .field("panel", &Objective::panel)
      .field("labels", &Objective::labels)
      .field("seconds", &Objective::seconds).unit("s")
      .field("step", &Objective::step).state();
  t.op("Reach", &Objective::Reach).op("Show", &Objective::Show);
}
ENG_REGISTER_COMPONENT(Objective);

void Objective::Awake() {
  if (panel) panel->SetActive(false);
  if (steps.empty()) game::LogContentProblem(*this, "steps", "an objective needs at least one line");
  Refresh();
}

void Objective::Refresh() {
  const std::string& line = text();
  for (const auto& l : labels)
    if (l) l->SetText(line);
}

void Objective::Restore(int n) {
  if (n < 0 || n >= static_cast<int>(steps.size())) return;
  step = n;
  Refresh();
}

void Objective::ItemLost(int itemID) {
  if (itemID <= 0) return;
  for (int s = std::min(step, static_cast<int>(steps.size())) - 1; s >= 0; --s) {
    if (steps[static_cast<size_t>(s)].item != itemID) continue;
    step = s;
    Refresh();
    engine().trace().Begin("objective_back").Int("step", step).Int("item", itemID).End();
    return;
  }
}

void Objective::Update() {
  if (left_ <= 0) return;
  left_ -= engine().time().deltaTime();
  if (left_ <= 0 && panel) panel->SetActive(false);
}

const std::string& Objective::text() {
  static const std::string kNone;
  if (step < 0 || step >= static_cast<int>(steps.size())) return kNone;
  const ObjectiveStep& s = steps[static_cast<size_t>(step)];
  return game::LocalizedText(engine(), s.text, s.text_pt, s.text_es);
}

void Objective::Reach(int n) {
  if (n <= step || n >= static_cast<int>(steps.size())) return;
  step = n;
  Refresh();
  Show();
}

void Objective::Show() {
  const std::string& line = text();
  if (line.empty()) return;
  if (label) label->SetText(line);
  if (panel) panel->SetActive(true);
  left_ = seconds;
  engine().trace().Begin("objective").Int("step", step).Str("text", line).End();
}
