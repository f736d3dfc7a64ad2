// Where the game's content lies, found from the running executable rather than
// from the source tree it was built in:
//   1. <executable's directory>/content   (the build tree links it there; a
//      portable copy can carry it beside the binary)
//   2. <executable's directory>/../share/horror   (an installed prefix, wherever it was moved)
//   3. the data directory of the prefix the build was configured to install to
// A candidate counts when it holds build.json.
#pragma once

#include <string>
#include <vector>

namespace eng {

// The running executable's path (/proc/self/exe), else `argv0`.
std::string ExecutablePath(const std::string& argv0);

// The candidates in order, for `executable`.
std::vector<std::string> ContentCandidates(const std::string& executable);

// The first candidate holding build.json; else "" with `tried` listing them.
std::string FindContentDir(const std::string& executable, std::string& tried);

}  // namespace eng
