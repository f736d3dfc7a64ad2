// The simulator through the real binary: a scene file, an input script, the
// trace it writes, and exit status 2 for bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/files.h"

namespace {

// Runs the simulator as a child process and judges it by its exit status, its trace file and its
// standard error. Sim builds the shell command, waits for it and gathers the three results in a
// SimRun; Fixture and WriteTemp supply the paths that go into its arguments. One test follows a
// good run through its trace in order, the other feeds in bad scenes, scripts and options and
// looks for the matching message. A status of -1 means there was no normal exit, so it can't pass
// for a 0 or a 2.
struct SimRun {
  int status = -1;
  std::string trace;
  std::string err;
};

// Keeps a path with spaces as one shell word. The text must hold no single quote of its own, since
// that would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// args goes into the command as it is, so that it can carry several options; callers quote the
// paths inside it.
SimRun Sim(const std::string& args) {
  std::string dir = ::testing::TempDir();
  // The process id keeps test processes running side by side apart. Runs within one process share
  // these two names.
  std::string tracePath = dir + "/sim_trace_" + std::to_string(getpid()) + ".jsonl";
  std::string errPath = dir + "/sim_err_" + std::to_string(getpid()) + ".txt";
  // A run that stops before writing a trace would otherwise be read with the trace of the run
  // before it. The error file needs no such step, as the shell's redirection empties it.
  std::remove(tracePath.c_str());
  std::string cmd = Quote(HORROR_BINARY) + " sim " + args + " --trace " + Quote(tracePath) + " 2>" + Quote(errPath);
  SimRun r;
  int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::string e;
  // A refused run may leave no trace, so a failed read is not an error here; the tests judge the
  // status and the texts.
  eng::Files::ReadText(tracePath, r.trace, e);
  eng::Files::ReadText(errPath, r.err, e);
  return r;
}

std::string Fixture(const std::string& name) { return Quote(std::string(HORROR_TEST_FIXTURES) + "/sim/" + name); }

// Returns the path unquoted. A name must be used for one text only: the bad-input table writes its
// files while it is being built, before the first run, so a shared name would give both cases the
// later text.
std::string WriteTemp(const std::string& name, const std::string& text) {
  std::string path = ::testing::TempDir() + "/" + name;
  std::string err;
  eng::Files::WriteTextAtomic(path, text, err);
  return path;
}

}  // namespace

TEST(Simulator, RunsASceneWithAScriptAndWritesTheTrace) {
  SimRun r = Sim(Fixture("tiny.json") + " --script " + Fixture("tiny_script.json"));
  ASSERT_EQ(r.status, 0) << r.err;
  // Fragments rather than whole lines, apart from the first: the clock values are left out, and in
  // the last two the frame as well. The slider reads 0 at frame 5 and 0.75 at frame 10, so the
  // trace must show the change between them.
  const char* expected[] = {
      R"({"t":0,"rt":0,"frame":0,"ev":"scene","index":-1,"name":"Tiny"})",
      R"("frame":5,"ev":"probe","target":"@vol:Slider","field":"value","value":0})",
      R"("frame":10,"ev":"probe","target":"@vol:Slider","field":"value","value":0.75})",
      R"("frame":15,"ev":"text","object":"title","text":"Olá"})",
      R"("frame":20,"ev":"active","object":"lamp","value":false})",
      R"("ev":"probe","target":"@lamp","field":"position","value":[1,2,3]})",
      R"("ev":"probe","target":"@lamp","field":"active","value":false})",
  };
  // Each search starts where the last match began, so a fragment that appears only earlier in the
  // trace counts as missing. Later lines that match nothing are allowed in between.
  size_t from = 0;
  for (const char* e : expected) {
    size_t at = r.trace.find(e, from);
    ASSERT_NE(at, std::string::npos) << "missing, or out of order: " << e << "\n" << r.trace;
    from = at;
  }
  // The script's preferences are initial values, not writes of the game.
  EXPECT_EQ(r.trace.find(R"("ev":"prefs")"), std::string::npos);
  // Every line is one JSON object with the time, the frame and the kind.
  std::istringstream lines(r.trace);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ++n;
    EXPECT_EQ(line.rfind(R"({"t":)", 0), 0u) << line;
    EXPECT_NE(line.find(R"("ev":)"), std::string::npos) << line;
  }
  // At least the seven events expected above, each on its own line; this also fails if the loop
  // read nothing.
  EXPECT_GE(n, 7);
}

