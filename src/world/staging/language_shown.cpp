/*
 * Matches the object's language code against the device's when it awakes, and switches the whole
 * object on or off by the result.
 */
#include "world/staging/language_shown.h"

#include "platform/device.h"
#include "platform/engine.h"

void LanguageShown::Reflect(eng::TypeBuilder<LanguageShown>& t) {
  t.field("language", &LanguageShown::language);
}
ENG_REGISTER_COMPONENT(LanguageShown);

void LanguageShown::Awake() {
  const eng::Language l = engine().device().language();
  const char* code = l == eng::Language::Portuguese ? "pt" : l == eng::Language::Spanish ? "es" : "en";
  // A code other than the three above matches no device, so its object stays hidden.
  gameObject().SetActive(language == code);
}
