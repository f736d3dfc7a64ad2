/*
 * The trigger picks an ending by level flag: level1 plays it in place through WakeUpCabine or
 * WakeUpSound, which finish in WinGameGood or WinGameBad, while level2 and level3 hand a scene
 * index to LoadEnding. The book has its own path through EndBookLevel, which checks neither
 * isNormalEnding nor done. The delays live in the routines, so the trigger handler itself does not
 * wait.
 */
#include "events/turn_jill_script.h"

#include "flow/level_manager_script.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "player/player_controller.h"

void TurnJillScript::Reflect(eng::TypeBuilder<TurnJillScript>& t) {
  t.field("done", &TurnJillScript::done).state()
      .field("_audio", &TurnJillScript::_audio)
      .field("Jill", &TurnJillScript::Jill)
      .field("Win", &TurnJillScript::Win)
      .field("Win_bad", &TurnJillScript::Win_bad)
      .field("Win_good", &TurnJillScript::Win_good)
      .field("BlackPanel", &TurnJillScript::BlackPanel)
      .field("isNormalEnding", &TurnJillScript::isNormalEnding)
      .field("PickUp", &TurnJillScript::PickUp)
      .field("Alarm_audioSource", &TurnJillScript::Alarm_audioSource)
      .field("level1", &TurnJillScript::level1)
      .field("level2", &TurnJillScript::level2)
      .field("level3", &TurnJillScript::level3)
      .field("LevelManager", &TurnJillScript::LevelManager)
      .field("ToPlayOneShots", &TurnJillScript::ToPlayOneShots);
  t.op("LoadLevelEndingSchoolBook", &TurnJillScript::LoadLevelEndingSchoolBook)
      .op("WinGameGood", &TurnJillScript::WinGameGood)
      .op("WinGameBad", &TurnJillScript::WinGameBad);
}
ENG_REGISTER_COMPONENT(TurnJillScript);

namespace {
void Show(const eng::Ref<eng::GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

void TurnJillScript::OnTriggerEnter(eng::GameObject& other) {
  if (!other.CompareTag("Player") || done) return;
  // The flags are tested in order and level1 is true by default, so a level2 or level3 ending
  // needs level1 switched off.
  if (level1) {
    // Read before CatchPlayer, so the choice of ending cannot change during that call.
    const bool normal = isNormalEnding;
    if (auto* player = other.GetComponent<PlayerController>()) player->CatchPlayer(kCatchSeized, "");
    // Only the in-place ending sets done; it keeps a second entry from starting another set of
    // routines.
    done = true;
    if (normal) {
      StartRoutine(WakeUpCabine());
    } else {
      if (auto* clips = gameObject().GetComponent<eng::ClipPlayer>()) clips->Play("TurnHeadJill");
      StartRoutine(WakeUpSound());
    }
  } else if (level2) {
    LoadEnding(isNormalEnding ? kLevel2Good : kLevel2Bad);
  } else if (level3) {
    LoadEnding(isNormalEnding ? kLevel3Good : kLevel3Bad);
  }
}

void TurnJillScript::LoadEnding(int index) {
  if (LevelManager) {
    LevelManager->LoadLevelEndings(index);
  } else {
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "LevelManager",
                               "missing: the ending scene cannot load");
  }
}

void TurnJillScript::LoadLevelEndingSchoolBook() { StartRoutine(EndBookLevel()); }

// The scene load comes 4 s after the start: 2 s with the view unchanged, then 2 s with the black
// panel on.
eng::Routine TurnJillScript::EndBookLevel() {
  co_await eng::WaitSeconds(2.0f);
  Show(BlackPanel, true);
  co_await eng::WaitSeconds(2.0f);
  LoadEnding(kBookEnding);
}

eng::Routine TurnJillScript::WakeUpCabine() {
  if (Alarm_audioSource) Alarm_audioSource->volume = 0;
  if (_audio) _audio->PlayOneShot(PickUp, 1.0f);
  co_await eng::WaitSeconds(1.5f);
  if (_audio) _audio->Play();
  Show(BlackPanel, true);
  co_await eng::WaitSeconds(1.5f);
  WinGameGood();
}

eng::Routine TurnJillScript::WakeUpSound() {
  // The check guards the read of element 0 below; with no clip the ending still goes on and
  // reaches WinGameBad after 1 + 3 s.
  if (ToPlayOneShots.empty()) {
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "ToPlayOneShots",
                               "the bad ending needs its first clip");
  } else if (_audio) {
    _audio->PlayOneShot(ToPlayOneShots[0], 1.0f);
  }
  co_await eng::WaitSeconds(1.0f);
  Show(Jill, false);
  Show(BlackPanel, true);
  if (_audio) _audio->Play();
  co_await eng::WaitSeconds(3.0f);
  WinGameBad();
}

// Win is shown in both endings; the second panel tells them apart.
void TurnJillScript::WinGameGood() {
  Show(Win, true);
  Show(Win_good, true);
}

void TurnJillScript::WinGameBad() {
  Show(Win, true);
  Show(Win_bad, true);
}
