// Sound files: the input is "fuzz.wav", played on awake into a loopback
// output (the whole file is decoded, as the windowed game does).
#include <vector>

#include "fuzz_support.h"
#include "platform/audio.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"id": "speaker", "components": [{"type": "AudioSource", "clip": "fuzz.wav", "playOnAwake": true}]}
]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunSceneWithFile(
      kScene, "fuzz.wav", fuzz::Text(data, size), 2, [](eng::Engine& e) { eng::OpenAudioLoopback(e, 8000); },
      [](eng::Engine& e) {
        std::vector<float> out(2 * 256);
        eng::RenderAudio(e, out.data(), 256);
      });
  return 0;
}
