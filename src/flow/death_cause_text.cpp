/*
 * Awake moves the stored cause from the preferences into the component, then writes the text of
 * the first row that matches it on the label.
 */
#include "flow/death_cause_text.h"

#include "common/prefs_keys.h"
#include "common/script_calls.h"
#include "platform/engine.h"

void DeathCauseRow::Reflect(eng::TypeBuilder<DeathCauseRow>& t) {
  t.field("cause", &DeathCauseRow::cause)
      .field("text", &DeathCauseRow::text)
      .field("text_pt", &DeathCauseRow::text_pt)
      .field("text_es", &DeathCauseRow::text_es);
}

void DeathCauseText::Reflect(eng::TypeBuilder<DeathCauseText>& t) {
  t.field("label", &DeathCauseText::label).field("causes", &DeathCauseText::causes);
}
ENG_REGISTER_COMPONENT(DeathCauseText);

void DeathCauseText::Awake() {
  eng::Prefs& prefs = engine().prefs();
  cause_ = game::keys::Get(prefs, game::keys::kDeathCause);
  // Emptied before the checks below, so the cause is used up even when no label is set or no row
  // matches.
  if (!cause_.empty()) game::keys::Set(prefs, game::keys::kDeathCause, std::string());
  if (cause_.empty() || !label) return;
  for (const DeathCauseRow& row : causes) {
    if (row.cause != cause_) continue;
    const std::string& text = game::LocalizedText(engine(), row.text, row.text_pt, row.text_es);
    // An empty result falls back to the row's `text`.
    label->SetText(text.empty() ? row.text : text);
    return;
  }
}
