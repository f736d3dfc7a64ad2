// horror: the game. "horror sim ..." runs the headless simulator.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/simulator.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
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
    std::puts("usage: horror                      start the game\n"
              "       horror sim SCENE [--script FILE] [--seconds S] [--trace FILE]\n"
              "                  [--data-dir D] [--lang L] [--seed N] [--dt SECONDS]");
    return 0;
  }
  // The windowed game is not built yet: run the boot scene in the simulator
  // and print its trace, so the start-up command shows the game's flow.
  std::fputs("horror: no window yet; running the boot scene headless (trace below)\n", stderr);
  eng::SimOptions opt;
  opt.scene = "0";
  opt.seconds = 5;
  opt.tracePath = "-";
  return eng::RunSimulator(opt);
}
