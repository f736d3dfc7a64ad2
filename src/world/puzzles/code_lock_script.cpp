/*
 * Collects key presses into a fixed-length buffer and checks the code as soon as the last place is
 * filled. On-screen keys and typed characters both end up in RecebeLetraNumero, which writes at
 * position i and moves it on. A wrong code clears the buffer at once; a right one starts the
 * Acertou routine, which unlocks the door, waits, and closes the panel. Start must run first,
 * because it caches the code length that the other methods use as their limit.
 */
#include "world/puzzles/code_lock_script.h"

#include <algorithm>

#include "common/game_screen.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "world/doors/door.h"

void CodeLockScript::Reflect(eng::TypeBuilder<CodeLockScript>& t) {
  t.field("This_Code_System", &CodeLockScript::This_Code_System)
      .field("Letras", &CodeLockScript::Letras)
      .field("_Codigo_Updated", &CodeLockScript::_Codigo_Updated)
      .field("_code", &CodeLockScript::_code).state()
      .field("Door_To_Unlock", &CodeLockScript::Door_To_Unlock)
      .field("Bip", &CodeLockScript::Bip)
      .field("_audio", &CodeLockScript::_audio)
      .field("_game", &CodeLockScript::_game)
      .field("ESCOLHER_CODIGO", &CodeLockScript::ESCOLHER_CODIGO)
      .field("_Num_To_Char", &CodeLockScript::_Num_To_Char)
      .field("anim_name", &CodeLockScript::anim_name)
      .field("safe_door", &CodeLockScript::safe_door)
      .field("SolvedEvent", &CodeLockScript::SolvedEvent);
  t.op("ShowCode", &CodeLockScript::ShowCode)
      .op("RecebeLetraNumero", &CodeLockScript::RecebeLetraNumero)
      .op("Clear", &CodeLockScript::Clear)
      .op("CloseLockSystem", &CodeLockScript::CloseLockSystem);
}
ENG_REGISTER_COMPONENT(CodeLockScript);

void CodeLockScript::Start() {
  i = 0;
  tamanho_code = static_cast<int>(ESCOLHER_CODIGO.size());
  if (_code.size() < ESCOLHER_CODIGO.size()) {
    // A short buffer could never hold the whole code: grow it with blanks.
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "_code",
                               "shorter than ESCOLHER_CODIGO; padded with spaces");
    _code.resize(ESCOLHER_CODIGO.size(), ' ');
  }
  if (Bip.size() < 2) {
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "Bip",
                               "needs two clips (wrong code, right code)");
  }
}

void CodeLockScript::ShowCode() {
  if (This_Code_System) This_Code_System->SetActive(true);
}

void CodeLockScript::RecebeLetraNumero(int _letra) {
  // The key index comes from scene data or TypeCharacter and must be checked before it indexes the
  // character table.
  if (_letra < 0 || static_cast<size_t>(_letra) >= _Num_To_Char.size()) {
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "_Num_To_Char",
                               "no character for key " + std::to_string(_letra));
    return;
  }
  if (tamanho_code <= 0) return;  // no code to type
  // A right code leaves i at the end until the panel closes. A key pressed in that time starts a
  // new entry instead of writing past the code.
  if (i >= tamanho_code) Clear();
  _code[static_cast<size_t>(i)] = _Num_To_Char[static_cast<size_t>(_letra)];
  if (_Codigo_Updated) _Codigo_Updated->SetText(_code);
  i += 1;
  // For a code of four characters, the keys fill places 0 to 3, and the fourth press makes i equal
  // 4 and triggers the check.
  if (i == tamanho_code) Compara_String();
}

void CodeLockScript::TypeCharacter(char c) {
  const size_t at = _Num_To_Char.find(c);
  // Characters missing from the table are ignored without a log entry, and a repeated character
  // resolves to its first index.
  if (at != std::string::npos) RecebeLetraNumero(static_cast<int>(at));
}

void CodeLockScript::Compara_String() {
  // Compares only the code's length, so extra characters in a longer _code buffer play no part.
  for (int k = 0; k < tamanho_code; ++k) {
    if (_code[static_cast<size_t>(k)] != ESCOLHER_CODIGO[static_cast<size_t>(k)]) {
      _certo = false;
      PlayBip(0);
      Clear();
      return;
    }
  }
  _certo = true;
  StartRoutine(Acertou());
}

eng::Routine CodeLockScript::Acertou() {
  // The code unlocks silently: the keypad's own sound stands for it.
  if (Door_To_Unlock) Door_To_Unlock->locked = false;
  PlayBip(1);
  // Listeners run before the wait, while the keypad is still open.
  SolvedEvent.Invoke();
  // Half a second of real time: the open keypad holds the game's time still.
  // (A microsecond's slack: frame times add up with rounding.)
  for (double since = engine().time().realTime(); engine().time().realTime() - since < 0.5 - 1e-6;)
    co_await eng::NextFrame();
  if (safe_door && Door_To_Unlock && Door_To_Unlock->animationDoor)
    Door_To_Unlock->animationDoor->Play(anim_name);
  // The game screen closes the panel when there is one; otherwise the keypad clears and hides
  // itself.
  if (_game) {
    _game->HideCodeLock(This_Code_System.get(), &gameObject());
  } else {
    CloseLockSystem();
  }
}

void CodeLockScript::Clear() {
  i = 0;
  // Limits the wipe to the part of the buffer in use: with six places and a code of four, the last
  // two are kept. Before Start the length is 0 and nothing is wiped.
  const size_t n = std::min(_code.size(), static_cast<size_t>(std::max(tamanho_code, 0)));
  for (size_t k = 0; k < n; ++k) _code[k] = ' ';
  if (_Codigo_Updated) _Codigo_Updated->SetText("");
}

void CodeLockScript::CloseLockSystem() {
  Clear();
  if (This_Code_System) This_Code_System->SetActive(false);
}

void CodeLockScript::PlayBip(size_t index) {
  // A missing source or clip means silence, so an incomplete Bip list does not stop the code from
  // working.
  if (_audio && index < Bip.size()) _audio->PlayOneShot(Bip[index], 1.0f);
}
