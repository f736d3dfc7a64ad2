// horror: the game in a window. "horror sim ..." runs the headless simulator.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/simulator.h"
#include "render/game.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The mode is chosen by the first argument alone, so "sim" further along is left to the window's
  // parser.
  if (!args.empty() && args[0] == "sim") {
    eng::SimOptions opt;
    std::string error;
    // The braces build a new list without the verb: for "sim a.json --dt 0.01" the parser gets
    // three arguments. A failure exits with 2 before the simulator starts.
    if (!eng::ParseSimArgs({args.begin() + 1, args.end()}, opt, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    return eng::RunSimulator(opt);
  }
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::puts("usage: horror [--scene S] [--lang L] [--data-dir D] [--seed N] [--script FILE] [--trace FILE]\n"
              "              [--size WxH] [--fullscreen] [--stats] [--screenshot FILE.png --at SECONDS]\n"
              "                  start the game in a window (S: a build index, a scene name or a scene file)\n"
              "       horror sim SCENE [--script FILE] [--seconds S] [--trace FILE]\n"
              "                  [--data-dir D] [--lang L] [--seed N] [--dt SECONDS]\n"
              "                  run a scene headless");
    return 0;
  }
  render::GameOptions opt;
  std::string error;
  // An empty argument list also ends up here, so the parser must cope with no arguments at all.
  if (!render::ParseGameArgs(args, opt, error)) {
    std::fprintf(stderr, "horror: %s\n", error.c_str());
    return 2;
  }
  return render::RunGame(opt);
}
