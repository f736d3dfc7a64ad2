#include "app/check.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "common/difficulty.h"
#include "common/prefs_keys.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scenes.h"
#include "platform/simulator.h"

namespace eng {

namespace {

// Long enough for every component's wake and start and a few frame steps,
// short of the boot scene's wait for the menu.
constexpr int kFrames = 50;
constexpr double kFrameTime = 0.02;

struct TempDir {
  std::string path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "horror-check-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// Loads one scene on a fresh engine, runs it a moment, and collects its problems.
// False when the scene cannot be loaded at all (the reason in `problems`).
bool CheckOne(const std::string& scene, const std::string& contentDir, std::vector<std::string>& problems) {
  TempDir data;
  if (data.path.empty()) {
    problems.push_back("cannot make a temporary data directory");
    return false;
  }
  EngineOptions eo;
  eo.contentDir = contentDir;
  eo.dataDir = data.path;
  eo.language = "en";
  eo.headless = true;
  eo.quietLog = true;
  Engine engine(eo);
  std::set<std::string> seen;
  engine.log().SetProblemSink([&](const std::string& line) {
    if (seen.insert(line).second) problems.push_back(line);
  });
  engine.prefs().Open(data.path + "/prefs.json");
  // Normal difficulty: the stalkers wake and run their own checks.
  engine.prefs().Seed(game::keys::kDifficulty.name, static_cast<int>(game::kNormal));
  std::string error;
  bool loaded = LoadSceneArgument(engine, scene, error);
  if (!error.empty()) {
    problems.push_back(error);
    return false;
  }
  Scene* first = engine.scene();
  if (!loaded || !first) {
    if (problems.empty()) problems.push_back(scene + ": cannot be loaded");
    return false;
  }
  CheckSceneContent(*first);
  for (int f = 0; f < kFrames && engine.scene() == first && !engine.quitRequested(); ++f) engine.Frame(kFrameTime);
  return true;
}

}  // namespace

int RunCheck(const std::vector<std::string>& args) {
  std::vector<std::string> scenes;
  std::string contentDir;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--content" && i + 1 < args.size()) {
      contentDir = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      std::fprintf(stderr, "usage: horror check [SCENE...] [--content DIR]\n");
      return 2;
    } else {
      scenes.push_back(args[i]);
    }
  }
  if (scenes.empty()) {
    // The whole build list, read once by an engine of its own.
    EngineOptions eo;
    eo.contentDir = contentDir;
    eo.quietLog = true;
    Engine engine(eo);
    if (!engine.scenes().LoadBuildList()) {
      std::fprintf(stderr, "horror check: no build list (content/build.json) to check\n");
      return 2;
    }
    for (const BuildEntry& e : engine.scenes().buildList()) scenes.push_back(std::to_string(e.index));
  }
  int problems = 0;
  for (const std::string& scene : scenes) {
    std::vector<std::string> lines;
    CheckOne(scene, contentDir, lines);
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
    problems += static_cast<int>(lines.size());
  }
  std::fflush(stdout);
  if (problems > 0) {
    std::fprintf(stderr, "horror check: %d problem%s in %zu scene%s\n", problems, problems == 1 ? "" : "s",
                 scenes.size(), scenes.size() == 1 ? "" : "s");
    return 2;
  }
  return 0;
}

}  // namespace eng
