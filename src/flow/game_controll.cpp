/*
 * Runs a chapter's cycle of death and respawn, and the panels that interrupt it. Start shows the
 * lives screen, and the wait it begins ends in Respawn, which gives the player control. A death
 * goes through WaitKillAnim and WaitFadeAnim, then either back to the lives screen and Respawn or
 * on to GameOver. Beside that, Update lets PanelKeys send key presses to the panel in front, as
 * TopPanel ranks them, and FollowPanels sets time and pointer from what is showing. The methods
 * that show or hide a panel therefore end with a call to FollowPanels.
 */
#include "flow/game_controll.h"

#include <algorithm>

#include "common/difficulty.h"
#include "common/game_screen.h"
#include "common/prefs_keys.h"
#include "common/respawn_grace.h"
#include "common/script_calls.h"
#include "enemies/difficulty_script.h"
#include "enemies/enemy.h"
#include "flow/level_manager_script.h"
#include "flow/objective.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "player/interact.h"
#include "player/inventory.h"
#include "player/player_controller.h"
#include "world/doors/hide_place.h"
#include "world/puzzles/code_lock_script.h"

void GameControll::Reflect(eng::TypeBuilder<GameControll>& t) {
  t.field("lifeCount", &GameControll::lifeCount).state()
      .field("player", &GameControll::player)
      .field("inventory", &GameControll::inventory)
      .field("enemy", &GameControll::enemy)
      .field("playerSpawnPoint", &GameControll::playerSpawnPoint)
      .field("enemySpawnPoint", &GameControll::enemySpawnPoint)
      .field("dangerAmbient", &GameControll::dangerAmbient)
      .field("hideCursor", &GameControll::hideCursor)
      .field("fadeScreen", &GameControll::fadeScreen)
      .field("bloodScreen", &GameControll::bloodScreen)
      .field("lifesCountScreen", &GameControll::lifesCountScreen)
      .field("bloodPulsingAnimName", &GameControll::bloodPulsingAnimName)
      .field("bloodFadeAnimName", &GameControll::bloodFadeAnimName)
      .field("fadeOutAnimName", &GameControll::fadeOutAnimName)
      .field("fadeInAnimName", &GameControll::fadeInAnimName)
      .field("FadeInAndOutAnim", &GameControll::FadeInAndOutAnim)
      .field("gameControllPanel", &GameControll::gameControllPanel)
      .field("pausePanel", &GameControll::pausePanel)
      .field("gameWinPanel", &GameControll::gameWinPanel)
      .field("volumeSlider", &GameControll::volumeSlider)
      .field("sensitivitySlider", &GameControll::sensitivitySlider)
      .field("Note_Title", &GameControll::Note_Title)
      .field("Note_Text", &GameControll::Note_Text)
      .field("Note_System", &GameControll::Note_System)
      .field("Quotes_Text", &GameControll::Quotes_Text)
      .field("quotes", &GameControll::quotes)
      .field("quotes_pt", &GameControll::quotes_pt)
      .field("quotes_es", &GameControll::quotes_es)
      .field("LM", &GameControll::LM)
      .field("objective", &GameControll::objective)
      .field("difficulty", &GameControll::difficulty).state()
      .field("TipsPanel", &GameControll::TipsPanel)
      .field("dont_respawn_enemy", &GameControll::dont_respawn_enemy)
      .field("level1", &GameControll::level1)
      .field("level2", &GameControll::level2)
      .field("level3", &GameControll::level3)
      .field("dont_reset_enemy", &GameControll::dont_reset_enemy)
      .field("chaseMusic", &GameControll::chaseMusic).state()
      .field("gameOverScene", &GameControll::gameOverScene)
      .field("lostRunQuote", &GameControll::lostRunQuote)
      .field("lostRunQuote_pt", &GameControll::lostRunQuote_pt)
      .field("lostRunQuote_es", &GameControll::lostRunQuote_es);
  // Two operation names differ from their methods: "TellDeathCause" runs TellCause, and
  // "WaitKillAnim" runs StartKillSequence, which starts the routine of that name.
  t.op("ScreenFade", &GameControll::ScreenFade)
      .op("ScreenBlood", &GameControll::ScreenBlood)
      .op("BypassFadeInAnim", &GameControll::BypassFadeInAnim)
      .op("Respawn", &GameControll::Respawn)
      .op("GameOver", &GameControll::GameOver)
      .op("GameWin", &GameControll::GameWin)
      .op("MainMenuExit", &GameControll::MainMenuExit)
      .op("PauseGame", &GameControll::PauseGame)
      .op("ConfigureApply", &GameControll::ConfigureApply)
      .op("PlayFadeAnim", &GameControll::PlayFadeAnim)
      .op("ShowNoteGC", &GameControll::ShowNoteGC)
      .op("HideNote", &GameControll::HideNote)
      .op("ShowCodeLock", &GameControll::ShowCodeLock)
      .op("HideCodeLock", &GameControll::HideCodeLock)
      .op("OpenTips", &GameControll::OpenTips)
      .op("CloseTips", &GameControll::CloseTips)
      .op("TellDeathCause", &GameControll::TellCause);
  // Scene events and threats start the death sequence with their own first wait.
  t.op("WaitKillAnim", &GameControll::StartKillSequence);
}
ENG_REGISTER_COMPONENT(GameControll);

