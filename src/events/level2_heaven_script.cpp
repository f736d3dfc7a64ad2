/*
 * SetAmbient first applies the changes common to both endings (fade, flower, difficulty, stalker),
 * then returns unless go_to_heaven is set; fog and music come after that gate.
 */
#include "events/level2_heaven_script.h"

#include "common/difficulty.h"
#include "common/game_screen.h"
#include "events/turn_jill_script.h"
#include "flow/game_controll.h"
#include "platform/lights.h"
#include "platform/scene.h"

void Level2HeavenScript::Reflect(eng::TypeBuilder<Level2HeavenScript>& t) {
  t.field("_audio", &Level2HeavenScript::_audio)
      .field("Heaven_music", &Level2HeavenScript::Heaven_music)
      .field("go_to_heaven", &Level2HeavenScript::go_to_heaven).state()
      .field("Check_Ending", &Level2HeavenScript::Check_Ending)
      .field("Flower", &Level2HeavenScript::Flower)
      .field("GC", &Level2HeavenScript::GC)
      .field("ChainsawMan", &Level2HeavenScript::ChainsawMan);
  t.op("SetAmbient", &Level2HeavenScript::SetAmbient);
}
ENG_REGISTER_COMPONENT(Level2HeavenScript);

void Level2HeavenScript::SetAmbient() {
  // The ending is sampled at this call, so isNormalEnding must be settled by then; without
  // Check_Ending the stored go_to_heaven decides.
  if (Check_Ending) go_to_heaven = Check_Ending->isNormalEnding;
  if (GC) GC->ScreenFade(game::kFadeInAndOut);
  if (Flower) Flower->SetActive(false);
  if (GC) GC->difficulty = game::kNoStalker;
  if (ChainsawMan) ChainsawMan->SetActive(false);
  if (!go_to_heaven) return;
  eng::LightingOf(scene()).SetFogColor(eng::Color::White());
  if (_audio) {
    // The source is stopped before its clip is swapped, and Play then starts the new music.
    _audio->Stop();
    _audio->clip = Heaven_music;
    _audio->Play();
  }
}
