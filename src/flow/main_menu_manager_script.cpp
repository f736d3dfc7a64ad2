/*
 * Runs the main menu: the options, the chapter choice, the sliding panels and the two messages.
 * Start copies the stored options into members and paints the indicators from them; after that the
 * Change methods update the member, the preference store and the indicators together. The chosen
 * chapter is not stored here but written into the level manager's level field, which its LoadLevel
 * later uses as the scene to load. Panels move by playing named animator states, and opening the
 * chapter panel also starts a short routine that finishes the job once the animation has had time
 * to run.
 */
#include "flow/main_menu_manager_script.h"

#include "common/prefs_keys.h"
#include "flow/level_manager_script.h"
#include "common/script_calls.h"
#include "platform/engine.h"

namespace {

struct MenuText {
  const char* en;
  const char* pt;
  const char* es;  // nullptr: no Spanish text, the label keeps its own
};

// Indexed by the chapter number ChangeChapter receives, so the order must match ChapterButtons and
// the scene indices, which run from 2 for the first entry to 5 for the last.
const MenuText kChapterInfo[4] = {
    {"An old and strange hospital. No staff or people in sight. Strange things are happening that can't be "
     "explained. Can you escape?",
     "Um hospital antigo e estranho. Nenhum funcionário ou pessoa à vista. Coisas estranhas estão acontecendo e "
     "ninguém sabe explicar. Você consegue escapar?",
     "Un hospital viejo y extraño. Ni personal ni gente a la vista. Están sucediendo cosas extrañas que no se "
     "pueden explicar. ¿Puedes escapar?"},
    {"Limbo can take many forms. These woods are for the cursed. Salvation is possible, but you must seek "
     "forgiveness.",
     "O limbo tem muitas formas. Este bosque é para os amaldiçoados. A salvação é possível, mas é preciso buscar o "
     "perdão.",
     "El limbo puede tomar muchas formas. Este bosque es para los malditos. La salvación es posible, pero hay que "
     "buscar el perdón."},
    {"Your first day with a paranormal crew goes badly. Your whole team has disappeared. You rush to the exit only "
     "to find it... closed. Can you escape?",
     "Seu primeiro dia numa equipe paranormal vai mal. Toda a sua equipe desapareceu. Você corre para a saída e a "
     "encontra... fechada. Consegue escapar?",
     "Tu primer día en un equipo paranormal va mal. Todo tu equipo ha desaparecido. Corres a la salida solo para "
     "encontrarla... cerrada. ¿Puedes escapar?"},
    {"The prison, where bad people are locked up. Are you one of them?",
     "A prisão, onde as pessoas más ficam trancadas. Você é uma delas?",
     "La prisión, donde encierran a las personas malas. ¿Eres una de ellas?"},
};

// The first chapter as the chapter panel opens on it: the same words as when it is chosen.
const MenuText& kOpeningChapterInfo = kChapterInfo[0];

// Indexed by the stored difficulty, 0 to 2. Callers test the range before they index, since an
// array lookup has no check of its own.
const MenuText kDifficultyInfo[3] = {
    {"*No enemy hunts you, but traps and the place itself can still kill you.",
     "*Nenhum inimigo caça você, mas armadilhas e o próprio lugar ainda podem matar você.",
     "*Ningún enemigo te caza, pero las trampas y el propio lugar aún pueden matarte."},
    {"*The enemy hunts you at normal speed and every hiding place is open.",
     "*O inimigo caça você em velocidade normal e todos os esconderijos estão abertos.",
     "*El enemigo te caza a velocidad normal y todos los escondites están abiertos."},
    {"*The enemy is faster, some sounds draw it to you and some hiding places are locked.",
     "*O inimigo é mais rápido, alguns sons o atraem e alguns esconderijos estão trancados.",
     "*El enemigo es más rápido, algunos sonidos lo atraen y algunos escondites están cerrados."},
};

// Gives null for a negative index or one past the end. The helpers below accept null, so a list
// left short or empty in the scene simply shows nothing for that entry.
template <class T>
T* At(const std::vector<eng::Ref<T>>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
}

void SetActive(eng::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

void SetColor(eng::Label* l, const eng::Color& c) {
  if (l) l->color = c;
}

void PlayState(const eng::Ref<eng::Animator>& animator, const char* state) {
  if (animator) animator->Play(state);
}

// Sets an on/off indicator pair from a 0/1 option; other values leave them.
void ShowOption(const std::vector<eng::Ref<eng::GameObject>>& offOn, int value) {
  // Entry 0 of the pair is the off indicator and entry 1 the on indicator: a value of 1 hides
  // entry 0 and shows entry 1.
  if (value == 1) {
    SetActive(At(offOn, 0), false);
    SetActive(At(offOn, 1), true);
  } else if (value == 0) {
    SetActive(At(offOn, 0), true);
    SetActive(At(offOn, 1), false);
  }
}

// Flips a 0/1 option and stores it; other values are left and not stored.
void ToggleOption(eng::Prefs& prefs, game::keys::IntKey key, int& value, const std::vector<eng::Ref<eng::GameObject>>& offOn) {
  // The value is a reference to the caller's member, so the member, the indicators and the store
  // all change in one call.
  if (value == 1) {
    value = 0;
  } else if (value == 0) {
    value = 1;
  } else {
    return;
  }
  // By now the value is 0 or 1, so one of the two indicator branches is sure to run.
  ShowOption(offOn, value);
  game::keys::Set(prefs, key, value);
}

}  // namespace

// The fields marked state() are the ones this script itself changes while it runs; the others are
// references and settings it only reads.
void MainMenuManagerScript::Reflect(eng::TypeBuilder<MainMenuManagerScript>& t) {
  using M = MainMenuManagerScript;
  t.field("Difficulty_Info", &M::Difficulty_Info)
      .field("Difficulty", &M::Difficulty)
      .field("difficulty", &M::difficulty).state()
      .field("_URL", &M::_URL)
      .field("rateButton", &M::rateButton)
      .field("SIXTY_FPS", &M::SIXTY_FPS).state()
      .field("sixty", &M::sixty)
      .field("thirty", &M::thirty)
      .field("flash", &M::flash).state()
      .field("Quality", &M::Quality)
      .field("continueButton", &M::continueButton)
      .field("_Main", &M::_Main)
      .field("_Chap", &M::_Chap)
      .field("_Set", &M::_Set)
      .field("Chapter_Info", &M::Chapter_Info)
      .field("ChapterButtons", &M::ChapterButtons)
      .field("_my_level_manager", &M::_my_level_manager)
      .field("_Mostrou_Mensagem", &M::_Mostrou_Mensagem).state()
      .field("_Dev_Mensagem", &M::_Dev_Mensagem).state()
      .field("_Main_Message", &M::_Main_Message)
      .field("_Dev_Message", &M::_Dev_Message)
      .field("ghostMode", &M::ghostMode).state()
      .field("GhostModeOFF_ON", &M::GhostModeOFF_ON)
      .field("ChaseOFF_ON", &M::ChaseOFF_ON)
      .field("FlashOFF_ON", &M::FlashOFF_ON)
      .field("Difficulty_Descrpt", &M::Difficulty_Descrpt)
      .field("chaseMusic", &M::chaseMusic).state();
  t.op("ChangeDifficulty", &M::ChangeDifficulty)
      .op("ChangeGhostMode", &M::ChangeGhostMode)
      .op("ChangeChaseMusic", &M::ChangeChaseMusic)
      .op("ChangeFlash", &M::ChangeFlash)
      .op("ChangeFPS", &M::ChangeFPS)
      .op("ChangeChapter", &M::ChangeChapter)
      .op("OpenGamePanel", &M::OpenGamePanel)
      .op("CloseGamePanel", &M::CloseGamePanel)
      .op("OpenQuality", &M::OpenQuality)
      .op("CloseQuality", &M::CloseQuality)
      .op("CloseMainMessage", &M::CloseMainMessage)
      .op("CloseDevMessage", &M::CloseDevMessage)
      .op("ShowDevMessage", &M::ShowDevMessage)
      .op("RateGame", &M::RateGame)
      .op("CheckQuality", &M::CheckQuality)
      .op("CheckFlashlight", &M::CheckFlashlight)
      .op("CheckChase", &M::CheckChase);
}

void MainMenuManagerScript::Start() {
  eng::Prefs& prefs = engine().prefs();
  // A gameplay panel stops scaled time, so the menu sets the scale back to normal rather than rely
  // on how the last scene left it.
  engine().time().SetTimeScale(1);

  difficulty = game::keys::WriteDefault(prefs, game::keys::kDifficulty);
  _Mostrou_Mensagem = game::keys::WriteDefault(prefs, game::keys::kShownMainMessage);
  _Dev_Mensagem = game::keys::WriteDefault(prefs, game::keys::kShownDevMessage);
  // The menu shows the stored choice (the chapters' frame rate); the menu itself opens at 60.
  // A phone starts at 30 to spare its battery; a desktop, where the mouse turns the view, at 60.
  if (!prefs.HasKey(game::keys::kFps.name) && engine().input().lastDevice() != eng::InputDevice::Touch)
    game::keys::Set(prefs, game::keys::kFps, 1);
  // Reduces whatever is stored to 0 or 1, since ChangeFPS acts on those two values only. A stored
  // 2, for example, counts as 60 frames.
  SIXTY_FPS = game::keys::WriteDefault(prefs, game::keys::kFps) != 0 ? 1 : 0;
  flash = game::keys::WriteDefault(prefs, game::keys::kFlashlightWakeUp);

  // Only ever enables the button. Without a saved game it keeps the state the scene gave it.
  if (game::keys::Get(prefs, game::keys::kHasSaveGame) == 1 && continueButton)
    continueButton->interactable = true;

  ghostMode = game::keys::WriteDefault(prefs, game::keys::kGhostMode);
  chaseMusic = game::keys::WriteDefault(prefs, game::keys::kChaseMusic);

  SetColor(At(ChapterButtons, 0), kRed);

  // These calls draw from the members, so they must follow the loading above: RefreshDifficulty
  // needs both difficulty and ghostMode, and CheckMessages needs the two message flags.
  RefreshDifficulty();
  RefreshFPS();
  CheckQuality();
  CheckFlashlight();
  CheckChase();
  CheckMessages();
  // No page to rate the game on: no button that opens nothing.
  if (rateButton && !eng::Device::IsWebAddress(_URL)) rateButton->SetActive(false);
}

// Picks the text for the device's language. When the language is none of the three, or the chosen
// text is null, the label is left with the words it already has.
void MainMenuManagerScript::SetMenuText(eng::Label* label, const char* en, const char* pt, const char* es) {
  if (!label) return;
  const char* text = nullptr;
  switch (engine().device().language()) {
    case eng::Language::English: text = en; break;
    case eng::Language::Portuguese: text = pt; break;
    case eng::Language::Spanish: text = es; break;
    case eng::Language::Other: break;
  }
  if (text) label->SetText(text);
}

// Clears all three choices before marking one, so two can't be lit together whatever was selected
// before. With an index outside the lists nothing is marked.
void MainMenuManagerScript::SelectDifficulty(int x) {
  for (int i = 0; i < 3; ++i) {
    SetActive(At(Difficulty_Info, i), false);
    SetColor(At(Difficulty, i), kUnselected);
  }
  SetActive(At(Difficulty_Info, x), true);
  SetColor(At(Difficulty, x), kRed);
}

// Redraws the difficulty choice and the ghost mode pair from the members without storing anything.
// Start calls it, and so does the routine that follows the opening of the chapter panel.
void MainMenuManagerScript::RefreshDifficulty() {
  SelectDifficulty(difficulty);
  // Both indicators go dark first and ghostMode then picks one by index, so a value with no entry
  // in the list leaves both dark.
  SetActive(At(GhostModeOFF_ON, 0), false);
  SetActive(At(GhostModeOFF_ON, 1), false);
  SetActive(At(GhostModeOFF_ON, ghostMode), true);
  // A stored difficulty outside 0 to 2 selects nothing and keeps the text.
  if (difficulty >= 0 && difficulty < 3) {
    const MenuText& d = kDifficultyInfo[difficulty];
    SetMenuText(Difficulty_Descrpt.get(), d.en, d.pt, d.es);
  }
}

void MainMenuManagerScript::ChangeDifficulty(int x) {
  difficulty = x;
  game::keys::Set(engine().prefs(), game::keys::kDifficulty, x);
  // Guards the table lookup below, which has entries for 0 to 2 only.
  if (x < 0 || x > 2) return;
  SelectDifficulty(x);
  const MenuText& d = kDifficultyInfo[x];
  SetMenuText(Difficulty_Descrpt.get(), d.en, d.pt, d.es);
}

void MainMenuManagerScript::ChangeGhostMode() {
  // Unlike ToggleOption, this accepts any value: 0 becomes 1 and everything else becomes 0. Going
  // from 0, now is 1, so entry 0 is hidden and entry 1 shown.
  int now = ghostMode == 0 ? 1 : 0;
  game::keys::Set(engine().prefs(), game::keys::kGhostMode, now);
  ghostMode = now;
  SetActive(At(GhostModeOFF_ON, 1 - now), false);
  SetActive(At(GhostModeOFF_ON, now), true);
}

void MainMenuManagerScript::ChangeChaseMusic() { ToggleOption(engine().prefs(), game::keys::kChaseMusic, chaseMusic, ChaseOFF_ON); }

void MainMenuManagerScript::ChangeFlash() { ToggleOption(engine().prefs(), game::keys::kFlashlightWakeUp, flash, FlashOFF_ON); }

void MainMenuManagerScript::CheckFlashlight() { ShowOption(FlashOFF_ON, flash); }

void MainMenuManagerScript::CheckChase() { ShowOption(ChaseOFF_ON, chaseMusic); }

void MainMenuManagerScript::CheckQuality() {
  if (!Quality) return;
  // Shown in English for a language the menu has no words of.
  static const std::string kHigh[3] = {"high", "alta", "alta"}, kMedium[3] = {"medium", "média", "media"};
  const std::string* k = flash == 1 ? kHigh : flash == 0 ? kMedium : nullptr;
  if (k) Quality->SetText(game::LocalizedText(engine(), k[0], k[1], k[2]));
}

// Sets the menu's own rate to 60 whatever the player chose; only the colours follow SIXTY_FPS,
// white for the chosen rate and grey for the other.
void MainMenuManagerScript::RefreshFPS() {
  engine().time().SetTargetFrameRate(60);
  SetColor(thirty.get(), SIXTY_FPS == 1 ? kGrey : kWhite);
  SetColor(sixty.get(), SIXTY_FPS == 1 ? kWhite : kGrey);
}

// Applies the new rate at once, in the menu too, and stores it. From 60 it goes to 30, stores 0
// and turns the thirty label white and the sixty label grey.
void MainMenuManagerScript::ChangeFPS() {
  if (SIXTY_FPS == 1) {
    engine().time().SetTargetFrameRate(30);
    SIXTY_FPS = 0;
    game::keys::Set(engine().prefs(), game::keys::kFps, 0);
    SetColor(thirty.get(), kWhite);
    SetColor(sixty.get(), kGrey);
  } else if (SIXTY_FPS == 0) {
    engine().time().SetTargetFrameRate(60);
    SIXTY_FPS = 1;
    game::keys::Set(engine().prefs(), game::keys::kFps, 1);
    SetColor(sixty.get(), kWhite);
    SetColor(thirty.get(), kGrey);
  }
}

// The level manager's own Start sets its level to 2, so a choice has to be written after that to
// last. Without a level manager the choice goes nowhere.
void MainMenuManagerScript::SetLevel(int level) {
  if (_my_level_manager) _my_level_manager->level = level;
}

void MainMenuManagerScript::ChangeChapter(int x) {
  // Chapter scenes start at build index 2: chapter 0 loads scene 2 and chapter 3 loads scene 5.
  SetLevel(x + 2);
  if (x < 0 || x > 3) return;
  const MenuText& c = kChapterInfo[x];
  SetMenuText(Chapter_Info.get(), c.en, c.pt, c.es);
  // All four buttons are reset before the chosen one turns red, so the earlier choice doesn't stay
  // marked beside it.
  for (int i = 0; i < 4; ++i) SetColor(At(ChapterButtons, i), kUnselected);
  SetColor(At(ChapterButtons, x), kRed);
}

// Slides the main panel out and the chapter panel in, and resets the choice to the first chapter
// in all three places that hold it: the text, the level to load and the button colours. They must
// change together, or the panel would show one chapter and load another.
void MainMenuManagerScript::OpenGamePanel() {
  PlayState(_Main, "CloseMain");
  PlayState(_Chap, "OpenSet");
  StartRoutine(AfterGamePanelOpened());
  SetMenuText(Chapter_Info.get(), kOpeningChapterInfo.en, kOpeningChapterInfo.pt, kOpeningChapterInfo.es);
  SetLevel(2);
  // The panel opens on the first chapter, and shows it: a chapter chosen on an earlier visit
  // must not stay red while START would load the first.
  for (int i = 0; i < 4; ++i) SetColor(At(ChapterButtons, i), i == 0 ? kRed : kUnselected);
}

eng::Routine MainMenuManagerScript::AfterGamePanelOpened() {
  // Leaves the opening animation time to play before its animator is switched off; a shorter wait
  // than the animation needs would stop the panel on its way.
  co_await eng::WaitSeconds(0.4f);
  // The panel stays where its opening animation left it.
  if (_Chap) _Chap->SetEnabled(false);
  RefreshDifficulty();
}

void MainMenuManagerScript::CloseGamePanel() {
  // AfterGamePanelOpened switched this animator off, so it has to be enabled again before it is
  // asked to play the closing state.
  if (_Chap) _Chap->SetEnabled(true);
  PlayState(_Chap, "CloseChap");
  PlayState(_Main, "OpenMain");
}

void MainMenuManagerScript::OpenQuality() {
  PlayState(_Main, "CloseMain");
  PlayState(_Set, "OpenSett");
}

void MainMenuManagerScript::CloseQuality() {
  PlayState(_Set, "CloseSett");
  PlayState(_Main, "OpenMain");
}

// One message at a time: the welcome until it is closed, then the developer's
// thank-you, but only once the player has played (the level manager writes
// "SceneName" as it starts a chapter): never two modal panels before any play.
void MainMenuManagerScript::CheckMessages() {
  const bool played = engine().prefs().HasKey("SceneName");
  // An unseen welcome holds the other message back: with both flags at 0 and a chapter already
  // played, only the welcome shows. This check runs from Start alone, so closing the welcome
  // doesn't bring up the developer's message until the menu starts again.
  const bool welcome = _Mostrou_Mensagem == 0;
  SetActive(_Main_Message.get(), welcome);
  SetActive(_Dev_Message.get(), !welcome && _Dev_Mensagem == 0 && played);
}

void MainMenuManagerScript::CloseMainMessage() {
  SetActive(_Main_Message.get(), false);
  // The flag is stored as well as kept in the member, so the welcome stays closed on later visits.
  game::keys::Set(engine().prefs(), game::keys::kShownMainMessage, 1);
  _Mostrou_Mensagem = 1;
}

// Marks the message as seen for good, also when ShowDevMessage opened it, since that method shows
// the panel without looking at the flags.
void MainMenuManagerScript::CloseDevMessage() {
  SetActive(_Dev_Message.get(), false);
  game::keys::Set(engine().prefs(), game::keys::kShownDevMessage, 1);
  _Dev_Mensagem = 1;
}

void MainMenuManagerScript::ShowDevMessage() { SetActive(_Dev_Message.get(), true); }

void MainMenuManagerScript::RateGame() { engine().device().OpenURL(_URL); }

ENG_REGISTER_COMPONENT(MainMenuManagerScript);
