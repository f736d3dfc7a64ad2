#include "entity/scare_canvas_script.h"

#include "platform/engine.h"
#include "platform/scene.h"

namespace {
// The effect lasts this long overall, in periods of this length.
constexpr float kInterferenceLength = 2.0f;
constexpr float kInterferencePeriod = 0.3f;
}  // namespace

void ScareCanvasScript::Reflect(eng::TypeBuilder<ScareCanvasScript>& t) {
  t.field("ImageScare", &ScareCanvasScript::ImageScare)
      .field("_time", &ScareCanvasScript::_time).unit("s")
      .field("Imagem_Inter", &ScareCanvasScript::Imagem_Inter)
      .field("Interferencias", &ScareCanvasScript::Interferencias)
      .field("_clock", &ScareCanvasScript::_clock).state()
      .field("_image_clock", &ScareCanvasScript::_image_clock).state();
  t.op("ScarePlayer", &ScareCanvasScript::ScarePlayer).op("Interferencia", &ScareCanvasScript::Interferencia);
}
ENG_REGISTER_COMPONENT(ScareCanvasScript);

eng::Routine ScareCanvasScript::Scare() {
  if (ImageScare) ImageScare->SetActive(true);
  co_await eng::WaitSeconds(_time);
  if (ImageScare) ImageScare->SetActive(false);
}

void ScareCanvasScript::ScarePlayer() { StartRoutine(Scare()); }

void ScareCanvasScript::Interferencia() {
  if (interfering_) {
    // One copy at a time: a second call only starts the two seconds over.
    _clock = 0;
    _image_clock = 0;
    return;
  }
  if (Interferencias.size() < 2 && !reportedSprites_) {
    reportedSprites_ = true;
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "Interferencias",
                               "the interference effect needs two sprites");
  }
  StartRoutine(InterferenciaRoutine());
}

void ScareCanvasScript::OnDisable() {
  // Switching the overlay off stops the effect's routine with it.
  if (!gameObject().activeInHierarchy()) interfering_ = false;
}

// One step a frame, so the effect never holds up the frame loop.
eng::Routine ScareCanvasScript::InterferenciaRoutine() {
  interfering_ = true;
  if (ImageScare) ImageScare->SetActive(true);
  _clock = 0;
  _image_clock = 0;
  size_t next = 0;
  while (_clock < kInterferenceLength) {
    if (_image_clock < kInterferencePeriod) {
      if (Imagem_Inter && !Interferencias.empty()) Imagem_Inter->sprite = Interferencias[next % Interferencias.size()];
      next = next == 0 ? 1 : 0;
    } else {
      _image_clock = 0;
    }
    co_await eng::NextFrame();
    float dt = engine().time().deltaTime();
    _clock += dt;
    _image_clock += dt;
  }
  if (ImageScare) ImageScare->SetActive(false);
  interfering_ = false;
}
