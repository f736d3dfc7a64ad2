// The prison played by input alone through the simulator: the stick, drags on the look area,
// taps on the screen's buttons and "Interact" take the prisoner from cell 1 through the keypad,
// the breaker, the lift, the warden's safe and both keys into the yard; held out in the hall on normal, he loses
// every life to the warden and the game over shows the prison's card; a hospital run lost the
// same way wakes in the prison with the line that says so. The scripts are written by
// tools/prison_walk.py.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/trace.h"

namespace {

std::string Script(const char* name) { return std::string(HORROR_TEST_FIXTURES) + "/prison/" + name; }

bool Is(const eng::Value& v, const char* key, const std::string& want) {
  const eng::Value* f = v.Find(key);
  return f && f->IsString() && f->AsString() == want;
}

TEST(PrisonWalk, InputAloneLeadsFromTheCellThroughEveryPuzzleToTheYard) {
  const std::string trace = ::testing::TempDir() + "prison_win.jsonl";
  ASSERT_EQ(testsupport::RunSim("5 --script " + Script("win_script.json"), trace), 0);
  std::vector<std::string> probed;
  bool won = false;
  for (const eng::Value& v : testsupport::ReadTrace(trace)) {
    if (Is(v, "ev", "probe")) probed.push_back(v.Find("target")->AsString() + " " + v.Find("value")->ToJson());
    if (Is(v, "ev", "active") && Is(v, "object", "win_panel") && v.Find("value")->AsBool()) won = true;
    EXPECT_FALSE(Is(v, "ev", "scene") && !Is(v, "name", "Prison")) << "left the prison";
  }
  ASSERT_EQ(probed.size(), 8u);
  EXPECT_EQ(probed[0], "@note_system true") << "the page with the keypad's code was read";
  EXPECT_EQ(probed[1], "@door_guard:Door false") << "the keypad took the code";
  EXPECT_EQ(probed[2], "@player:Inventory 1") << "the cell block key in the hand";
  EXPECT_NE(probed[3].find("@player [10,4.4"), std::string::npos) << probed[3] << ": upstairs";
  EXPECT_EQ(probed[4], "@note_system true") << "the safe's code was read";
  EXPECT_EQ(probed[5], "@safe_door:Door false") << "the safe took its code";
  EXPECT_EQ(probed[6], "@player:Inventory 2") << "the yard key in the hand";
  EXPECT_EQ(probed[7], "@win_panel true");
  EXPECT_TRUE(won);
}

// Along the way out the objective moves on line by line, each by the chapter's own event (the cell
// door, the page, the guard room's door, the key, the breaker, the lift, the crate's note, the yard
// key, the gate), from the first spawn to the last line, never back and never skipping.
TEST(PrisonWalk, TheObjectiveFollowsTheWayOutLineByLine) {
  const std::string trace = ::testing::TempDir() + "prison_objective.jsonl";
  ASSERT_EQ(testsupport::RunSim("5 --script " + Script("win_script.json"), trace), 0);
  std::vector<int> steps;
  std::string first, last;
  double firstAt = -1;
  for (const eng::Value& v : testsupport::ReadTrace(trace)) {
    if (!Is(v, "ev", "objective")) continue;
    steps.push_back(static_cast<int>(v.Find("step")->AsInt()));
    if (firstAt < 0) {
      firstAt = v.Find("t")->AsFloat();
      first = v.Find("text")->AsString();
    }
    last = v.Find("text")->AsString();
  }
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_NEAR(firstAt, 3.0, 0.2) << "shown when the player is first free";
  EXPECT_EQ(first, "Get out of your cell.");
  EXPECT_EQ(last, "Get out through the yard.");
}

// The scripted way for one seed and difficulty, with `extra` steps put first (they run at their own
// times); returns the trace's path.
std::string RunSeeded(const char* name, int difficulty, int seed, const std::string& extra, double seconds) {
  std::ifstream in(Script(name));
  std::stringstream text;
  text << in.rdbuf();
  std::string mine = text.str();
  const std::string seedKey = "\"seed\": 1", prefsKey = "\"Dificuldade\": 1", stepsKey = "\"steps\": [\n";
  EXPECT_NE(mine.find(seedKey), std::string::npos);
  EXPECT_NE(mine.find(prefsKey), std::string::npos);
  EXPECT_NE(mine.find(stepsKey), std::string::npos);
  mine.replace(mine.find(seedKey), seedKey.size(), "\"seed\": " + std::to_string(seed));
  mine.replace(mine.find(prefsKey), prefsKey.size(), "\"Dificuldade\": " + std::to_string(difficulty));
  if (!extra.empty()) mine.insert(mine.find(stepsKey) + stepsKey.size(), "    " + extra + ",\n");
  const std::string dir = testsupport::ScratchSubdir("prison_seeded");
  const std::string stem = dir + "/" + name + "_" + std::to_string(difficulty) + "_" + std::to_string(seed) +
                           (extra.empty() ? "" : "_x");
  std::ofstream(stem + ".json") << mine;
  const std::string trace = stem + ".jsonl";
  EXPECT_EQ(testsupport::RunSim("5 --script " + stem + ".json --seconds " + std::to_string(seconds), trace), 0);
  return trace;
}

struct Seen {
  double out = -1, seen = -1;  // stepping out of cell 1; the first sighting or catch
  std::vector<std::string> probed;
};

Seen ReadSeen(const std::string& trace) {
  Seen r;
  for (const eng::Value& v : testsupport::ReadTrace(trace)) {
    const double t = v.Find("t")->AsFloat();
    if (Is(v, "ev", "objective") && v.Find("step")->AsInt() == 1 && r.out < 0) r.out = t;
    if (Is(v, "ev", "probe")) r.probed.push_back(v.Find("value")->ToJson());
    const bool sighted = Is(v, "ev", "enemy") && !Is(v, "mode", "patrol");
    const bool lost = Is(v, "ev", "text") && Is(v, "object", "lives_count");
    if ((sighted || lost) && r.seen < 0) r.seen = t;
  }
  return r;
}

// A fair way through the cell block: out of cell 1, the locked doors on the way tried (each says
// why it is shut), along the hall to the lit cell 3 and its page, and back towards the keypad; on
// normal and hard, over five seeds, the warden neither sees nor catches him within 60 s of
// stepping out (his round keeps behind the hall's door).
TEST(PrisonWalk, OutOfTheCellToThePageNoCatchInTheFirstMinuteOnEverySeed) {
  for (int difficulty : {1, 2}) {
    for (int seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(testing::Message() << "difficulty " << difficulty << " seed " << seed);
      const Seen r = ReadSeen(RunSeeded("code_script.json", difficulty, seed, "", 70));
      ASSERT_GT(r.out, 0) << "stepped out of cell 1";
      EXPECT_TRUE(r.seen < 0 || r.seen > r.out + 60) << "seen or caught " << r.seen - r.out << " s after stepping out";
      ASSERT_EQ(r.probed.size(), 3u);
      EXPECT_EQ(r.probed[0], "\"Locked. The keypad beside it opens it.\"");
      EXPECT_EQ(r.probed[1], "\"Padlocked. An empty cell: nothing in there but a cot.\"");
      EXPECT_EQ(r.probed[2], "true") << "the page was read";
    }
  }
}

// On through the guard room: the code typed on the keypad, its door opened, the room searched (the
// guard's log read, the cell block key taken), then a wait there; with the hall's door shut and
// with it left open (as a player who went east and came back leaves it), on normal and hard over
// five seeds, the warden neither sees nor catches him within 90 s of stepping out of cell 1: the
// door has no crack to see through, the screen wall west of it hides the west end from the east
// hall, and nothing the objective asks for calls him.
TEST(PrisonWalk, ThroughTheGuardRoomSearchNoCatchInTheFirst90SecondsOnEverySeed) {
  const std::string openHallDoor = "{\"at\": 3.5, \"call\": \"@door_hall:Door\", \"op\": \"InteractDoor\", \"arg\": 0}";
  for (const std::string& extra : {std::string(), openHallDoor}) {
    for (int difficulty : {1, 2}) {
      for (int seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(testing::Message() << (extra.empty() ? "hall door shut" : "hall door open") << ", difficulty "
                                        << difficulty << " seed " << seed);
        const Seen r = ReadSeen(RunSeeded("guard_script.json", difficulty, seed, extra, 100));
        ASSERT_GT(r.out, 0) << "stepped out of cell 1";
        EXPECT_TRUE(r.seen < 0 || r.seen > r.out + 90) << "seen or caught " << r.seen - r.out << " s after stepping out";
        ASSERT_EQ(r.probed.size(), 6u);
        EXPECT_EQ(r.probed[2], "true") << "the page was read";
        EXPECT_EQ(r.probed[3], "false") << "the keypad took the code";
        EXPECT_EQ(r.probed[4], "true") << "the guard's log was read";
        EXPECT_EQ(r.probed[5], "1") << "the cell block key in the hand";
      }
    }
  }
}

TEST(PrisonWalk, HeldInTheHallOnNormalHeLosesEveryLifeToTheWardenAndSeesThePrisonsCard) {
  const std::string trace = ::testing::TempDir() + "prison_lose.jsonl";
  // The script walks him back out after each respawn (at the times measured for its seed): the
  // third catch comes some 65 s in.
  ASSERT_EQ(testsupport::RunSim("5 --script " + Script("lose_script.json") + " --seconds 160", trace), 0);
  std::vector<std::string> lives;
  std::string ended;
  for (const eng::Value& v : testsupport::ReadTrace(trace)) {
    if (Is(v, "ev", "text") && Is(v, "object", "lives_count")) lives.push_back(v.Find("text")->AsString());
    if (Is(v, "ev", "scene") && !Is(v, "name", "Prison") && ended.empty()) ended = v.Find("name")->AsString();
  }
  EXPECT_EQ(lives, (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(ended, "PrisonBadEnding");
}

TEST(PrisonWalk, AHospitalRunLostByInputAloneWakesInThePrisonWithTheStoryLine) {
  const std::string trace = ::testing::TempDir() + "prison_lost_run.jsonl";
  ASSERT_EQ(testsupport::RunSim("2 --script " + Script("lost_run_script.json") + " --seconds 240", trace), 0);
  std::vector<std::string> scenes;
  std::string line;  // the quote's last text in the prison
  for (const eng::Value& v : testsupport::ReadTrace(trace)) {
    if (Is(v, "ev", "scene")) scenes.push_back(v.Find("name")->AsString());
    if (Is(v, "ev", "text") && Is(v, "object", "quote") && !scenes.empty() && scenes.back() == "Prison")
      line = v.Find("text")->AsString();
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"Game", "Prison"}));
  EXPECT_EQ(line, "The patient from the east wing wakes on a cell's cot. Someone carried him here.");
}

}  // namespace
