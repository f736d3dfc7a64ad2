// Stand-in for the lights module's registration, built into the render tests
// only while src/platform/lights.cpp is not on this branch (cmake/render.cmake).
#include "platform/lights.h"

#include "platform/loader.h"
#include "platform/scene.h"

ENG_ENUM(eng::LightType, "Point", "Spot", "Directional");

namespace eng {

void Light::Reflect(TypeBuilder<Light>& t) {
  t.field("type", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle);
}
ENG_REGISTER_COMPONENT(Light);

void SceneLighting::SetFogColor(Color c) { fogColor = c; }
// The result is dereferenced unchecked, so GetSystem must return a SceneLighting for this scene.
SceneLighting& LightingOf(Scene& scene) { return *scene.GetSystem<SceneLighting>(); }

// The constant is there for its initialiser, which registers the factory during static
// initialisation.
static const bool kLighting = RegisterSceneSystem(
    [](Scene& s) -> std::unique_ptr<SceneSystem> { return std::make_unique<SceneLighting>(s); });

// Each key is optional, and an absent one leaves its field as it was: {"density": 0.1} can change
// fogDensity alone.
static const bool kFog = RegisterSceneSection("fog", [](Scene& scene, const Value& v, const std::string&, Log&) {
  SceneLighting& l = LightingOf(scene);
  std::string err;
  if (const Value* e = v.Find("enabled")) SetBool(l.fogEnabled, *e, err);
  if (const Value* c = v.Find("color")) SetColor(l.fogColor, *c, err);
  if (const Value* d = v.Find("density")) {
    double x;
    // SetFloat fills a double, narrowed here to the float field. x starts uninitialised, so it is
    // read only after SetFloat reports success.
    if (SetFloat(x, *d, err)) l.fogDensity = static_cast<float>(x);
  }
  if (const Value* a = v.Find("ambient")) SetColor(l.ambient, *a, err);
});

}  // namespace eng
