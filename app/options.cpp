/*
 * Turns command-line words into the option sets of the window and the simulator, driven by a
 * single table. Each row holds an option's name, the verbs that accept it and a setter that checks
 * and stores its value. ParseOptions looks arguments up with Find and passes the word after an
 * option to its setter, while Usage and HelpText print from the same rows, so parser and help stay
 * in step. The first bad argument ends the parse with a message in `error`; values stored before
 * it remain in the Options, so a caller should drop them on false.
 */
#include "app/options.h"

#include "platform/simulator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

// The whole text must be one finite number: strtod leaves `end` at the first character it cannot
// use, so "5s" fails, as do "", "inf" and "nan". "1e3" passes as 1000. `out` is written even on
// failure.
bool Number(const std::string& v, double& out) {
  char* end = nullptr;
  out = std::strtod(v.c_str(), &end);
  return !v.empty() && end && !*end && std::isfinite(out);
}

// Zero itself passes. A refused negative has already been stored in `out`, so only the result
// tells whether it may be used.
bool NumberFromZero(const char* name, const std::string& v, double& out, std::string& error) {
  if (Number(v, out) && out >= 0) return true;
  error = std::string(name) + " needs a number from 0, got \"" + v + "\"";
  return false;
}

bool AnyNumber(const char* name, const std::string& v, double& out, std::string& error) {
  if (Number(v, out)) return true;
  error = std::string(name) + " needs a number, got \"" + v + "\"";
  return false;
}

// The fourth conversion, `rest`, is there to catch trailing text: "1280x720" converts three items
// and passes, "1280x720p" converts four and "1280x" two, so both are refused. `w` and `h` change
// only on success, which lets the setter pass the option fields directly.
bool ParseSize(const std::string& v, int& w, int& h) {
  int a = 0, b = 0;
  char x = 0, rest = 0;
  if (std::sscanf(v.c_str(), "%d%c%d%c", &a, &x, &b, &rest) != 3 || (x != 'x' && x != 'X')) return false;
  if (a < 64 || b < 64 || a > 16384 || b > 16384) return false;
  w = a;
  h = b;
  return true;
}

// The options both verbs share go to both option sets; the verb's runner reads its own.
const std::vector<Option> kOptions = {
    {"--scene", "S", kWindow, "the scene to start: a build index, a scene name or a scene file (default: index 0)",
     [](Options& o, const std::string& v, std::string&) { o.game.scene = v; return true; }},
    {"--script", "FILE", kWindow | kSim, "an input script to replay (docs/sim.md)",
     [](Options& o, const std::string& v, std::string&) { o.game.script = o.sim.script = v; return true; }},
    {"--trace", "FILE", kWindow | kSim, "write the trace there (- for standard output)",
     [](Options& o, const std::string& v, std::string&) { o.game.tracePath = o.sim.tracePath = v; return true; }},
    {"--data-dir", "D", kWindow | kSim,
     "the data directory: preferences and the saved game (window default: the user's; sim: a fresh one)",
     [](Options& o, const std::string& v, std::string&) { o.game.dataDir = o.sim.dataDir = v; return true; }},
    {"--lang", "L", kWindow | kSim, "the system language: en, pt, es or a locale (window default: the environment's; sim: the script's, else en)",
     [](Options& o, const std::string& v, std::string&) { o.game.lang = o.sim.lang = v; return true; }},
    {"--seed", "N", kWindow | kSim, "the random generator's seed (default: the script's, else the clock's or 1)",
     [](Options& o, const std::string& v, std::string& e) {
       double d;
       if (!NumberFromZero("--seed", v, d, e)) return false;
       // The range is checked before the cast below, since converting a double too large for long
       // long is undefined. Up to 2^53 a double holds every whole number exactly, so the seed
       // survives the trip through double.
       if (!eng::IsSeed(d)) {
         e = "--seed must be a whole number from 0 to 2^53, got \"" + v + "\"";
         return false;
       }
       o.game.seed = o.sim.seed = static_cast<long long>(d);
       return true;
     }},
    {"--content", "D", kWindow | kSim, "the content directory (default: the build's)",
     [](Options& o, const std::string& v, std::string&) { o.game.contentDir = o.sim.contentDir = v; return true; }},
    {"--size", "WxH", kWindow, "the window's size in pixels, 64 to 16384 each (default: 1280x720)",
     [](Options& o, const std::string& v, std::string& e) {
       if (ParseSize(v, o.game.width, o.game.height)) return true;
       e = "--size needs WIDTHxHEIGHT (64 to 16384 pixels each), got \"" + v + "\"";
       return false;
     }},
    {"--fullscreen", nullptr, kWindow, "fill the screen",
     [](Options& o, const std::string&, std::string&) { return o.game.fullscreen = true; }},
    {"--screenshot", "FILE.png", kWindow, "write one frame as PNG, then quit (with --at)",
     [](Options& o, const std::string& v, std::string&) { o.game.screenshot = v; return true; }},
    {"--at", "SECONDS", kWindow,
     "when the screenshot is taken, in real seconds (frames x the fixed step: a paused game is shot on time)",
     [](Options& o, const std::string& v, std::string& e) { return NumberFromZero("--at", v, o.game.at, e); }},
    {"--stats", nullptr, kWindow,
     "log fps, frame time, draw calls, lights a draw and the render scale once a second (also as \"stats\" trace lines)",
     [](Options& o, const std::string&, std::string&) { return o.game.stats = true; }},
    {"--seconds", "S", kSim, "how long to run (default: the script's last step + 1 s, else 10 s)",
     [](Options& o, const std::string& v, std::string& e) { return AnyNumber("--seconds", v, o.sim.seconds, e); }},
    {"--dt", "SECONDS", kSim, "the frame time, from 0.001 to 1 (default: the script's, else 0.02)",
     [](Options& o, const std::string& v, std::string& e) {
       // The number lands in the option before its range is checked, so a value refused below is
       // still stored there.
       if (!AnyNumber("--dt", v, o.sim.dt, e)) return false;
       if (eng::IsFrameTime(o.sim.dt)) return true;
       e = "--dt must be from 0.001 to 1 second";
       return false;
     }},
    {"--quiet", nullptr, kSim, "keep the developer log off standard error (errors still show)",
     [](Options& o, const std::string&, std::string&) { return o.sim.quiet = true; }},
};

