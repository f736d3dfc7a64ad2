/*
 * Switches on both models when the player enters, then destroys its own object so that the reveal
 * cannot repeat.
 */
#include "events/activate_models_script.h"

#include "platform/scene.h"

void ActivateModelsScript::Reflect(eng::TypeBuilder<ActivateModelsScript>& t) {
  t.field("Jill_Crawl", &ActivateModelsScript::Jill_Crawl).field("Jill_End", &ActivateModelsScript::Jill_End);
}
ENG_REGISTER_COMPONENT(ActivateModelsScript);

void ActivateModelsScript::OnTriggerEnter(eng::GameObject& other) {
  // destroying() covers an entry that arrives after Destroy was requested but before the object is
  // gone.
  if (!other.CompareTag("Player") || gameObject().destroying()) return;
  if (Jill_Crawl) Jill_Crawl->SetActive(true);
  if (Jill_End) Jill_End->SetActive(true);
  scene().Destroy(&gameObject());
}