// A player that is not set is skipped, so callers pass their reference without testing it.
void GameControll::PlayOn(eng::ClipPlayer* clips, const std::string& name) {
  if (clips) clips->Play(name);
}

// Prepares the scene behind the lives screen: reads difficulty and settings, holds the player and
// starts the wait that ends in Respawn.
void GameControll::Start() {
  eng::Engine& e = engine();
  difficulty = game::ReadDifficulty(e.prefs());
  chaseMusic = game::keys::Get(e.prefs(), game::keys::kChaseMusic);
  if (hideCursor) e.device().SetCursor(false, true);
  // Set together with frozen_: FollowPanels writes the time scale only when frozen_ changes, so a
  // mismatch here would last until a panel opens or closes.
  e.time().SetTimeScale(1);
  frozen_ = false;
  // The keypads' panels, so that one open frees the pointer and a key closes it.
  for (eng::Component* c : scene().components()) {
    if (auto* lock = dynamic_cast<CodeLockScript*>(c)) NoteCodeLockCanvas(lock->This_Code_System.get());
    if (auto* ray = dynamic_cast<Interact*>(c); ray && !interact_) interact_.Reset(ray);
  }
  // Spare room, so that up to four canvases first seen by ShowCodeLock are added without
  // reallocating.
  codeLockCanvases_.reserve(codeLockCanvases_.size() + 4);
  // Held until Respawn unlocks him after the lives screen.
  if (player) player->locked = true;
  // The stalker sleeps through the lives screen, and Respawn wakes it if difficulty and chapter
  // allow. With level2 set, its state stays as the scene has it.
  if (!level2) SetStalkerActive(false);
  if (pausePanel) pausePanel->SetActive(false);
  PlayOn(fadeScreen.get(), "Fade");
  if (Quotes_Text) {
    // Room for the longest quote of any language: the lives screen of a catch shows one without allocating.
    size_t longest = 0;
    for (const auto* list : {&quotes, &quotes_pt, &quotes_es})
      for (const std::string& q : *list) longest = std::max(longest, q.size());
    Quotes_Text->ReserveText(longest);
  }
  // Comes before the lost-run check, because it draws a random quote that the lost-run line has to
  // overwrite.
  ShowLivesScreen(true);
  // A lost run's game over led here: the line that says so stands in for the quote, once.
  if (game::keys::Get(e.prefs(), game::keys::kWokeAfterLostRun) == 1) {
    game::keys::Set(e.prefs(), game::keys::kWokeAfterLostRun, 0);
    if (Quotes_Text && !lostRunQuote.empty())
      Quotes_Text->SetText(game::LocalizedText(e, lostRunQuote, lostRunQuote_pt, lostRunQuote_es));
  }
  // The cause of a game over is for the scene it led to, which has read it by now (its
  // lives screen too): no later scene must take it for its own.
  if (!game::keys::Get(e.prefs(), game::keys::kDeathCause).empty())
    game::keys::Set(e.prefs(), game::keys::kDeathCause, std::string());
  StartRoutine(WaitRestart());

  float volume = game::keys::Get(e.prefs(), game::keys::kVolume);
  eng::SetListenerVolume(e, volume);
  // ConfigureApply later stores whatever the sliders hold, so they have to start at the stored
  // values.
  if (volumeSlider) volumeSlider->SetValue(volume);

  float sensitivity = game::keys::Get(e.prefs(), game::keys::kSensitivity);
  if (player) player->mouseSensetivity = sensitivity;
  if (sensitivitySlider) sensitivitySlider->SetValue(sensitivity);
}