TEST(Simulator, BadInputExitsWithTwoAndOneClearLine) {
  std::string scene = Fixture("tiny.json");
  std::string badScene = WriteTemp("bad_scene.json", R"({"objects": [{"id": "a", "components": [{"type": "Slider", "minValue": "x"}]}]})");
  std::string notJson = WriteTemp("not_json.json", "{\"objects\": [");
  // expect is a part of the message, enough to tell which check refused the input. Neighbouring
  // cases split one rule: 1e300 is whole but above 2^53, while 2.5 is in range but not whole;
  // 0.0009 falls just under the 0.001 limit. The same mistake is reported under the script's file
  // name or under the option, depending on where it came from. With 50000 opening brackets and a
  // limit of 256 levels, the first one too many stands at column 257.
  struct Case {
    std::string name, args, expect;
  } cases[] = {
      {"scene not json", Quote(notJson), "not valid JSON at line 1"},
      {"wrong field type", Quote(badScene), R"(object "a", field "Slider.minValue": expected a number, got a string)"},
      {"no such scene", "nowhere.json", "no scene \"nowhere.json\""},
      {"script not json", scene + " --script " + Quote(WriteTemp("s1.json", "{")), "not valid JSON"},
      {"unknown step", scene + " --script " + Quote(WriteTemp("s2.json", R"({"steps": [{"at": 0, "jump": 1}]})")),
       "steps[0]: a step is one of"},
      {"missing object", scene + " --script " + Quote(WriteTemp("s3.json", R"({"steps": [{"at": 0, "probe": "@ghost", "field": "active"}]})")),
       "steps[0]: no object \"ghost\""},
      {"missing component", scene + " --script " + Quote(WriteTemp("s4.json", R"({"steps": [{"at": 0, "call": "@lamp:Door", "op": "Open"}]})")),
       "object \"lamp\" has no Door"},
      {"unknown field", scene + " --script " + Quote(WriteTemp("s5.json", R"({"steps": [{"at": 0, "set": "@vol:Slider", "field": "nope", "value": 1}]})")),
       "Slider has no field \"nope\""},
      {"bad option", scene + " --dt zero", "--dt needs a number"},
      {"seed out of range", scene + " --seed 1e300", "--seed must be a whole number from 0 to 2^53"},
      {"seed not whole", scene + " --seed 2.5", "--seed must be a whole number"},
      {"script seed out of range", scene + " --script " + Quote(WriteTemp("s6.json", R"({"seed": 1e300})")),
       "s6.json: \"seed\" must be a whole number"},
      {"step too late", scene + " --script " + Quote(WriteTemp("s7.json", R"({"steps": [{"at": 1e300, "press": "Jump"}]})")),
       "the run is too long"},
      {"run too long", scene + " --seconds 1e300", "the run is too long"},
      {"script frame time a picosecond", scene + " --script " + Quote(WriteTemp("s11.json", R"({"dt": 1e-12})")),
       "s11.json: \"dt\" must be from 0.001 to 1 second"},
      {"script frame time below a millisecond", scene + " --script " + Quote(WriteTemp("s12.json", R"({"dt": 0.0009})")),
       "s12.json: \"dt\" must be from 0.001 to 1 second"},
      {"frame time a picosecond", scene + " --dt 1e-12", "--dt must be from 0.001 to 1 second"},
      {"screen out of range", scene + " --script " + Quote(WriteTemp("s8.json", R"({"screen": [1e300, 10]})")),
       "\"screen\" is [width, height]"},
      {"scene nested too deep", Quote(WriteTemp("deep_scene.json", std::string(50000, '[') + std::string(50000, ']'))),
       "deep_scene.json: not valid JSON at line 1, column 257: lists and objects nest deeper than 256 levels"},
      {"script nested too deep", scene + " --script " + Quote(WriteTemp("deep_script.json", std::string(50000, '[') + std::string(50000, ']'))),
       "deep_script.json: not valid JSON"},
      {"prefab outside the content", Quote(WriteTemp("escape.json", R"({"objects": [{"id": "p", "prefab": "../../../../etc/passwd"}]})")),
       "field \"prefab\": \"../../../../etc/passwd\" leads out of the content folder"},
      {"script is a device", scene + " --script /dev/zero", "/dev/zero: not a regular file"},
      {"unknown device", scene + " --script " + Quote(WriteTemp("s9.json", R"({"steps": [{"at": 0, "device": "mouse"}]})")),
       "steps[0]: malformed device step"},
      {"unknown menu key", scene + " --script " + Quote(WriteTemp("s10.json", R"({"steps": [{"at": 0, "nav": "home"}]})")),
       "steps[0]: malformed nav step"},
  };
  // --quiet keeps the developer log off standard error, never the line that says why the run stops.
  for (const char* quiet : {"", " --quiet"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name + quiet);
      // quiet brings its own leading space, because it is joined straight onto the arguments.
      SimRun r = Sim(c.args + quiet);
      // Exactly 2, so a crash or another failure status does not pass as a refusal.
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
    }
  }
}
