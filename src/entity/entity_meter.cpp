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
      .field("level", &M::level).state();
}
ENG_REGISTER_COMPONENT(EntityMeter);

namespace {
constexpr float kTopActivity = 10.0f;  // the highest activity a draw gives
constexpr float kBlinkPeriod = 0.5f;
const eng::Color kCalm{0.35f, 0.85f, 0.45f, 1.0f};
const eng::Color kRage{0.95f, 0.12f, 0.06f, 1.0f};
}  // namespace

float EntityMeter::target() const {
  if (!Entity_Controller) return 0;
  if (Entity_Controller->Appearing) return 1;
  return std::clamp(static_cast<float>(Entity_Controller->activity) / kTopActivity, 0.0f, 1.0f);
}

void EntityMeter::Update() {
  const float dt = engine().time().unscaledDeltaTime();
  const float want = target();
  const float step = rise * dt;
  level = std::fabs(want - level) <= step ? want : level + (want > level ? step : -step);
  if (fill) {
    fill->fillAmount = level;
    fill->color = eng::Color{kCalm.r + (kRage.r - kCalm.r) * level, kCalm.g + (kRage.g - kCalm.g) * level,
                             kCalm.b + (kRage.b - kCalm.b) * level, 1.0f};
  }
  const bool coming = Entity_Controller && Entity_Controller->Appearing;
  blink_ = coming ? std::fmod(blink_ + dt, kBlinkPeriod * 2) : 0;
  if (warning && warning->activeSelf() != (coming && blink_ < kBlinkPeriod)) warning->SetActive(coming && blink_ < kBlinkPeriod);
}