void GameControll::Update() {
  // The danger sound rises by 0.5 a second while the enemy sees the player and falls by 0.125 a
  // second otherwise: from 0 to 0.35 in about 0.7 seconds, and back to 0 in about 2.8.
  if (chaseMusic != 0 && level1 && dangerAmbient && enemy) {
    float v = dangerAmbient->volume;
    float dt = engine().time().deltaTime();
    if (enemy->seePlayer) {
      if (v < 0.35f) dangerAmbient->volume = v + 0.5f * dt;
    } else if (v > 0.0f) {
      dangerAmbient->volume = v - 0.125f * dt;
    }
  }
  PanelKeys();
  // Repeated every frame for panels switched on or off without going through this class.
  FollowPanels();
}

// ---- the panels that want a click ----

namespace {

// Asks for the whole hierarchy, so a panel under a switched-off parent counts as hidden, as does
// one that is not set.
bool Shown(const eng::Ref<eng::GameObject>& o) { return o && o->activeInHierarchy(); }

// Searches the object and then its children, depth first, and stops at the first button that is
// showing and can be pressed.
bool HasButton(const eng::GameObject& o) {
  if (auto* b = o.GetComponent<eng::Button>(); b && b->interactable && o.activeInHierarchy()) return true;
  for (const eng::GameObject* c : o.children())
    if (HasButton(*c)) return true;
  return false;
}

}  // namespace

// The order of the tests is the order of precedence: if the game is paused while a note is up,
// Pause is returned. `codeLockCanvas` may be null and is written only when the result is CodeLock,
// so a caller that reads it sets it to null first.
GameControll::Panel GameControll::TopPanel(eng::GameObject** codeLockCanvas) const {
  if (pause) return Panel::Pause;
  for (const auto& canvas : codeLockCanvases_) {
    if (Shown(canvas)) {
      if (codeLockCanvas) *codeLockCanvas = canvas.get();
      return Panel::CodeLock;
    }
  }
  if (Shown(Note_System)) return Panel::Note;
  if (Shown(TipsPanel)) return Panel::Tips;
  if (Shown(gameWinPanel)) return Panel::Win;
  // The lives screen wants a click only when it carries buttons of its own.
  if (lifesCountScreen && lifesCountScreen->gameObject().activeInHierarchy() &&
      HasButton(lifesCountScreen->gameObject()))
    return Panel::Lives;
  return Panel::None;
}

// Stays true for the rest of the frame in which a key closed a panel, when TopPanel no longer
// reports it. Without that, the Crouch press that closes a note could also count as a crouch in
// the game.
bool GameControll::PanelTakesInput() const {
  return TopPanel(nullptr) != Panel::None || keyClosedFrame_ == engine().time().frameCount();
}

