/*
 * Entering the volume runs Scare, which plays the sound, shows the monster and starts the routines
 * that finish the scare. Unless Quieto is set, ForwardMove keeps the monster gliding.
 * Has_Enemy_Script picks the cleanup: DestroyObject removes TO_destroy after one wait, while
 * SetObjectActiveFalse hides the model first and hands over to DestroyToDestroy for the rest. The
 * scared flag stops OnTriggerEnter from running it all again.
 */
#include "events/scare_script.h"

#include "entity/scare_canvas_script.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace {
constexpr float kGlideStep = 0.03f;
constexpr float kNeckStretchGrace = 6.0f;
}  // namespace

void ScareScript::Reflect(eng::TypeBuilder<ScareScript>& t) {
  using S = ScareScript;
  t.field("_as", &S::_as)
      .field("Scare_Sound", &S::Scare_Sound)
      .field("speed", &S::speed).unit("units/s")
      .field("Monster_Model", &S::Monster_Model)
      .field("Quieto", &S::Quieto)
      .field("time_before_destruction", &S::time_before_destruction).unit("s")
      .field("Sound_Duration", &S::Sound_Duration).unit("s")
      .field("_m_m", &S::_m_m)
      .field("TO_destroy", &S::TO_destroy)
      .field("scared", &S::scared).state()
      .field("Activate_Canvas_Scare", &S::Activate_Canvas_Scare)
      .field("Canvas_Scare", &S::Canvas_Scare)
      .field("Has_Particles", &S::Has_Particles)
      .field("Has_Light", &S::Has_Light)
      .field("Jill_Trap_Animator", &S::Jill_Trap_Animator)
      .field("Has_Enemy_Script", &S::Has_Enemy_Script)
      .field("particles", &S::particles)
      .field("_light", &S::_light);
  t.op("Scare", &S::Scare);
}
ENG_REGISTER_COMPONENT(ScareScript);

void ScareScript::Start() {
  _as.Reset(gameObject().GetComponent<eng::AudioSource>());
  _m_m.Reset(Monster_Model ? &Monster_Model->transform() : nullptr);
}

void ScareScript::OnTriggerEnter(eng::GameObject& other) {
  if (other.CompareTag("Player") && !scared) Scare();
}

// The scared check sits in OnTriggerEnter, so a direct call through the op plays the scare
// whatever the flag says.
void ScareScript::Scare() {
  if (_as) _as->PlayOneShot(Scare_Sound, 1.0f);
  if (Quieto) {
    if (Monster_Model) Monster_Model->SetActive(true);
    scared = true;
  } else {
    scared = true;
    if (Monster_Model) Monster_Model->SetActive(true);
    StartRoutine(ForwardMove());
  }
  if (Activate_Canvas_Scare) {
    // The flash runs on the canvas component, so hiding the image again does not depend on this
    // object surviving.
    if (auto* canvas = Canvas_Scare ? Canvas_Scare->GetComponent<ScareCanvasScript>() : nullptr)
      canvas->StartRoutine(canvas->Scare());
  }
  if (Has_Enemy_Script) StartRoutine(DestroyObject());
  else StartRoutine(SetObjectActiveFalse());
  if (Has_Light && _light) _light->SetEnabled(false);
  if (Has_Particles && particles) particles->SetActive(true);
}

eng::Routine ScareScript::ForwardMove() {
  // One live copy: the loop is the glide restarting itself every step. It
  // ends with the scare's object (destroyed or switched off).
  for (;;) {
    if (_m_m) _m_m->Translate(transform().forward() * (speed * engine().time().deltaTime()));
    co_await eng::WaitSeconds(kGlideStep);
  }
}

eng::Routine ScareScript::SetObjectActiveFalse() {
  co_await eng::WaitSeconds(time_before_destruction);
  if (Monster_Model) Monster_Model->SetActive(false);
  StartRoutine(DestroyToDestroy());
}

// The two waits add up to Sound_Duration: with 2 s before hiding and a 5 s sound, the model goes
// at 2 s and TO_destroy 3 s later, at 5 s.
eng::Routine ScareScript::DestroyToDestroy() {
  // A difference of zero or less ends the wait at the next frame.
  co_await eng::WaitSeconds(Sound_Duration - time_before_destruction);
  if (TO_destroy) scene().Destroy(TO_destroy.get());
}

eng::Routine ScareScript::DestroyObject() {
  co_await eng::WaitSeconds(time_before_destruction);
  // An unfinished NeckStretch gets six more seconds: with time_before_destruction at 2, the
  // removal comes at 8 s instead of 2 s.
  bool stretching = Jill_Trap_Animator && Jill_Trap_Animator->normalizedTime() < 1.0f &&
                    Jill_Trap_Animator->IsInState("NeckStretch");
  if (TO_destroy) scene().Destroy(TO_destroy.get(), stretching ? kNeckStretchGrace : 0.0f);
}
