// The crew's building started from the menu and played through by input scripts alone (the
// stick, look drags, taps and the Use and Drop buttons, written by tools/make_crew_walks.py) in
// the simulator: the book burned for ending 9 (the objective's lines shown one after another on
// the way), the front door for ending 8 (its gate asking first), and three lives lost on hard back
// to the menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RunWalk(const std::string& name) {
  const std::string script = std::string(HORROR_TEST_FIXTURES) + "/crew_walks/" + name + ".json";
  const std::string trace = ::testing::TempDir() + "crew_" + name + ".jsonl";
  const std::string cmd = std::string(HORROR_BINARY) + " sim 0 --script " + script + " --trace " + trace + " --quiet";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<std::string> lines;
  std::ifstream in(trace);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

int Count(const std::vector<std::string>& lines, const std::string& fragment) {
  int n = 0;
  for (const auto& l : lines)
    if (l.find(fragment) != std::string::npos) ++n;
  return n;
}

TEST(CrewWalkthrough, InputsAloneFinishTheChapterBothWaysAndLoseIt) {
  struct Case {
    const char* script;
    std::vector<const char*> seen;  // trace fragments on the way
    const char* last;               // the scene it ends in
    int objectiveLines;             // the objective's lines shown on the way, each first in order
  } cases[] = {
      {"crew_ending9",
       {R"("object":"reliquary","clip":"UnlockBible")", R"("object":"safe","clip":"Open")",
        R"("object":"lion","state":"LionCheck")", R"("object":"ice","clip":"Melt")",
        R"("ev":"destroy","object":"library_ghost")", R"("object":"book_fire","value":true)"},
       R"("ev":"scene","index":9,"name":"Chapter3Ending")", 9},
      // The porch's gate warns before the bad ending and lets the player go at the second use.
      {"crew_ending8",
       {R"("object":"keypad_front_typed","text":"0413")", R"("ev":"leave","object":"porch_gate","event":"warned")",
        R"("ev":"leave","object":"porch_gate","event":"let-go")"},
       R"("ev":"scene","index":8,"name":"Chapter3BadEnding")", 1},
      // Lost: the bad ending's card says what killed the player rather than the book.
      {"crew_game_over", {R"("object":"lives_count","text":"1")", "took you. Something in the house"},
       R"("ev":"scene","index":8,"name":"Chapter3BadEnding")", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<std::string> lines = RunWalk(c.script);
    ASSERT_EQ(Count(lines, R"("ev":"scene","index":4,"name":"CrewFirstDay")"), 1) << "started from the menu";
    // What follows the chapter's start.
    size_t start = 0;
    while (start < lines.size() && lines[start].find(R"("ev":"scene","index":4)") == std::string::npos) ++start;
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(start));
    for (const char* f : c.seen) EXPECT_GE(Count(lines, f), 1) << f;
    // The objective's lines: the first showing of each comes after the one before it, none skipped.
    size_t prev = 0;
    for (int step = 0; step < c.objectiveLines; ++step) {
      const std::string key = R"("ev":"objective","step":)" + std::to_string(step) + ",";
      size_t at = 0;
      while (at < lines.size() && lines[at].find(key) == std::string::npos) ++at;
      ASSERT_LT(at, lines.size()) << key;
      if (step > 0) EXPECT_GT(at, prev) << key;
      prev = at;
    }
    // The gate's warning comes before it lets go, and the bad ending after that.
    if (std::string(c.script) == "crew_ending8") {
      size_t warned = 0, letGo = 0;
      for (size_t i = 0; i < lines.size(); ++i) {
        if (!warned && lines[i].find(R"("event":"warned")") != std::string::npos) warned = i;
        if (!letGo && lines[i].find(R"("event":"let-go")") != std::string::npos) letGo = i;
      }
      EXPECT_LT(warned, letGo);
    }
    EXPECT_EQ(Count(lines, c.last), 1);
    // One ending only (each leads on to the menu in its own time).
    EXPECT_EQ(Count(lines, R"("ev":"scene","index":9)") + Count(lines, R"("ev":"scene","index":8)"), 1)
        << "one ending only";
  }
}

}  // namespace
