// Clip and animator files: the input is written as "fuzz.json", which the
// scene's clip player reads as clips and its animator as a controller.
#include "fuzz_support.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"id": "door", "components": [
    {"type": "ClipPlayer", "clips": ["fuzz.json"], "playAutomatically": "open"},
    {"type": "Animator", "controller": "fuzz.json"}]},
  {"id": "body", "name": "Body", "parent": "door"},
  {"id": "hinge", "name": "Hinge", "parent": "door", "components": [{"type": "Light", "intensity": 1}]},
  {"id": "head", "name": "Head", "parent": "body", "position": [0, 1.7, 0]}
]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunSceneWithFile(kScene, "fuzz.json", fuzz::Text(data, size), 5);
  return 0;
}
