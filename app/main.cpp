// horror: the game in a window. "horror sim ..." runs the headless simulator.
#include <cstdio>
#include <string>
#include <vector>

#include "app/check.h"
#include "app/sim.h"
#include "app/window.h"
#include "platform/files.h"
#include "platform/registry.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // A component type or field registered twice would load scenes wrongly: refuse to start.
  if (auto problems = eng::Registry::Get().Problems(); !problems.empty()) {
    for (const std::string& p : problems) std::fprintf(stderr, "horror: %s\n", p.c_str());
    return 2;
  }
  if (!args.empty() && args[0] == "doc") {
    std::string path = args.size() > 1 ? args[1] : std::string(HORROR_CONTENT_DIR) + "/../docs/components.md";
    std::string error;
    if (!eng::Files::WriteTextAtomic(path, eng::ComponentsDoc(eng::Registry::Get()), error)) {
      std::fprintf(stderr, "horror doc: %s\n", error.c_str());
      return 2;
    }
    return 0;
  }
  if (!args.empty() && args[0] == "check") return eng::RunCheck({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "sim") {
    eng::SimOptions opt;
    std::string error;
    if (!eng::ParseSimArgs({args.begin() + 1, args.end()}, opt, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    return eng::RunSimulator(opt);
  }
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::puts("usage: horror [--scene S] [--lang L] [--data-dir D] [--seed N] [--script FILE] [--trace FILE]\n"
              "              [--size WxH] [--fullscreen] [--screenshot FILE.png --at SECONDS]\n"
              "                  start the game in a window (S: a build index, a scene name or a scene file)\n"
              "       horror sim SCENE [--script FILE] [--seconds S] [--trace FILE]\n"
              "                  [--data-dir D] [--lang L] [--seed N] [--dt SECONDS]\n"
              "                  run a scene headless\n"
              "       horror check [SCENE...]\n"
              "                  report the configuration errors of the build list's scenes (or those named)");
    return 0;
  }
  render::GameOptions opt;
  std::string error;
  if (!render::ParseGameArgs(args, opt, error)) {
    std::fprintf(stderr, "horror: %s\n", error.c_str());
    return 2;
  }
  return render::RunGame(opt);
}
