/*
 * Answers a hard collision with a sound at the object's position and a CallEnemy request on the
 * same object.
 */
#include "world/staging/collide_event.h"

#include "common/script_calls.h"

void CollideEvent::Reflect(eng::TypeBuilder<CollideEvent>& t) { t.field("collideSound", &CollideEvent::collideSound); }
ENG_REGISTER_COMPONENT(CollideEvent);

void CollideEvent::OnCollisionEnter(const eng::Collision& contact) {
  // A speed of exactly 2.0 is silent, and the negated test also rejects NaN.
  if (!(contact.relativeSpeed > kNoiseSpeed)) return;
  eng::PlayClipAtPoint(scene(), collideSound, transform().position(), 1.0f);
  game::CallOperationOn(gameObject(), "EnemyCall", "CallEnemy");
}
