// Light switches, flickering lamps, the flashlight and the music box.
#include <gtest/gtest.h>

#include "tests/enemies/level_fixture.h"
#include "platform/audio.h"
#include "platform/lights.h"
#include "world/staging/flashlight_script.h"
#include "world/staging/light_flicker_script.h"
#include "world/staging/music_box_script.h"
#include "world/staging/on_off_light_script.h"

using stalker_test::Level;

// The switch must bring back 2.5 after the lamp has been at 0, so the intensity has to be
// remembered outside the lamp's current value. On flips together with the light.
TEST(LightSwitch, TogglesBetweenSceneIntensityAndDarkAndClicksEveryTime) {
  Level l;
  ASSERT_TRUE(l.Load("world/lights.json"));
  l.Frames(1);
  auto* lamp = l.Get<eng::Light>("lamp");
  auto* sw = l.Get<OnOffLightScript>("switch");
  EXPECT_FLOAT_EQ(lamp->intensity, 2.5f);
  sw->ChangeLightState();
  EXPECT_FLOAT_EQ(lamp->intensity, 0.0f);
  EXPECT_FALSE(sw->On);
  sw->ChangeLightState();
  EXPECT_FLOAT_EQ(lamp->intensity, 2.5f);
  EXPECT_TRUE(sw->On);
  // Two toggles give two clicks, so switching off sounds just as switching on does.
  EXPECT_EQ(l.Count({"\"sound\"", "\"object\":\"switch\"", "click.wav"}), 2);
}

// The lamp reads 0 once the scripts have run, yet the first toggle gives 3.0. The lit value
// therefore can't be taken from the lamp at the moment of the toggle.
TEST(LightSwitch, PresetDarkLampLightsAtItsSceneIntensity) {
  Level l;
  ASSERT_TRUE(l.Load("world/lights.json"));
  l.Frames(1);
  auto* lamp = l.Get<eng::Light>("darkLamp");
  EXPECT_FLOAT_EQ(lamp->intensity, 0.0f);
  // Twenty more frames show that the lamp stays dark until somebody uses the switch.
  l.Frames(20);
  EXPECT_FLOAT_EQ(lamp->intensity, 0.0f);
  l.Get<OnOffLightScript>("darkSwitch")->ChangeLightState();
  EXPECT_FLOAT_EQ(lamp->intensity, 3.0f);
  EXPECT_TRUE(l.Get<OnOffLightScript>("darkSwitch")->On);
}

TEST(LightSwitch, LampWhoseObjectIsOffOnlyClicks) {
  Level l;
  ASSERT_TRUE(l.Load("world/lights.json"));
  l.Frames(1);
  auto* sw = l.Get<OnOffLightScript>("offSwitch");
  auto* lamp = l.Obj("offLamp")->GetComponent<eng::Light>();
  float before = lamp->intensity;
  sw->ChangeLightState();
  EXPECT_FLOAT_EQ(lamp->intensity, before);
  // On follows the switch rather than the lamp: it turns true although the intensity has not
  // moved.
  EXPECT_TRUE(sw->On);
  EXPECT_EQ(l.Count({"\"sound\"", "\"object\":\"offSwitch\""}), 1);
}

// The light's range carries the phase: 7 is lit and 0 is dark. Each frame is compared with the
// last seen range, and a difference closes one phase and starts timing the next.
TEST(LightFlicker, StartsLitAndAlternatesPhasesOfPointThreeToTwoSeconds) {
  Level l;
  ASSERT_TRUE(l.Load("world/lights.json"));
  auto* light = l.Get<eng::Light>("flicker");
  l.Frames(1);
  EXPECT_FLOAT_EQ(light->range, 7.0f);  // the first phase is lit
  float last = light->range;
  double changedAt = l.Now();
  int phases = 0;
  for (int i = 0; i < 3000; ++i) {
    l.Frames(1);
    if (light->range != last) {
      double len = l.Now() - changedAt;
      EXPECT_GE(len, 0.3 - 1e-6);
      // A change is noticed only after a whole frame, so a phase of 2.0 seconds may be measured up
      // to one kDt longer. The 1e-6 absorbs rounding.
      EXPECT_LE(len, 2.0 + stalker_test::kDt + 1e-6);
      EXPECT_EQ(light->range, last == 0.0f ? 7.0f : 0.0f);  // lit and dark alternate
      last = light->range;
      changedAt = l.Now();
      ++phases;
    }
  }
  // Without this count the test would pass on a light that never changes, because the checks above
  // run only at a change.
  EXPECT_GT(phases, 20);
}

TEST(Flashlight, StartsOnWhateverTheLightAndTogglesIt) {
  Level l;
  ASSERT_TRUE(l.Load("world/lights.json"));
  auto* light = l.Get<eng::Light>("flash");
  // Switching the light off before the first frame makes flag and light disagree. The first toggle
  // then clears the flag and leaves the light off; the second sets both on.
  light->SetEnabled(false);
  l.Frames(1);
  auto* fl = l.Get<FlashlightScript>("flash");
  EXPECT_TRUE(fl->FlashLight_ON);
  fl->ChangeFlashLightState();  // the first toggle switches off
  EXPECT_FALSE(fl->FlashLight_ON);
  EXPECT_FALSE(light->enabled());
  fl->ChangeFlashLightState();
  EXPECT_TRUE(fl->FlashLight_ON);
  EXPECT_TRUE(light->enabled());
}

TEST(MusicBox, SilencesTheAmbientMusicUntilStartMusicAgainEnds) {
  Level l;
  ASSERT_TRUE(l.Load("world/lights.json"));
  l.Frames(1);
  auto* box = l.Get<MusicBoxScript>("musicBox");
  auto* ambient = l.Get<eng::AudioSource>("ambient");
  box->PlayMBMusic();
  EXPECT_FLOAT_EQ(ambient->volume, 0.0f);
  EXPECT_EQ(l.Count({"\"sound\"", "ding.wav", "\"mode\":\"play\""}), 1);
  l.Seconds(5);
  EXPECT_FLOAT_EQ(ambient->volume, 0.0f);  // nothing restores it by itself
  eng::Value none;
  // The op is called by name with an empty value, so renaming it breaks this call at run time, not
  // at compile time.
  box->typeInfo()->FindOp("StartMusicAgain")->call(box, none);
  // The two waits bracket the return of the music: still silent at 2.9 seconds after the call,
  // back at full volume by 3.1.
  l.Seconds(2.9);
  EXPECT_FLOAT_EQ(ambient->volume, 0.0f);
  l.Seconds(0.2);
  EXPECT_FLOAT_EQ(ambient->volume, 1.0f);
}

TEST(MusicBox, SoundAfterTimeWaitsScaledSeconds) {
  Level l;
  ASSERT_TRUE(l.Load("world/lights.json"));
  l.Frames(1);
  auto* box = l.Get<MusicBoxScript>("musicBox");
  box->PlaySoundAfterTime(1.0f);
  l.Seconds(0.5);
  // If the wait counted real time, 0.5 + 3 seconds would already have passed the 1 second asked
  // for and the sound would be logged.
  l.engine.time().SetTimeScale(0);  // paused: the wait stands still
  l.Seconds(3);
  EXPECT_EQ(l.Count("ding.wav"), 0);
  l.engine.time().SetTimeScale(1);
  // Scaled time is now 0.5 + 0.4 = 0.9, just short of 1; the next 0.2 takes it to 1.1 and the
  // sound plays.
  l.Seconds(0.4);
  EXPECT_EQ(l.Count("ding.wav"), 0);
  l.Seconds(0.2);
  EXPECT_EQ(l.Count("ding.wav"), 1);
}
