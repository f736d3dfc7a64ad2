#include "platform/lights.h"

#include "platform/engine.h"
#include "platform/loader.h"

namespace eng {

// "type" names the component in scene files, so the kind of lamp is "lightType".
void Light::Reflect(TypeBuilder<Light>& t) {
  t.field("lightType", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle);
}

// A lamp switched on or off is what a player sees first, so the trace shows
// changes of the component's own flag (an object switched off traces itself).
void Light::TraceEnabled() {
  if (enabled() == tracedEnabled_) return;
  tracedEnabled_ = enabled();
  engine().trace().Begin("light").Str("object", gameObject().traceName()).Bool("enabled", tracedEnabled_).End();
}

void Light::OnEnable() { TraceEnabled(); }
void Light::OnDisable() { TraceEnabled(); }

void SceneLighting::SetFogColor(Color c) {
  if (c == fogColor) return;
  fogColor = c;
  scene().engine().trace().Begin("fog").Val("color", Value(Value::Array{Value(c.r), Value(c.g), Value(c.b)})).End();
}

SceneLighting& LightingOf(Scene& scene) { return *scene.GetSystem<SceneLighting>(); }

namespace {

void LoadFogSection(Scene& scene, const Value& section, const std::string& file, Log& log) {
  SceneLighting& L = LightingOf(scene);
  if (!section.IsObject()) {
    log.ConfigError(file, "", "fog", std::string("expected an object, got ") + section.TypeName());
    return;
  }
  for (const auto& [key, v] : section.AsObject()) {
    std::string err;
    bool ok = true;
    if (key == "enabled") {
      ok = SetBool(L.fogEnabled, v, err);
    } else if (key == "color") {
      ok = SetColor(L.fogColor, v, err);
    } else if (key == "density") {
      double d = 0;
      ok = SetFloat(d, v, err) && d >= 0;
      if (ok) L.fogDensity = static_cast<float>(d);
      else if (err.empty()) err = "a density is 0 or more";
    } else if (key == "ambient") {
      ok = SetColor(L.ambient, v, err);
    } else {
      ok = false;
      err = "unknown key (enabled, color, density, ambient)";
    }
    if (!ok) log.ConfigError(file, "", "fog." + key, err);
  }
}

}  // namespace

ENG_REGISTER_COMPONENT(Light);

static const bool kLightingSystem = RegisterSceneSystem(
    [](Scene& s) -> std::unique_ptr<SceneSystem> { return std::make_unique<SceneLighting>(s); });
static const bool kFogSection = RegisterSceneSection("fog", LoadFogSection);

}  // namespace eng