// Sends this frame's presses to the panel in front. The Pause button is handled first and ends the
// method, so one frame never both pauses and types or closes by another key.
void GameControll::PanelKeys() {
  eng::Input& in = engine().input();
  eng::GameObject* canvas = nullptr;
  const Panel top = TopPanel(&canvas);
  if (in.GetButtonDown("Pause")) {
    // The lives screen covers the pause panel: a pause under it would stop the game unseen.
    const bool livesUp = lifesCountScreen && lifesCountScreen->gameObject().activeInHierarchy();
    if (top == Panel::None && livesUp) return;
    // A note, keypad, tips panel or win card takes the Pause button as its close; the pause menu
    // toggles only when none of these is in front.
    if (top == Panel::None || top == Panel::Lives || top == Panel::Pause) PauseGame();
    else ClosePanel(top, canvas);
    return;
  }
  if (top == Panel::None || top == Panel::Pause || top == Panel::Lives) return;
  // A keypad takes digits typed on a keyboard (the top row or the number pad) as its buttons.
  if (top == Panel::CodeLock && in.keyPresses() != keyPressesSeen_) {
    const std::string& key = in.lastKeyName();
    // Two shapes of name give a digit: "7" is a single character, and "Keypad 7" has eight with
    // the digit at index 7. "Space" gives 0, while "a" and "Keypad +" give a character that fails
    // the range test below.
    const char digit = key.size() == 1 ? key[0] : key.size() == 8 && key.rfind("Keypad ", 0) == 0 ? key[7] : 0;
    if (digit >= '0' && digit <= '9') {
      if (CodeLockScript* lock = CodeLockOn(canvas)) lock->TypeCharacter(digit);
    }
  }
  keyPressesSeen_ = in.keyPresses();
  // The press that opened a note or a keypad in this frame does not close it again.
  const bool interact = in.GetButtonDown("Interact") && !(interact_ && interact_->usedPressThisFrame());
  if (interact || in.GetButtonDown("Unhide") || in.GetButtonDown("Crouch")) ClosePanel(top, canvas);
}

void GameControll::ClosePanel(Panel panel, eng::GameObject* codeLockCanvas) {
  // Noted for PanelTakesInput, which reports the panel as taking input until the frame ends.
  keyClosedFrame_ = engine().time().frameCount();
  switch (panel) {
    case Panel::Pause:
      PauseGame();
      break;
    case Panel::CodeLock: {
      // Closed as its own Close button does: the entry cleared, the panel off.
      if (CodeLockScript* lock = CodeLockOn(codeLockCanvas)) lock->CloseLockSystem();
      if (codeLockCanvas) codeLockCanvas->SetActive(false);
      break;
    }
    case Panel::Note:
      HideNote();
      break;
    case Panel::Tips:
      CloseTips();
      break;
    case Panel::Win:
      // The win card's one way on, as its button.
      MainMenuExit(0);
      break;
    case Panel::Lives:
    case Panel::None:
      break;
  }
  // The keypad branch hides its canvas directly, so time and pointer are settled here. After a
  // branch that has already called this, the second call changes nothing.
  FollowPanels();
}

// Finds the lock by comparing each lock's canvas with the given one; the first match wins. Null
// comes back for a null canvas or one that no lock in the scene names, so callers test the result.
CodeLockScript* GameControll::CodeLockOn(const eng::GameObject* canvas) const {
  if (!canvas) return nullptr;
  for (eng::Component* c : scene().components()) {
    auto* lock = dynamic_cast<CodeLockScript*>(c);
    if (lock && lock->This_Code_System.get() == canvas) return lock;
  }
  return nullptr;
}

// Works from what is showing now, not from open and close events, so repeated calls give the same
// result and closing one panel does not restart time under another. If the pause ends while a note
// is still up, `freeze` stays true.
void GameControll::FollowPanels() {
  // A keypad stops time as a note does: nothing hunts a player who is typing a code.
  bool keypad = false;
  for (const auto& canvas : codeLockCanvases_) keypad = keypad || Shown(canvas);
  // The win card and the lives screen are left out: they can free the pointer, but time runs on
  // beneath them.
  const bool freeze = pause || Shown(Note_System) || Shown(TipsPanel) || keypad;
  // Written only on a change, so a time scale set elsewhere is not overwritten every frame.
  if (freeze != frozen_) {
    frozen_ = freeze;
    engine().time().SetTimeScale(freeze ? 0.0f : 1.0f);
  }
  // With hideCursor off, the pointer stays as it is after the last panel closes.
  if (TopPanel(nullptr) != Panel::None) engine().device().SetCursor(true, false);
  else if (hideCursor) engine().device().SetCursor(false, true);
}

