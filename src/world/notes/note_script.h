// A readable note: the interaction ray calls ShowNote, which plays the paper
// sound and has the game controller show the title and text (in the language
// chosen at scene start) on its note panel, pausing the game.
#pragma once

#include <string>

#include "platform/audio.h"
#include "platform/event.h"
#include "platform/objects.h"
#include "platform/registry.h"

class GameScreen;

class NoteScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<NoteScript>& t);

  eng::Ref<eng::AudioSource> _audio;
  eng::AudioClip _opennote;
  std::string Note_Title;
  std::string Note_Title_pt;
  std::string Note_Title_es;
  std::string Note_Text;
  std::string Note_Text_pt;
  std::string Note_Text_es;

 private:
  std::string title_send;
  std::string text_send;

 public:
  eng::Ref<GameScreen> _game;
  eng::Event onRead;  // called each time the note is shown

  void Start() override;
  void ShowNote();

  const std::string& title() const { return title_send; }
  const std::string& text() const { return text_send; }
};
