// An on-screen keypad for a door or a safe: the player types a fixed-length
// code; a full wrong code buzzes and clears, the right one unlocks the door,
// swings it open when it is a safe door, and closes the keypad 0.5 s later.
// `SolvedEvent` runs once, the moment the right code is typed (the scene says so:
// a message, the keypad's lamp turning green, the objective moving on).
//
// Character lists (`_code`, `ESCOLHER_CODIGO`, `_Num_To_Char`) are strings,
// one single-byte character per entry.
#pragma once

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/routines.h"
#include "platform/ui.h"

class Door;
class GameScreen;

class CodeLockScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<CodeLockScript>& t);

  eng::Ref<eng::GameObject> This_Code_System;  // the keypad panel
  std::vector<eng::Ref<eng::Button>> Letras;   // each key calls RecebeLetraNumero(its index)
  eng::Ref<eng::Label> _Codigo_Updated;
  std::string _code;  // the entry buffer

 private:
  int i = 0;
  bool _certo = false;

 public:
  eng::Ref<Door> Door_To_Unlock;
  std::vector<eng::AudioClip> Bip;  // [0] wrong code, [1] right code
  eng::Ref<eng::AudioSource> _audio;
  eng::Ref<GameScreen> _game;
  std::string ESCOLHER_CODIGO;  // the code
  std::string _Num_To_Char;     // the character each key index types

 private:
  int tamanho_code = 0;

 public:
  std::string anim_name;
  bool safe_door = false;
  eng::Event SolvedEvent;  // called when the right code is typed

  void Start() override;
  void ShowCode();
  void RecebeLetraNumero(int _letra);
  // A key typed on a keyboard: the key index that types that character, if any.
  void TypeCharacter(char c);
  void Clear();
  void CloseLockSystem();

  int typedCount() const { return i; }
  bool lastMatched() const { return _certo; }

 private:
  void Compara_String();
  eng::Routine Acertou();
  void PlayBip(size_t index);
};
