// The navigation cache: a small scene is baked once; each input then stands
// in for its cache file in the data directory, and the scene loads again
// with an agent that asks the mesh for a path. The freshly baked file is the
// seed (put into the first corpus directory), so the seed always has the
// cache's current layout. Before it is written, the input's header is
// mended: the payload's size and checksum are set to match it, so that the
// mutations reach the mesh's own checks (and Detour, past any they miss)
// instead of stopping at the checksum, as a damaged block rewritten whole,
// or a hand in the data directory, would.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz_support.h"

namespace {

// Two tiles (the mesh's edges between them are links to a neighbour), a
// wall the path turns round through a gap, and an agent sent across. Small,
// so that the bake after a refused input stays quick.
constexpr const char* kScene = R"({"objects": [
  {"id": "floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [14, 1, 8]}]},
  {"id": "wall", "position": [0, 1, -1], "components": [{"type": "BoxCollider", "size": [1, 2, 6]}]},
  {"id": "agent", "position": [-5, 0, 0], "components": [
    {"type": "NavAgent", "speed": 3.5, "radius": 0.4, "height": 1.8, "destination": [5, 0, 0]}]}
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

namespace {

// The cache header's layout: the payload's size at 16, its checksum
// (FNV-1a, 64 bits) at 32, the payload from 40.
constexpr size_t kSizeAt = 16, kChecksumAt = 32, kPayloadAt = 40;

std::string Mended(const uint8_t* data, size_t size) {
  std::string bytes(fuzz::Text(data, size));
  if (bytes.size() < kPayloadAt) return bytes;
  const uint32_t payload = static_cast<uint32_t>(bytes.size() - kPayloadAt);
  std::memcpy(&bytes[kSizeAt], &payload, sizeof payload);
  uint64_t h = 1469598103934665603ull;
  for (size_t i = kPayloadAt; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  std::memcpy(&bytes[kChecksumAt], &h, sizeof h);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& name = CacheName();
  const std::string content = fuzz::WorkDir() + "/content";
  const std::string dir = fuzz::WorkDir() + "/data";
  fuzz::ClearDir(dir);
  fuzz::WriteFile(dir + "/" + name, Mended(data, size));
  eng::Engine engine(fuzz::Options(content, dir));
  fuzz::RunScene(engine, content + "/scene.json", 5);
  return 0;
}
