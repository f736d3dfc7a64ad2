/*
 * Runs the simulator binary through the shell and parses a trace file line by line into values.
 */
#include "trace.h"

#include <cstdlib>
#include <fstream>

namespace testsupport {

std::vector<eng::Value> ReadTrace(const std::string& path) {
  std::vector<eng::Value> out;
  // A file that cannot be opened gives an empty vector, just as an empty trace does.
  std::ifstream in(path);
  std::string line, err;
  while (std::getline(in, line)) {
    eng::Value v;
    if (eng::ParseJson(line, v, err)) out.push_back(v);
  }
  return out;
}

int RunSim(const std::string& args, const std::string& trace) {
  const std::string cmd = std::string(HORROR_BINARY) + " sim " + args + " --trace " + trace + " --quiet";
  return std::system(cmd.c_str());
}

}  // namespace testsupport
