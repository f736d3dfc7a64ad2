#include "scratch_dir.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace testsupport {
namespace {

struct Scratch {
  std::string dir;
  Scratch() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/horror-test-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
      std::perror("horror tests: cannot make a scratch directory");
      std::abort();
    }
    dir = tmpl;
    setenv("TEST_TMPDIR", dir.c_str(), 1);
    // A game or simulator the tests start without --data-dir keeps its
    // preferences and saves here too, never in the user's home.
    setenv("XDG_DATA_HOME", (dir + "/xdg-data").c_str(), 1);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Scratch& Instance() {
  static Scratch s;
  return s;
}

// Made while the program starts, so TEST_TMPDIR is set before any test asks
// for ::testing::TempDir().
const bool made = (Instance(), true);

}  // namespace

const std::string& ScratchDir() { return Instance().dir; }

std::string ScratchSubdir(const std::string& name) {
  std::string d = ScratchDir() + "/" + name;
  std::error_code ec;
  std::filesystem::create_directories(d, ec);
  return d;
}

}  // namespace testsupport
