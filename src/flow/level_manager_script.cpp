#include "flow/level_manager_script.h"

#include <cstdio>

#include "common/prefs_keys.h"
#include "enemies/difficulty_script.h"
#include "platform/engine.h"
#include "platform/scene.h"

void LevelManagerScript::Reflect(eng::TypeBuilder<LevelManagerScript>& t) {
  t.field("Enemy", &LevelManagerScript::Enemy)
      .field("CoverPanel", &LevelManagerScript::CoverPanel)
      .field("slider", &LevelManagerScript::slider)
      .field("loading_value", &LevelManagerScript::loading_value)
      .field("level", &LevelManagerScript::level).state();
  t.op("LoadLevelBefore", &LevelManagerScript::LoadLevelBefore)
      .op("LoadLevel", &LevelManagerScript::LoadLevel)
      .op("GoMenu", &LevelManagerScript::GoMenu)
      .op("LoadBadCutscene", &LevelManagerScript::LoadBadCutscene)
      .op("LoadLevelEndings", &LevelManagerScript::LoadLevelEndings)
      .op("ContinueGame", &LevelManagerScript::ContinueGame)
      .op("StartNewGame", &LevelManagerScript::StartNewGame)
      .op("Sair", &LevelManagerScript::Sair)
      .op("ActivateEnemy", &LevelManagerScript::ActivateEnemy)
      .op("DeactivateEnemy", &LevelManagerScript::DeactivateEnemy);
}
ENG_REGISTER_COMPONENT(LevelManagerScript);

// Replaces whatever value level had, so a chapter choice must be made after this has run.
void LevelManagerScript::Start() { level = 2; }

void LevelManagerScript::LoadLevelBefore() { LoadLevel(); }

void LevelManagerScript::LoadLevel() {
  engine().time().SetTimeScale(1);
  if (CoverPanel) CoverPanel->SetActive(true);
  game::keys::Set(engine().prefs(), game::keys::kSceneName, "Game");
  game::keys::Set(engine().prefs(), game::keys::kLoadGame, 0);
  // The load runs on in the routine; this call does not wait for it.
  StartRoutine(LoadAsync(level));
}

eng::Routine LevelManagerScript::LoadAsync(int i) {
  // A null operation ends the loop at once, with the slider and text untouched.
  std::shared_ptr<eng::AsyncLoad> op = engine().scenes().LoadSceneAsync(i);
  while (op && !op->isDone()) {
    // Progress of 0.9 already counts as full: 0.45 shows as 50%, and anything from 0.9 up is
    // clamped to 100%.
    float p = eng::Clamp01(op->progress() / 0.9f);
    if (slider) slider->SetValue(p);
    if (loading_value) {
      char text[16];
      std::snprintf(text, sizeof text, "%d%%", static_cast<int>(p * 100.0f));
      loading_value->SetText(text);
    }
    // Gives the frame back between checks; without it the loop would spin and block the frames
    // that draw the progress.
    co_await eng::NextFrame();
  }
}

void LevelManagerScript::GoMenu() { engine().scenes().LoadScene(1); }
// A lost run wakes in the prison, which starts afresh: a run continued from
// a save must not have the prison read that other chapter's save.
void LevelManagerScript::LoadBadCutscene() {
  game::keys::Set(engine().prefs(), game::keys::kLoadGame, 0);
  engine().scenes().LoadScene(5);
}
void LevelManagerScript::LoadLevelEndings(int x) { engine().scenes().LoadScene(x); }

void LevelManagerScript::ContinueGame() {
  // The chapter the game was saved in; "Game" for a save that does not say or
  // names no scene of the build.
  std::string name = game::keys::Get(engine().prefs(), game::keys::kSavedScene);
  // The fallback is applied before the name is stored, so the preference and the loaded scene
  // agree.
  if (name.empty() || !engine().scenes().FindByName(name)) name = "Game";
  game::keys::Set(engine().prefs(), game::keys::kSceneName, name);
  game::keys::Set(engine().prefs(), game::keys::kLoadGame, 1);
  engine().scenes().LoadScene(name);
}

void LevelManagerScript::StartNewGame() {
  game::keys::Set(engine().prefs(), game::keys::kSceneName, "Game");
  game::keys::Set(engine().prefs(), game::keys::kLoadGame, 0);
  engine().scenes().LoadScene("Game");
}

void LevelManagerScript::Sair() { engine().device().Quit(); }

void LevelManagerScript::ActivateEnemy() {
  // A stalker the difficulty takes out of the chapter stays out, whatever
  // wakes it (a trigger, a restored trigger's event).
  if (DifficultyRemovesStalker(scene())) return;
  if (Enemy) Enemy->SetActive(true);
}

// Needs no difficulty check, since switching off cannot bring back a removed stalker.
void LevelManagerScript::DeactivateEnemy() {
  if (Enemy) Enemy->SetActive(false);
}