// Keeps one entry for each canvas, since ShowCodeLock passes its canvas in at every opening.
void GameControll::NoteCodeLockCanvas(eng::GameObject* canvas) {
  if (!canvas) return;
  for (const auto& c : codeLockCanvases_)
    if (c.get() == canvas) return;
  codeLockCanvases_.emplace_back(canvas);
}

// The lives screen with the current count and a fresh quote (drawn before the
// clip starts at scene start, after the count at a death).
void GameControll::ShowLivesScreen(bool quoteFirst) {
  // Quotes_Text is a reference of its own, so a quote is set even without a lives screen.
  if (!lifesCountScreen) {
    ShowRandomQuote();
    return;
  }
  eng::GameObject& screen = lifesCountScreen->gameObject();
  screen.SetActive(true);
  if (quoteFirst) ShowRandomQuote();
  lifesCountScreen->Play("LifesCount");
  // The count goes on the screen's first child, which must carry the label; otherwise the number
  // is not shown.
  if (screen.transform().childCount() > 0) {
    if (auto* label = screen.transform().GetChild(0)->gameObject().GetComponent<eng::Label>())
      label->SetText(std::to_string(lifeCount));
  }
  if (!quoteFirst) ShowRandomQuote();
}

void GameControll::ShowRandomQuote() {
  const std::vector<std::string>& shown = game::LocalizedList(engine(), quotes, quotes_pt, quotes_es);
  if (shown.empty()) return;
  // The index relies on Range leaving out its upper end: with five quotes, `i` has to be 0 to 4.
  int i = engine().random().Range(0, static_cast<int>(shown.size()));
  if (Quotes_Text) Quotes_Text->SetText(shown[static_cast<size_t>(i)]);
}

// A request to wake the stalker can be overruled here; a request to put it to sleep always goes
// through.
void GameControll::SetStalkerActive(bool on) {
  // A stalker the difficulty takes out of the chapter (no stalker chosen, or
  // one the chapter drops on the chosen difficulty) is never woken again.
  if (on && DifficultyRemovesStalker(scene())) on = false;
  if (enemy) enemy->gameObject().SetActive(on);
}

// Two of the states do more than play a clip: a catch and a death after hiding start the whole
// death sequence, with 3 and 4 seconds before the fade. Values not listed do nothing.
void GameControll::ScreenFade(int state) {
  switch (state) {
    case game::kFadeClear:
      PlayOn(fadeScreen.get(), fadeOutAnimName);
      break;
    case game::kFadeToBlack:
      PlayOn(fadeScreen.get(), fadeInAnimName);
      break;
    case game::kFadeDeathAfterCatch:
      StartRoutine(WaitKillAnim(3.0f));
      break;
    case game::kFadeDeathAfterHiding:
      StartRoutine(WaitKillAnim(4.0f));
      break;
    case game::kFadeInAndOut:
      PlayOn(fadeScreen.get(), FadeInAndOutAnim);
      break;
    default:
      break;
  }
}

// 1 starts the pulse and 0 fades it out; any other value leaves the blood screen as it is.
void GameControll::ScreenBlood(int state) {
  if (state == 1) PlayOn(bloodScreen.get(), bloodPulsingAnimName);
  else if (state == 0) PlayOn(bloodScreen.get(), bloodFadeAnimName);
}

void GameControll::StartKillSequence(float killTime) { StartRoutine(WaitKillAnim(killTime)); }

void GameControll::DropHeldItem() {
  if (inventory) inventory->DropItem();
}

void GameControll::LoseHeldItem() {
  if (!inventory) return;
  // An item the objective still needs goes back where it was found: so does the objective.
  const int held = inventory->CurrentItemID;
  if (inventory->LoseItem() && objective) objective->ItemLost(held);
}

// The enemy is notified only if it sees the player at this moment; hiding unseen sends nothing.
void GameControll::PlayerHid() {
  if (enemy && enemy->seePlayer) enemy->SendHidePlace();
}

