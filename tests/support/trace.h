// Reading a trace the simulator wrote (docs/sim.md): one JSON object a line.
#pragma once

#include <string>
#include <vector>

#include "platform/value.h"

namespace testsupport {

// Every line of the file at `path` that parses, in order.
std::vector<eng::Value> ReadTrace(const std::string& path);

// Runs `horror sim` with `args` (appended to the command as they are), its trace in `trace`;
// the simulator's exit status.
int RunSim(const std::string& args, const std::string& trace);

}  // namespace testsupport
