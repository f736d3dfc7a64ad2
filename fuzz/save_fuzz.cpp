// The saved game: the input is save.xml, restored into the savable chapter
// of the test fixtures as "continue" does it.
#include "fuzz_support.h"
#include "platform/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzz::WorkDir() + "/data";
  fuzz::ClearDir(dir);
  fuzz::WriteFile(dir + "/save.xml", fuzz::Text(data, size));
  eng::Engine engine(fuzz::Options(HORROR_CONTENT_DIR, dir));
  engine.prefs().OpenInMemory();
  engine.prefs().Seed("LoadGame", 1);
  fuzz::RunScene(engine, std::string(HORROR_TEST_FIXTURES) + "/flow/saved_chapter.json", 2);
  return 0;
}