// First part of a death: waits out the kill animation, starts the fade and hands over to
// WaitFadeAnim. dying_ is set before the wait and stays set until Respawn clears it, so it covers
// the lives screen as well.
eng::Routine GameControll::WaitKillAnim(float killTime) {
  dying_ = true;
  co_await eng::WaitSeconds(killTime);
  PlayOn(fadeScreen.get(), fadeInAnimName);
  StartRoutine(WaitFadeAnim(fadeInAnimName));
}

// The name is taken by value so that the routine keeps its own copy across the wait; a reference
// could outlive its string.
eng::Routine GameControll::WaitFadeAnim(std::string name) {
  // Waits as long as the fade clip lasts, or zero seconds without a fade screen.
  co_await eng::WaitSeconds(fadeScreen ? fadeScreen->ClipLength(name) : 0.0f);
  // lifeCount includes the life just lost, so 1 means it was the last. Starting from 3, the first
  // two deaths show 2 and 1 on the lives screen, and the third ends the game.
  if (lifeCount < 2) {
    // What killed him, for the game-over scene's text.
    game::keys::Set(engine().prefs(), game::keys::kDeathCause,
                    deathCause_.empty() ? std::string(game::kCauseDeath) : deathCause_);
    GameOver();
    co_return;
  }
  lifeCount -= 1;
  ShowLivesScreen(false);
  StartRoutine(WaitRestart());
}

// Shared by the scene start and every death that leaves a life: three seconds of lives screen,
// then Respawn.
eng::Routine GameControll::WaitRestart() {
  co_await eng::WaitSeconds(3.0f);
  if (lifesCountScreen) lifesCountScreen->gameObject().SetActive(false);
  Respawn();
}

// Costs a life like other deaths: it runs the full sequence, with a first wait of one second.
void GameControll::BypassFadeInAnim() { StartRoutine(WaitKillAnim(1.0f)); }

// Begins a life, the first one as well as those after a death, so everything a previous life may
// have changed has to be set back here.
void GameControll::Respawn() {
  if (difficulty == game::kNoStalker && !level2) SetStalkerActive(false);
  if (player) {
    // The view gets its full 90 degrees up and down, the sideways clamp goes and no hiding place
    // is held, so limits from a death in hiding do not carry into the new life.
    player->clampXaxis = eng::Vec2(-90, 90);
    player->clampByY = false;
    player->hidePlace.Reset();
    if (playerSpawnPoint)
      player->transform().SetPositionAndRotation(playerSpawnPoint->position(), playerSpawnPoint->rotation());
  }
  if (difficulty != game::kNoStalker && !level3 && !level2) SetStalkerActive(true);
  // Has to follow the line that wakes the stalker, since it overrules it; in the other order the
  // stalker would end up awake.
  if (dont_respawn_enemy) SetStalkerActive(false);
  if (player) {
    player->locked = false;
    player->lockedMovement = false;
    if (player->cameraTransform) player->cameraTransform->SetLocalRotation(eng::Quat::Identity());
    player->ForceCameraOnPlace();
    if (player->cameraAnimation) player->cameraAnimation->Play(player->cameraIdleAnimName);
  }
  // Also done for an enemy that was left asleep, so its place and stats are fresh if something
  // wakes it later.
  if (!dont_reset_enemy && !level2 && enemy) {
    if (enemySpawnPoint)
      enemy->transform().SetPositionAndRotation(enemySpawnPoint->position(), enemySpawnPoint->rotation());
    enemy->RestartEnemyStats();
  }
  ScreenFade(game::kFadeClear);
  dying_ = false;
  // WaitFadeAnim falls back to the general cause when this is empty. Left filled, it would lend
  // this death's cause to a later one that named none.
  deathCause_.clear();
  if (inventory) inventory->ForgetLost();
  // Every threat holds off for a while: the player gets the first seconds back.
  game::StartRespawnGrace(scene(), difficulty);
  if (objective) objective->Show();
}

