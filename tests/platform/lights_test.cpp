/*
 * Checks how a scene file sets up fog and lamps and which later changes reach the trace. Each test
 * loads a scene into its own rig, reads the lighting kept for the scene or the Light on a named
 * object, and counts matching trace lines. The counts cover everything since the rig was made, so
 * the order of the steps matters: a change made before a count is part of it.
 */
#include <gtest/gtest.h>

#include "tests/platform/anim_rig.h"
#include "platform/lights.h"

namespace {

TEST(Lights, FogSectionAndLampsFromTheSceneFile) {
  AnimRig r;
  eng::Scene& s = r.Load("lights_scene.json");
  EXPECT_EQ(r.engine.log().configErrors(), 0) << r.engine.log().lastLine();
  eng::SceneLighting& fog = eng::LightingOf(s);
  EXPECT_TRUE(fog.fogEnabled);
  EXPECT_EQ(fog.fogColor, (eng::Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_FLOAT_EQ(fog.fogDensity, 0.08f);
  // The expected value is 16 of 255, about 0.0627. The small tolerance allows for float rounding.
  EXPECT_NEAR(fog.ambient.r, 16 / 255.0f, 1e-6);
  auto* lamp = r.Obj("lamp").GetComponent<eng::Light>();
  EXPECT_EQ(lamp->type, eng::LightType::Spot);
  EXPECT_FLOAT_EQ(lamp->spotAngle, 45);
  EXPECT_FLOAT_EQ(lamp->intensity, 2);
  EXPECT_FLOAT_EQ(lamp->range, 6);
  EXPECT_EQ(lamp->color, (eng::Color{1, 0.5f, 0, 1}));
  fog.SetFogColor(eng::Color::White());
  // The second call sets the colour that is already there and must add no line. The count of 1
  // also shows that loading the fog section traced nothing.
  fog.SetFogColor(eng::Color::White());
  EXPECT_EQ(r.Count("\"ev\":\"fog\""), 1);
}

TEST(Lights, EnabledChangesAreTracedOnce) {
  AnimRig r;
  r.Load("lights_scene.json");
  EXPECT_EQ(r.Count("\"ev\":\"light\""), 0);  // waking up is no change
  auto* lamp = r.Obj("lamp").GetComponent<eng::Light>();
  lamp->SetEnabled(false);
  lamp->SetEnabled(true);
  // Switching the object off and on leaves the light's own enabled flag alone, so the count for
  // "torch" stays at 0 although the lamp goes dark and lights again.
  r.Obj("torch").SetActive(false);  // the object's own trace line says it
  r.Obj("torch").SetActive(true);
  EXPECT_EQ(r.Count("\"ev\":\"light\",\"object\":\"lamp\",\"enabled\":false"), 1);
  EXPECT_EQ(r.Count("\"ev\":\"light\",\"object\":\"lamp\",\"enabled\":true"), 1);
  EXPECT_EQ(r.Count("\"ev\":\"light\",\"object\":\"torch\""), 0);
  // A lamp the scene file leaves off traces its first switching on.
  r.Obj("spare").GetComponent<eng::Light>()->SetEnabled(true);
  EXPECT_EQ(r.Count("\"ev\":\"light\",\"object\":\"spare\",\"enabled\":true"), 1);
}

TEST(Lights, BadFogValuesAreEachReportedAndTheGoodOnesKept) {
  AnimRig r;
  eng::Scene& s = r.Load("bad_fog_scene.json");
  // Each bad value counts as one error, and none of them stops the scene from loading: its
  // lighting can still be read below.
  EXPECT_EQ(r.engine.log().configErrors(), 3);
  EXPECT_FALSE(eng::LightingOf(s).fogEnabled);
  EXPECT_EQ(eng::LightingOf(s).fogColor, (eng::Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_FLOAT_EQ(eng::LightingOf(s).fogDensity, 0.05f);
}

}  // namespace
