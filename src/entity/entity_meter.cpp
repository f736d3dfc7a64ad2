/*
 * Turns the controller's activity and warning into a bar, a colour and a blinking mark, without
 * changing the controller. Update moves the shown level toward target(), colours it by phase() and
 * blinks the mark while hideCalled() holds. With no controller the bar sinks to empty and stays
 * calm.
 */
#include "entity/entity_meter.h"

#include <algorithm>
#include <cmath>

#include "entity/entity_controller_script.h"
#include "platform/engine.h"

void EntityMeter::Reflect(eng::TypeBuilder<EntityMeter>& t) {
  using M = EntityMeter;
  t.field("Entity_Controller", &M::Entity_Controller)
      .field("fill", &M::fill)
      .field("warning", &M::warning)
      .field("rise", &M::rise).unit("1/s")
      .field("fall", &M::fall).unit("1/s")
      .field("calmTop", &M::calmTop)
      .field("hideLead", &M::hideLead).unit("s")
      .field("level", &M::level).state();
}
ENG_REGISTER_COMPONENT(EntityMeter);

namespace {
constexpr float kBlinkPeriod = 0.5f;
const eng::Color kDim{0.2f, 0.55f, 0.3f, 1.0f};
const eng::Color kCalm{0.35f, 0.9f, 0.45f, 1.0f};
const eng::Color kStir{0.95f, 0.6f, 0.1f, 1.0f};
const eng::Color kRage{0.95f, 0.12f, 0.06f, 1.0f};

eng::Color Mix(const eng::Color& a, const eng::Color& b, float t) {
  // Lets callers pass a ratio above 1, as happens while a high level is still sinking.
  t = std::clamp(t, 0.0f, 1.0f);
  return eng::Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}
}  // namespace

int EntityMeter::phase() const {
  const EntityControllerScript* c = Entity_Controller.get();
  if (!c) return 0;
  if (c->Appearing) return c->warningRemaining() > 0 ? 1 : 2;
  // Strictly greater: activity equal to the threshold fills the bar to calmTop but stays calm.
  return c->activity > c->appear_tresh ? 1 : 0;
}

float EntityMeter::target() const {
  const EntityControllerScript* c = Entity_Controller.get();
  if (!c) return 0;
  const float top = std::clamp(calmTop, 0.0f, 1.0f);
  // With calmTop 0.6, a warning half gone gives 0.6 + 0.4 * 0.5 = 0.8.
  if (c->Appearing) return top + (1.0f - top) * c->warningProgress();
  // At least 1, so a zero threshold cannot divide by zero.
  const float threshold = static_cast<float>(std::max(c->appear_tresh, 1));
  return top * std::clamp(static_cast<float>(c->activity) / threshold, 0.0f, 1.0f);
}

bool EntityMeter::hideCalled() const {
  const EntityControllerScript* c = Entity_Controller.get();
  if (!c || !c->Appearing) return false;
  const float left = c->warningRemaining();
  return left <= 0 || left <= hideLead;
}

void EntityMeter::Update() {
  const float dt = engine().time().unscaledDeltaTime();
  const float want = target();
  const float step = (want > level ? rise : fall) * dt;
  // Lands exactly on the target once the gap fits in one step, so the level never overshoots. At a
  // fall of 0.3, sinking from 0.6 to empty takes two seconds.
  level = std::fabs(want - level) <= step ? want : level + (want > level ? step : -step);
  const int now = phase();
  if (fill) {
    fill->fillAmount = level;
    const float top = std::max(calmTop, 1e-3f);
    const EntityControllerScript* c = Entity_Controller.get();
    fill->color = now == 0   ? Mix(kDim, kCalm, level / top)
                  : now == 2 ? kRage
                             : Mix(kStir, kRage, c && c->Appearing ? c->warningProgress() : 0.0f);
  }
  const bool hide = hideCalled();
  // One cycle lasts a second, lit for its first half; the reset makes the next call start lit.
  blink_ = hide ? std::fmod(blink_ + dt, kBlinkPeriod * 2) : 0;
  if (warning && warning->activeSelf() != (hide && blink_ < kBlinkPeriod)) warning->SetActive(hide && blink_ < kBlinkPeriod);
}
