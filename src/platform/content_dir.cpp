/*
 * Finds the content directory by deriving an ordered list of candidates from the executable's path
 * and testing each for the marker file.
 */
#include "platform/content_dir.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <system_error>

#ifndef HORROR_INSTALL_DATADIR
#define HORROR_INSTALL_DATADIR "/usr/local/share/horror"
#endif

namespace eng {

namespace fs = std::filesystem;

std::string ExecutablePath(const std::string& argv0) {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink adds no terminating zero, so the string is built from the returned length.
  if (n > 0) return std::string(buf, static_cast<size_t>(n));
  std::error_code ec;
  fs::path p = fs::absolute(argv0, ec);
  return ec ? argv0 : p.string();
}

std::vector<std::string> ContentCandidates(const std::string& executable) {
  const fs::path dir = fs::path(executable).parent_path();
  std::vector<std::string> out;
  if (!dir.empty()) {
    out.push_back((dir / "content").lexically_normal().string());
    // For /opt/game/bin/horror this gives /opt/game/share/horror, the ".." being folded away as
    // text without touching the disk.
    out.push_back((dir / ".." / "share" / "horror").lexically_normal().string());
  }
  out.push_back(HORROR_INSTALL_DATADIR);
  return out;
}

std::string FindContentDir(const std::string& executable, std::string& tried) {
  tried.clear();
  for (const std::string& c : ContentCandidates(executable)) {
    // With an error code, an unreadable candidate counts as a miss instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(fs::path(c) / "build.json", ec)) return c;
    tried += (tried.empty() ? "" : ", ") + c;
  }
  return "";
}

}  // namespace eng
