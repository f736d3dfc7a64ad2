// The order among the source folders (docs/architecture.md): a folder
// includes only headers of its own rank or below, and game code includes no
// outside library but the standard one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Lowest first. The engine and the renderer are below every game folder; the
// renderer is not for game code to include.
const std::map<std::string, int> kRank = {
    {"platform", 0}, {"render", 1},  {"common", 2}, {"world", 3}, {"player", 4},
    {"enemies", 5},  {"entity", 6},  {"flow", 7},   {"events", 8},
};

bool IsGame(const std::string& folder) { return kRank.at(folder) >= kRank.at("common"); }

struct Include {
  std::string file;  // relative to src/
  int line;
  std::string text;  // what the include names
  bool angled;
};

std::vector<Include> ReadIncludes(const fs::path& root) {
  static const std::regex kLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp")) continue;
    std::ifstream in(p);
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
      std::smatch m;
      if (std::regex_search(text, m, kLine))
        out.push_back({fs::relative(p, root).generic_string(), n, m[2].str(), m[1].str() == "<"});
    }
  }
  return out;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find('/')); }

}  // namespace

TEST(IncludeOrder, EveryFolderIncludesOnlyItsOwnRankOrBelow) {
  const fs::path src = fs::path(HORROR_SOURCE_DIR) / "src";
  std::vector<Include> includes = ReadIncludes(src);
  ASSERT_GT(includes.size(), 100u);
  std::string wrong;
  for (const Include& inc : includes) {
    const std::string from = FolderOf(inc.file);
    const std::string where = inc.file + ":" + std::to_string(inc.line) + " includes " + inc.text;
    if (!kRank.count(from)) {
      wrong += where + " (the folder " + from + " has no place in the order)\n";
      continue;
    }
    if (inc.angled) {
      // Game code sees no outside library; the saved game's XML is the one exception.
      bool standard = inc.text.find('.') == std::string::npos && inc.text.find('/') == std::string::npos;
      if (IsGame(from) && !standard && !(inc.file == "flow/save_format.cpp" && inc.text == "pugixml.hpp"))
        wrong += where + " (an outside library in game code)\n";
      continue;
    }
    const std::string to = FolderOf(inc.text);
    if (inc.text.find('/') == std::string::npos || !kRank.count(to)) {
      wrong += where + " (not a header of a folder in the order)\n";
      continue;
    }
    if (kRank.at(to) > kRank.at(from)) wrong += where + " (" + to + " lies above " + from + ")\n";
    if (to == "render" && from != "render") wrong += where + " (only the window's own code includes the renderer)\n";
  }
  EXPECT_EQ(wrong, "");
}
