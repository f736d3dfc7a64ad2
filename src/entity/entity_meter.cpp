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
      .field("calmTop", &M::calmTop)
      .field("level", &M::level).state();
}
ENG_REGISTER_COMPONENT(EntityMeter);

namespace {
constexpr float kBlinkPeriod = 0.5f;
const eng::Color kCalm{0.35f, 0.85f, 0.45f, 1.0f};
const eng::Color kStir{0.95f, 0.7f, 0.12f, 1.0f};
const eng::Color kRage{0.95f, 0.12f, 0.06f, 1.0f};

eng::Color Mix(const eng::Color& a, const eng::Color& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return eng::Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}
}  // namespace

float EntityMeter::target() const {
  if (!Entity_Controller) return 0;
  if (Entity_Controller->Appearing) return 1;
  // Below the threshold nothing comes, whatever the draw: the bar stays short of red.
  const float threshold = static_cast<float>(std::max(Entity_Controller->appear_tresh, 1));
  return calmTop * std::clamp(static_cast<float>(Entity_Controller->activity) / threshold, 0.0f, 1.0f);
}

void EntityMeter::Update() {
  const float dt = engine().time().unscaledDeltaTime();
  const float want = target();
  const float step = rise * dt;
  level = std::fabs(want - level) <= step ? want : level + (want > level ? step : -step);
  if (fill) {
    fill->fillAmount = level;
    const float top = std::max(calmTop, 1e-3f);
    fill->color = level <= top ? Mix(kCalm, kStir, level / top) : Mix(kStir, kRage, (level - top) / std::max(1.0f - top, 1e-3f));
  }
  const bool coming = Entity_Controller && Entity_Controller->Appearing;
  blink_ = coming ? std::fmod(blink_ + dt, kBlinkPeriod * 2) : 0;
  if (warning && warning->activeSelf() != (coming && blink_ < kBlinkPeriod)) warning->SetActive(coming && blink_ < kBlinkPeriod);
}
