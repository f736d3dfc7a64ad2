/*
 * Picks the note's title and text for one language at scene start, then shows those stored strings
 * on each use. ShowNote depends on Start having run, since both strings are empty until then.
 */
#include "world/notes/note_script.h"

#include "common/game_screen.h"
#include "common/script_calls.h"
#include "platform/engine.h"

void NoteScript::Reflect(eng::TypeBuilder<NoteScript>& t) {
  t.field("_audio", &NoteScript::_audio)
      .field("_opennote", &NoteScript::_opennote)
      .field("Note_Title", &NoteScript::Note_Title)
      .field("Note_Title_pt", &NoteScript::Note_Title_pt)
      .field("Note_Title_es", &NoteScript::Note_Title_es)
      .field("Note_Text", &NoteScript::Note_Text)
      .field("Note_Text_pt", &NoteScript::Note_Text_pt)
      .field("Note_Text_es", &NoteScript::Note_Text_es)
      .field("_game", &NoteScript::_game)
      .field("onRead", &NoteScript::onRead);
  t.op("ShowNote", &NoteScript::ShowNote);
}

void NoteScript::Start() {
  // Chosen once: a language change while the scene runs is not picked up.
  title_send = game::LocalizedText(engine(), Note_Title, Note_Title_pt, Note_Title_es);
  text_send = game::LocalizedText(engine(), Note_Text, Note_Text_pt, Note_Text_es);
}

void NoteScript::ShowNote() {
  // The paper sound does not depend on the game controller, so it plays even when the note cannot
  // be shown.
  if (_audio) _audio->PlayOneShot(_opennote, 1.0f);
  if (_game) {
    _game->ShowNoteGC(title_send, text_send);
  } else {
    game::LogContentProblem(*this, "_game", "no game controller to show the note");
  }
  // Listeners run on every use, also when _game is unset and only the problem was logged.
  onRead.Invoke();
}

ENG_REGISTER_COMPONENT(NoteScript);