// The save mark is cleared before LM is tested, so a lost run has no save even when no scene can
// be loaded. A gameOverScene of 0 or more takes precedence over the chapter flags.
void GameControll::GameOver() {
  game::keys::Set(engine().prefs(), game::keys::kHasSaveGame, 0);
  if (!LM) return;
  if (gameOverScene >= 0) {
    LM->LoadLevelEndings(gameOverScene);
    return;
  }
  if (level1) {
    // Start reads this mark in a scene loaded afterwards and shows the lost-run line in place of
    // the quote, so it is set before the load.
    game::keys::Set(engine().prefs(), game::keys::kWokeAfterLostRun, 1);
    LM->LoadBadCutscene();
  }
  if (level2) LM->LoadLevelEndings(6);
  if (level3) LM->GoMenu();
}

void GameControll::GameWin() {
  if (gameControllPanel) gameControllPanel->SetActive(false);
  if (gameWinPanel) gameWinPanel->SetActive(true);
  if (player) player->gameObject().SetActive(false);
  SetStalkerActive(false);
  game::keys::Set(engine().prefs(), game::keys::kHasSaveGame, 0);
  // Frees the pointer for the card's button at once, without waiting for the next Update.
  FollowPanels();
}

// 1 leaves the save marked as present and 0 clears the mark; any other value is ignored
// altogether, so the scene does not change either.
void GameControll::MainMenuExit(int saveGame) {
  if (saveGame != 0 && saveGame != 1) return;
  game::keys::Set(engine().prefs(), game::keys::kHasSaveGame, saveGame);
  game::keys::Set(engine().prefs(), game::keys::kSceneName, "MainMenu");
  engine().scenes().LoadScene("MainMenu");
}

void GameControll::PauseGame() {
  // Resuming restarts time only when no other panel holds it (a note), and
  // holds the pointer again when no panel wants a click.
  pause = !pause;
  if (pausePanel) pausePanel->SetActive(pause);
  FollowPanels();
}

// The sliders are stored first and the settings then read back from the preferences, so a slider
// that is not set leaves its stored value in force.
void GameControll::ConfigureApply() {
  eng::Prefs& prefs = engine().prefs();
  if (volumeSlider) game::keys::Set(prefs, game::keys::kVolume, volumeSlider->value());
  if (sensitivitySlider) game::keys::Set(prefs, game::keys::kSensitivity, sensitivitySlider->value());
  eng::SetListenerVolume(engine(), game::keys::Get(prefs, game::keys::kVolume));
  if (player) player->mouseSensetivity = game::keys::Get(prefs, game::keys::kSensitivity);
}

// The fade clip alone: no death follows and no life is lost, unlike with BypassFadeInAnim.
void GameControll::PlayFadeAnim() { PlayOn(fadeScreen.get(), fadeInAnimName); }

// Ends with FollowPanels so that time stops in the same call that shows the note, not a frame
// later.
void GameControll::ShowNoteGC(std::string title, std::string note_text) {
  if (Note_System) Note_System->SetActive(true);
  if (Note_Title) Note_Title->SetText(title);
  if (Note_Text) Note_Text->SetText(note_text);
  FollowPanels();
}

void GameControll::HideNote() {
  if (Note_System) Note_System->SetActive(false);
  FollowPanels();
}

// The canvas is noted before it is shown, because TopPanel and FollowPanels look only at noted
// canvases: an unlisted one would neither stop time nor take keys.
void GameControll::ShowCodeLock(eng::GameObject* CodeLockCanvas) {
  NoteCodeLockCanvas(CodeLockCanvas);
  if (CodeLockCanvas) CodeLockCanvas->SetActive(true);
  FollowPanels();
}

// `CodeLock` is the object that carries the lock script and `CodeLockCanvas` the panel to hide.
// Either may be null, and the other is still dealt with.
void GameControll::HideCodeLock(eng::GameObject* CodeLockCanvas, eng::GameObject* CodeLock) {
  if (CodeLock) game::CallOperationOn(*CodeLock, "CodeLockScript", "Clear");
  if (CodeLockCanvas) CodeLockCanvas->SetActive(false);
  FollowPanels();
}

void GameControll::OpenTips() {
  if (TipsPanel) TipsPanel->SetActive(true);
  FollowPanels();
}

// Time stays stopped if the pause, a note or a keypad is still up.
void GameControll::CloseTips() {
  if (TipsPanel) TipsPanel->SetActive(false);
  FollowPanels();
}
