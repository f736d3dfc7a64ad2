/*
 * Turns a hard enough collision into a sound at the object's position and, where the object has an
 * EnemyCall, a call to it.
 */
#include "world/collide_event.h"

#include "enemies/enemy_call.h"

void CollideEvent::Reflect(eng::TypeBuilder<CollideEvent>& t) { t.field("collideSound", &CollideEvent::collideSound); }
ENG_REGISTER_COMPONENT(CollideEvent);

void CollideEvent::OnCollisionEnter(const eng::Collision& contact) {
  // An impact at exactly kNoiseSpeed stays silent.
  if (!(contact.relativeSpeed > kNoiseSpeed)) return;
  eng::PlayClipAtPoint(scene(), collideSound, transform().position(), 1.0f);
  if (auto* call = gameObject().GetComponent<EnemyCall>()) call->CallEnemy();
}
