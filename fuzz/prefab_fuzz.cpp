// Prefab expansion: the input is the prefab file "prefabs/fuzz.json", which a
// scene uses four times; it may use itself, the shipped prefabs (copied into
// the content folder) or any of them many times over. The expansion must stay
// within the scene's object and prefab-byte limits, quickly.

#include "fuzz_support.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"id": "a", "prefab": "prefabs/fuzz.json"},
  {"id": "b", "prefab": "prefabs/fuzz.json", "position": [2, 0, 0]},
  {"id": "c", "prefab": "prefabs/fuzz.json", "parent": "a"},
  {"id": "d", "prefab": "prefabs/fuzz.json", "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]}
]})";

const std::string& Content() {
  static const std::string dir = [] {
    const std::string& d = fuzz::ContentCopy();
    fuzz::WriteFile(d + "/scene.json", kScene);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& content = Content();
  const std::string dataDir = fuzz::WorkDir() + "/data";
  fuzz::WriteFile(content + "/prefabs/fuzz.json", fuzz::Text(data, size));
  fuzz::ClearDir(dataDir);
  eng::Engine engine(fuzz::Options(content, dataDir));
  fuzz::RunScene(engine, content + "/scene.json", 1);
  return 0;
}
