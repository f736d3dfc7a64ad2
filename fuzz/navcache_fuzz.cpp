// The navigation cache: a small scene is baked once; each input then stands
// in for its cache file in the data directory, and the scene loads again
// with an agent that asks the mesh for a path. The freshly baked file is the
// seed (put into the first corpus directory), so the seed always has the
// cache's current layout.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz_support.h"

namespace {

constexpr const char* kScene = R"({"objects": [
  {"id": "floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [12, 1, 12]}]},
  {"id": "wall", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [6, 2, 1]}]},
  {"id": "agent", "position": [0, 0, -4], "components": [
    {"type": "NavAgent", "speed": 3.5, "radius": 0.4, "height": 1.8, "destination": [0, 0, 4]}]}
]})";

// The cache file's name: the one the bake wrote.
const std::string& CacheName() {
  static const std::string name = [] {
    const std::string content = fuzz::WorkDir() + "/content";
    const std::string dir = fuzz::WorkDir() + "/data";
    fuzz::WriteFile(content + "/scene.json", kScene);
    std::filesystem::create_directories(dir);
    {
      eng::Engine engine(fuzz::Options(content, dir));
      fuzz::RunScene(engine, content + "/scene.json", 1);
    }
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".bin") return e.path().filename().string();
    std::fprintf(stderr, "the scene baked no navigation cache\n");
    std::abort();
  }();
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::string baked = fuzz::WorkDir() + "/data/" + CacheName();
  for (int i = 1; i < *argc; ++i) {
    const char* arg = (*argv)[i];
    struct stat st;
    if (arg[0] == '-' || ::stat(arg, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    std::ifstream in(baked, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    fuzz::WriteFile(std::string(arg) + "/baked.bin", bytes.str());
    break;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& name = CacheName();
  const std::string content = fuzz::WorkDir() + "/content";
  const std::string dir = fuzz::WorkDir() + "/data";
  fuzz::ClearDir(dir);
  fuzz::WriteFile(dir + "/" + name, fuzz::Text(data, size));
  eng::Engine engine(fuzz::Options(content, dir));
  fuzz::RunScene(engine, content + "/scene.json", 3);
  return 0;
}
