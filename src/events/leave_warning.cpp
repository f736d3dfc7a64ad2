/*
 * Runs an exit that may need two uses. Use either lets the player go at once or raises the
 * warning, and Update counts that warning down until it lapses. The flag `warned` ties the two
 * together, while `left` is final: once LetGo has set it, later uses do nothing.
 */
#include "events/leave_warning.h"

#include "common/script_calls.h"
#include "events/turn_jill_script.h"
#include "platform/engine.h"
#include "platform/trace.h"

void LeaveWarning::Reflect(eng::TypeBuilder<LeaveWarning>& t) {
  using L = LeaveWarning;
  t.field("Ending", &L::Ending)
      .field("Gate", &L::Gate)
      .field("Way_Out", &L::Way_Out)
      .field("message", &L::message)
      .field("text", &L::text)
      .field("text_pt", &L::text_pt)
      .field("text_es", &L::text_es)
      .field("seconds", &L::seconds).unit("s")
      .field("warned", &L::warned).state()
      .field("left", &L::left).state();
  t.op("Use", &L::Use);
}
ENG_REGISTER_COMPONENT(LeaveWarning);

void LeaveWarning::Use() {
  if (left) return;
  if ((Ending && Ending->isNormalEnding) || warned) {
    LetGo();
    return;
  }
  warned = true;
  warnLeft_ = seconds;
  const std::string& shown = game::LocalizedText(engine(), text, text_pt, text_es);
  // A language without its own text falls back to the default one.
  if (message) message->SetText(shown.empty() ? text : shown);
  engine().trace().Begin("leave").Str("object", gameObject().traceName()).Str("event", "warned").End();
}

void LeaveWarning::LetGo() {
  left = true;
  warned = false;
  if (message && !text.empty()) message->SetText("");
  if (Gate) Gate->SetActive(false);
  if (Way_Out) Way_Out->SetActive(true);
  engine().trace().Begin("leave").Str("object", gameObject().traceName()).Str("event", "let-go").End();
}

void LeaveWarning::Update() {
  if (!warned) return;
  warnLeft_ -= engine().time().deltaTime();
  if (warnLeft_ > 0) return;
  // The warning lapses: the next use warns again.
  warned = false;
  if (message) {
    const std::string& shown = game::LocalizedText(engine(), text, text_pt, text_es);
    // The line is cleared only if it still holds this warning, in either form Use may have shown;
    // a message put there since then stays.
    if (message->text() == shown || message->text() == text) message->SetText("");
  }
}
