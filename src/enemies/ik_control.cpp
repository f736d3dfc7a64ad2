/*
 * Looks up the player's transform once, through the Enemy on the same object, and points the
 * animator's look-at there at full weight while ikActive is set.
 */
#include "enemies/ik_control.h"

#include "enemies/enemy.h"
#include "player/player_controller.h"

void IKControl::Reflect(eng::TypeBuilder<IKControl>& t) { t.field("ikActive", &IKControl::ikActive).state(); }
ENG_REGISTER_COMPONENT(IKControl);

void IKControl::Start() {
  animator.Reset(gameObject().GetComponent<eng::Animator>());
  auto* enemy = gameObject().GetComponent<Enemy>();
  // Without an Enemy or its player this stays empty and the look-at pass returns early.
  lookObj.Reset(enemy && enemy->player ? &enemy->player->transform() : nullptr);
}

void IKControl::OnAnimatorLookAt(eng::Animator& anim) {
  if (!ikActive || !lookObj) return;  // the head follows the animation
  anim.SetLookAtWeight(1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  anim.SetLookAtPosition(lookObj->position());
}
