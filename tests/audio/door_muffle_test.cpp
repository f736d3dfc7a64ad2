// The shipped door between the listener and a sound: shut, its leaf muffles the sound;
// opened by the player's use, the leaf swings out of the way and the sound comes clear.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/scenes.h"
#include "support/scratch_dir.h"
#include "world/doors/door.h"

namespace {

// Builds a scene with the listener and a looping radio on opposite sides of the shipped door, then
// steps the engine through shut, open and shut again. It checks the occlusion value the source
// reports and renders no samples, so levels are not measured here. Each check follows a run of
// frames, because the leaf and the occlusion change over simulated time.
TEST(DoorOcclusion, AShutDoorMufflesAndOpeningItLiftsIt) {
  eng::EngineOptions o;
  o.quietLog = true;
  o.dataDir = testsupport::ScratchSubdir("door_data");
  eng::Engine engine(o);
  engine.prefs().OpenInMemory();
  if (!eng::OpenAudioLoopback(engine, 44100)) GTEST_SKIP() << "no OpenAL loopback on this machine";
  // contentDir keeps its default, unlike in the audio rig, so the door prefab and the hum come
  // from there; only the scene file is scratch.
  const std::string scene = testsupport::ScratchSubdir("door_scene") + "/door.json";
  std::ofstream(scene) << R"({"objects": [
      {"id": "ear", "tag": "Viewpoint", "position": [0, 1.6, -3], "components": [{"type": "AudioListener"}]},
      {"id": "door", "prefab": "prefabs/door.json", "position": [0, 0, 0]},
      {"id": "radio", "position": [0, 1.6, 3], "components": [{"type": "AudioSource", "clip": "sounds/ambient_hum.wav",
        "loop": true, "spatialBlend": 1, "maxDistance": 20}]}]})";
  ASSERT_TRUE(engine.scenes().LoadFileNow(scene)) << engine.log().lastLine();
  ASSERT_EQ(engine.log().configErrors(), 0) << engine.log().lastLine();
  auto* radio = engine.scene()->FindById("radio")->GetComponent<eng::AudioSource>();
  radio->Play();
  // 30 frames of 0.02 s give 0.6 s for the occlusion to reach its full value.
  for (int i = 0; i < 30; ++i) engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(radio->occlusion(), 1.0f) << "shut";
  engine.scene()->FindById("door")->GetComponent<Door>()->InteractDoor(0);
  // 3 s, enough for the leaf to finish its swing and the occlusion to fall to exactly 0.
  for (int i = 0; i < 150; ++i) engine.Frame(0.02f);
  EXPECT_EQ(engine.scene()->FindById("door")->GetComponent<Door>()->state, 1);
  EXPECT_FLOAT_EQ(radio->occlusion(), 0.0f) << "open";
  // The same call as before shuts the door, since it is now open.
  engine.scene()->FindById("door")->GetComponent<Door>()->InteractDoor(0);
  for (int i = 0; i < 150; ++i) engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(radio->occlusion(), 1.0f) << "shut again";
}

}  // namespace