// Matches the full name only: "--size=640x480" is not found, as a value has to be its own
// argument. The pointer leads into the static table, so it needs no freeing; null means no such
// option.
const Option* Find(const std::string& name) {
  for (const Option& o : kOptions)
    if (name == o.name) return &o;
  return nullptr;
}

// Appends the verb's options in table order, a flag as " [--quiet]" and one with a value as "
// [--seed N]".
std::string Usage(unsigned verb) {
  std::string out = verb == kSim ? "horror sim SCENE" : "horror";
  for (const Option& o : kOptions)
    if (o.verbs & verb) out += std::string(" [") + o.name + (o.value ? std::string(" ") + o.value : "") + "]";
  return out;
}

}  // namespace

const std::vector<Option>& OptionTable() { return kOptions; }

// Expects a fresh `out`: a simulator scene already set there makes the first plain argument count
// as a second one. A repeated option runs its setter again, so the later value wins.
bool ParseOptions(Verb verb, const std::vector<std::string>& args, Options& out, std::string& error) {
  const char* verbName = verb == kSim ? "horror sim" : "the window";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const Option* o = Find(a);
    if (!o) {
      // Only the simulator takes a plain argument, and only one. For the window the same word
      // falls through to the unknown option message.
      if (verb == kSim && (a.empty() || a[0] != '-')) {
        if (!out.sim.scene.empty()) {
          error = "unexpected argument " + a;
          return false;
        }
        out.sim.scene = a;
        continue;
      }
      error = "unknown option " + a + " (see horror --help)";
      return false;
    }
    // The verbs are bits: "--size" carries only kWindow (1), and 1 & 2 is 0 under kSim, so it is
    // refused here with a clearer message than an unknown option gets.
    if (!(o->verbs & verb)) {
      error = a + " is not an option of " + verbName + " (see horror --help)";
      return false;
    }
    std::string value;
    if (o->value) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      // The next word is taken whatever it looks like, so "--trace -" and negative numbers reach
      // the setter. Advancing `i` keeps the loop from reading the value as an option.
      value = args[++i];
    }
    if (!o->set(out, value, error)) return false;
  }
  // Checked after the loop because the scene may stand before, between or after the options. An
  // empty scene argument ends up here too.
  if (verb == kSim && out.sim.scene.empty()) {
    error = "usage: " + Usage(kSim);
    return false;
  }
  return true;
}

std::string HelpText() {
  std::string out =
      "usage: horror [OPTION]...              the game in a window\n"
      "       horror sim SCENE [OPTION]...    a scene run headless (docs/sim.md); SCENE as for --scene\n"
      "       horror doc [FILE]               write the components doc (default: docs/components.md; FILE's folder must exist)\n"
      "       horror fmt [--plain] FILE...    rewrite scene files in the one layout (docs/scene-format.md);\n"
      "                                       --plain prints them as JSON without comments instead\n"
      "       horror check [SCENE...] [--content DIR]\n"
      "                                       report the configuration errors of the build list's\n"
      "                                       scenes (or those named); exit 2 on any\n"
      "       horror --help                   this text\n"
      "\n"
      "options (w: the window, s: sim):\n";
  for (const Option& o : kOptions) {
    std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
    // Pads the left column to 24 characters, or to one space past a longer entry so that it never
    // touches the verb letters. "  --size WxH" has 12 characters and gets 12 spaces.
    left.resize(std::max<size_t>(left.size() + 1, 24), ' ');
    std::string verbs = std::string(o.verbs & kWindow ? "w" : " ") + (o.verbs & kSim ? "s" : " ");
    out += left + verbs + "  " + o.help + "\n";
  }
  return out;
}

}  // namespace app
