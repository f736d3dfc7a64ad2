// The crew's building started from the menu and played through by input scripts alone (the
// stick, look drags, taps and the Use and Drop buttons, written by tools/make_crew_walks.py) in
// the simulator: the book burned for ending 9, the front door for ending 8, and three lives lost
// on hard back to the menu.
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
  } cases[] = {
      {"crew_ending9",
       {R"("object":"reliquary","clip":"UnlockBible")", R"("object":"safe","clip":"Open")",
        R"("object":"lion","state":"LionCheck")", R"("object":"ice","clip":"Melt")",
        R"("ev":"destroy","object":"library_ghost")", R"("object":"book_fire","value":true)"},
       R"("ev":"scene","index":9,"name":"Chapter3Ending")"},
      {"crew_ending8", {R"("object":"keypad_front_typed","text":"0413")"},
       R"("ev":"scene","index":8,"name":"Chapter3BadEnding")"},
      {"crew_game_over", {R"("object":"lives_count","text":"1")"}, R"("ev":"scene","index":1,"name":"MainMenu")"},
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
    EXPECT_EQ(Count(lines, c.last), 1);
    EXPECT_EQ(Count(lines, R"("ev":"scene","index":9)") + Count(lines, R"("ev":"scene","index":8)") +
                  Count(lines, R"("ev":"scene","index":1)"),
              1)
        << "one ending only";
  }
}

}  // namespace
