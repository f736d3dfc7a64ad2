// What the game's components ask of the game controller of their scene: its
// screen effects (fade, blood), the death sequence, the note panel, the code
// lock panel, and the few things it knows of the player and the stalker. The
// world, the player and the threats hold a Ref<GameScreen>; GameControll (in
// src/flow, above them all) is the one implementation.
#pragma once

#include <string>
#include <string_view>

#include "platform/objects.h"

namespace game {

// The kinds of ScreenFade.
enum FadeKind : int {
  kFadeClear = 0,             // the black overlay clears (fadeOutAnimName)
  kFadeToBlack = 1,           // fadeInAnimName
  kFadeDeathAfterCatch = 2,   // the death sequence, 3 s after a catch in the open
  kFadeDeathAfterHiding = 3,  // the death sequence, 4 s after a catch out of a hiding place
  kFadeInAndOut = 4,          // FadeInAndOutAnim
};

// What kills the player, told to the game controller by the killer as the
// catch or the kill starts (the game-over text names it).
inline constexpr const char* kCauseStalker = "stalker";
inline constexpr const char* kCauseChainsaw = "chainsaw";
inline constexpr const char* kCauseEntity = "entity";
inline constexpr const char* kCauseGhost = "ghost";  // the library ghost
inline constexpr const char* kCauseTrap = "trap";    // the spider's trap
inline constexpr const char* kCauseFall = "fall";    // a deadly fall
inline constexpr const char* kCauseDeath = "death";  // a death no killer told

}  // namespace game

class GameScreen : public eng::Component {
 public:
  // A game::FadeKind; other values do nothing.
  virtual void ScreenFade(int state) = 0;
  // 1 starts the pulsing blood overlay, 0 fades it; other values do nothing.
  virtual void ScreenBlood(int state) = 0;
  // The death sequence, after a first wait of `killTime` seconds.
  virtual void StartKillSequence(float killTime) = 0;
  virtual void ShowNoteGC(std::string title, std::string note_text) = 0;
  virtual void HideCodeLock(eng::GameObject* CodeLockCanvas, eng::GameObject* CodeLock) = 0;
  // The item in the player's hand drops.
  virtual void DropHeldItem() = 0;
  // A death: the item in the hand is lost (back where it was found, and told).
  virtual void LoseHeldItem() { DropHeldItem(); }
  // The player has just hidden: a stalker that sees it remembers the hiding place.
  virtual void PlayerHid() = 0;
  // True from the start of a death sequence until the respawn: a threat leaves
  // a player who is already dying alone.
  virtual bool playerDying() const { return false; }
  // The killer of the death under way (game::kCause...): the first told holds
  // until the respawn, so a second threat striking a dying player changes nothing.
  void TellDeathCause(std::string_view cause) {
    if (deathCause_.empty()) deathCause_.assign(cause);
  }
  const std::string& deathCause() const { return deathCause_; }

 protected:
  std::string deathCause_;  // short: no allocation
};
