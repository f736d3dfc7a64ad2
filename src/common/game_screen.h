// The kinds of the game controller's screen fade (GameControll::ScreenFade).
#pragma once

namespace game {

enum FadeKind : int {
  kFadeClear = 0,            // the black overlay clears (fadeOutAnimName)
  kFadeToBlack = 1,          // fadeInAnimName
  kFadeDeathAfterCatch = 2,  // the death sequence, 3 s after a catch in the open
  kFadeDeathAfterHiding = 3, // the death sequence, 4 s after a catch out of a hiding place
  kFadeInAndOut = 4,         // FadeInAndOutAnim
};

}  // namespace game
