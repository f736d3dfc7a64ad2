// Lights and the scene's fog: data for the renderer and the trace.
#pragma once

#include "platform/math.h"
#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/scene.h"

// Light types by name in scene files: "Point", "Spot", "Directional".

namespace eng {

enum class LightType { Point, Spot, Directional };
}  // namespace eng
ENG_ENUM(eng::LightType, "Point", "Spot", "Directional");
namespace eng {

// A lamp. `enabled` is the component's flag.
class Light : public Component {
 public:
  static void Reflect(TypeBuilder<Light>& t);
  LightType type = LightType::Point;
  Color color = Color::White();
  float intensity = 1.0f;
  float range = 10.0f;
  float spotAngle = 30.0f;  // full cone, degrees

  // Switching a lit lamp on or off appears in the trace ("light": object, enabled).
  void Awake() override { tracedEnabled_ = enabled(); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  void TraceEnabled();
  bool tracedEnabled_ = true;
};

// The scene's fog and ambient light (scene file section "fog", docs/animation.md).
class SceneLighting : public SceneSystem {
 public:
  explicit SceneLighting(Scene& s) : SceneSystem(s) {}
  bool fogEnabled = false;
  Color fogColor{0.02f, 0.02f, 0.03f, 1};
  float fogDensity = 0.05f;
  Color ambient{0.05f, 0.05f, 0.06f, 1};
  // Changes the fog colour; the trace sees every change ("fog": color).
  void SetFogColor(Color c);
};

SceneLighting& LightingOf(Scene& scene);

}  // namespace eng
