// The one option table of the window and the simulator.
#include <gtest/gtest.h>

#include <sstream>

#include "app/options.h"

namespace {

// Splits at runs of whitespace and knows no quotes, so an argument in the cases below cannot
// contain a space.
std::vector<std::string> Split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace

TEST(Options, TheHelpListsEveryOptionOfTheTable) {
  const std::string help = app::HelpText();
  for (const app::Option& o : app::OptionTable()) {
    SCOPED_TRACE(o.name);
    // The match includes the two-space indent and, for an option that takes one, the value's
    // label, so a bare mention of the name elsewhere in the help does not count.
    EXPECT_NE(help.find(std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "")), std::string::npos);
    // An option of every verb it lists parses there.
    for (app::Verb verb : {app::kWindow, app::kSim}) {
      // verbs is a bit mask: an option shared by the window and the simulator is parsed once for
      // each.
      if (!(o.verbs & verb)) continue;
      std::vector<std::string> args;
      // The simulator's line needs a scene. Without it parsing fails whatever the option, as the
      // lone --quiet case further down shows.
      if (verb == app::kSim) args.push_back("scene.json");
      args.push_back(o.name);
      // Every option with a value except --size must accept "1"; for --dt that is the top of its
      // range. A new option that refuses "1" needs its own sample here.
      if (o.value) args.push_back(std::string(o.name) == "--size" ? "640x480" : "1");
      app::Options out;
      std::string error;
      EXPECT_TRUE(app::ParseOptions(verb, args, out, error)) << error;
    }
  }
}

TEST(Options, ValuesAndMistakes) {
  struct Case {
    app::Verb verb;
    std::string args;
    std::string error;  // "" when the line parses
  };
  // For --dt, "zero" is no number at all, while 1e-12 is one but too small, so they get different
  // messages. 0.0009 and 1.5 lie just outside the two ends of the range.
  const Case cases[] = {
      {app::kWindow, "--scene 2 --size 640x480 --seed 7 --content c --at 1.5", ""},
      {app::kWindow, "--size 12", "--size needs WIDTHxHEIGHT"},
      {app::kWindow, "--bogus", "unknown option --bogus"},
      {app::kWindow, "--at", "--at needs a value"},
      {app::kWindow, "--at -1", "--at needs a number from 0"},
      {app::kWindow, "--quiet", "--quiet is not an option of the window"},
      {app::kWindow, "level.json", "unknown option level.json"},
      {app::kSim, "level.json --quiet --content c --dt 0.5 --seconds 3", ""},
      {app::kSim, "level.json --dt zero", "--dt needs a number"},
      {app::kSim, "level.json --dt 0", "--dt must be from 0.001 to 1 second"},
      {app::kSim, "level.json --dt 1e-12", "--dt must be from 0.001 to 1 second"},
      {app::kSim, "level.json --dt 0.0009", "--dt must be from 0.001 to 1 second"},
      {app::kSim, "level.json --dt 1.5", "--dt must be from 0.001 to 1 second"},
      {app::kSim, "level.json --fullscreen", "--fullscreen is not an option of horror sim"},
      {app::kSim, "a.json b.json", "unexpected argument b.json"},
      {app::kSim, "--quiet", "usage: horror sim SCENE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    app::Options out;
    std::string error;
    bool ok = app::ParseOptions(c.verb, Split(c.args), out, error);
    EXPECT_EQ(ok, c.error.empty()) << error;
    // The expected text is only a part of the message, so the parser may say more around it.
    if (!c.error.empty()) EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  app::Options out;
  std::string error;
  // Checks that values reach their typed fields, which the table above does not look at. It
  // asserts, because the fields mean nothing after a failed parse.
  ASSERT_TRUE(app::ParseOptions(app::kWindow, Split("--scene 2 --size 640x480 --seed 7 --content c"), out, error));
  EXPECT_EQ(out.game.scene, "2");
  EXPECT_EQ(out.game.width, 640);
  EXPECT_EQ(out.game.height, 480);
  EXPECT_EQ(out.game.seed, 7);
  EXPECT_EQ(out.game.contentDir, "c");
  ASSERT_TRUE(app::ParseOptions(app::kSim, Split("level.json --quiet --content c --dt 0.5"), out, error));
  EXPECT_EQ(out.sim.scene, "level.json");
  EXPECT_TRUE(out.sim.quiet);
  EXPECT_EQ(out.sim.contentDir, "c");
  EXPECT_DOUBLE_EQ(out.sim.dt, 0.5);
}
