// Simulator input scripts: the input is a script run by the simulator on a
// small scene for a tenth of a second at its own frame time.
#include "fuzz_support.h"
#include "app/sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script = fuzz::WorkDir() + "/script.json";
  const std::string dir = fuzz::WorkDir() + "/data";
  fuzz::ClearDir(dir);
  fuzz::WriteFile(script, fuzz::Text(data, size));
  eng::SimOptions opt;
  opt.scene = std::string(HORROR_TEST_FIXTURES) + "/flow/saved_chapter.json";
  opt.script = script;
  opt.seconds = 0.1;
  opt.dataDir = dir;
  opt.quiet = true;
  (void)eng::RunSimulator(opt);
  return 0;
}
