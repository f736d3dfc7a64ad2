// The command line of `horror` and `horror sim`: one table of options, which
// parses both and prints --help.
#pragma once

#include <string>
#include <vector>

#include "app/sim.h"
#include "app/window.h"

namespace app {

enum Verb : unsigned { kWindow = 1, kSim = 2 };

// Everything an option of either verb sets.
struct Options {
  render::GameOptions game;
  eng::SimOptions sim;
};

struct Option {
  const char* name;   // "--size"
  const char* value;  // "WxH"; nullptr for a flag
  unsigned verbs;     // kWindow, kSim or both
  const char* help;
  // Stores the value (or sets the flag); false with `error` for a bad value.
  bool (*set)(Options& out, const std::string& value, std::string& error);
};

const std::vector<Option>& OptionTable();

// Parses the arguments after the verb ("sim" takes the scene as its one
// plain argument); false with a message for the user.
bool ParseOptions(Verb verb, const std::vector<std::string>& args, Options& out, std::string& error);

// The --help text: the verbs, then every option with what it is for.
std::string HelpText();

}  // namespace app
