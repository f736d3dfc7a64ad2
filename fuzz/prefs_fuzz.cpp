// The preference store: the input is prefs.json as the game finds it at start.
#include "fuzz_support.h"
#include "platform/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzz::WorkDir() + "/data";
  fuzz::ClearDir(dir);
  fuzz::WriteFile(dir + "/prefs.json", fuzz::Text(data, size));
  eng::Engine engine(fuzz::Options(HORROR_CONTENT_DIR, dir));
  eng::Prefs& prefs = engine.prefs();
  prefs.Open(dir + "/prefs.json");
  // Every value read back, then a write and a fresh open of what was written.
  for (const char* key : {"LoadGame", "Quality", "Volume", "Language", "Sensitivity"}) {
    (void)prefs.GetInt(key);
    (void)prefs.GetFloat(key);
    (void)prefs.GetString(key);
  }
  prefs.SetInt("LoadGame", 1);
  prefs.Open(dir + "/prefs.json");
  return 0;
}
