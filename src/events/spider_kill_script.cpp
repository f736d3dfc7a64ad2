/*
 * Kills the player on contact: a sound, the death cause and blood on the screen, the catch, the
 * dropped item, then the attack animation.
 */
#include "events/spider_kill_script.h"

#include "flow/game_controll.h"
#include "player/inventory.h"
#include "player/player_controller.h"

void SpiderKillScript::Reflect(eng::TypeBuilder<SpiderKillScript>& t) {
  t.field("_control", &SpiderKillScript::_control)
      .field("_audio", &SpiderKillScript::_audio)
      .field("_anim", &SpiderKillScript::_anim);
}
ENG_REGISTER_COMPONENT(SpiderKillScript);

void SpiderKillScript::OnTriggerEnter(eng::GameObject& other) {
  if (!other.CompareTag("Player")) return;
  if (_audio) _audio->Play();
  if (_control) _control->TellDeathCause(game::kCauseTrap);
  if (_control) _control->ScreenBlood(0);
  // Looked up on the object that entered: a tagged object without a controller skips the catch,
  // but the other steps run.
  if (auto* pc = other.GetComponent<PlayerController>()) pc->CatchPlayer(kCatchKilled, pc->CameraHitAnimFastSpider);
  if (_control && _control->inventory) _control->inventory->DropItem();
  if (_control) _control->BypassFadeInAnim();
  if (_anim) _anim->SetTrigger("Attack");
}
