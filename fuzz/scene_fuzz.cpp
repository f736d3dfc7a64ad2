// Scene files and the files they name: the input is a scene, optionally
// followed by a line "//@prefab" and the file "fuzz.json" it may name (as a
// prefab, an item file, clips or an animator).
// The content folder holds copies of the shipped prefabs, clips and sounds.

#include "fuzz_support.h"

namespace {

const std::string& Content() { return fuzz::ContentCopy(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& content = Content();
  const std::string dataDir = fuzz::WorkDir() + "/data";
  std::string_view in = fuzz::Text(data, size);
  constexpr std::string_view kSplit = "\n//@prefab\n";
  size_t split = in.find(kSplit);
  fuzz::WriteFile(content + "/scene.json", in.substr(0, split));
  fuzz::WriteFile(content + "/fuzz.json", split == std::string_view::npos ? "" : in.substr(split + kSplit.size()));
  fuzz::ClearDir(dataDir);
  eng::Engine engine(fuzz::Options(content, dataDir));
  fuzz::RunScene(engine, content + "/scene.json", 3);
  return 0;
}
