// Walkthroughs played as a player would (the stick, the look field, the
// on-screen buttons; tools/walk_route.py writes them): each runs in the
// simulator from the boot scene and its trace must show, in order, the lines
// that prove the way through.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/value.h"

namespace {

struct Line {
  const char* ev;
  const char* key;    // the key that names it ("name" of a scene, "object" of a clip, ...)
  const char* value;  // its value
  const char* key2 = nullptr;  // and one more, where the kind alone says too little
  const char* value2 = nullptr;
};

struct Walkthrough {
  const char* script;
  std::vector<Line> lines;
};

void PrintTo(const Walkthrough& w, std::ostream* os) { *os << w.script; }

std::string Str(const eng::Value& line, const char* key) {
  const eng::Value* v = line.Find(key);
  if (!v) return "";
  return v->IsString() ? v->AsString() : v->ToJson();
}

class Walk : public ::testing::TestWithParam<Walkthrough> {};

TEST_P(Walk, ItsTraceShowsTheWayThrough) {
  const Walkthrough& w = GetParam();
  const std::string script = std::string(HORROR_TEST_FIXTURES) + "/walkthroughs/" + w.script;
  const std::string trace = ::testing::TempDir() + "/walk_" + w.script + "l";
  const std::string cmd = std::string(HORROR_BINARY) + " sim 0 --quiet --script " + script + " --trace " + trace;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string text, err;
  ASSERT_TRUE(eng::Files::ReadText(trace, text, err)) << err;
  size_t next = 0, start = 0;
  while (start < text.size() && next < w.lines.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    eng::Value v;
    std::string perr;
    if (eng::ParseJson(text.substr(start, end - start), v, perr)) {
      const Line& want = w.lines[next];
      if (Str(v, "ev") == want.ev && Str(v, want.key) == want.value &&
          (!want.key2 || Str(v, want.key2) == want.value2))
        ++next;
    }
    start = end + 1;
  }
  ASSERT_EQ(next, w.lines.size()) << "the trace of " << w.script << " lacks, after the lines before it: "
                                  << w.lines[next].ev << " " << w.lines[next].key << " " << w.lines[next].value;
}

const Line kMenu[] = {{"scene", "name", "Boot"}, {"scene", "name", "MainMenu"}};

std::vector<Line> FromMenu(std::vector<Line> rest) {
  std::vector<Line> out(std::begin(kMenu), std::end(kMenu));
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Chapters, Walk,
    ::testing::Values(
        // The west wing first: the records note and its code on the archive's keypad, the morgue
        // key, the blackout that frees the morgue, the lift up to her diary and down, her drawer; then the ward key from the store
        // room, the second ward, the padlock key, the boards, the exit and the good ending. The
        // objective follows each step.
        Walkthrough{"hospital_win.json", FromMenu({{"scene", "name", "Game"},
                                                   {"objective", "step", "0"},
                                                   {"sound", "object", "note_code"},
                                                   {"objective", "step", "3"},
                                                   {"active", "object", "scare_image", "value", "true"},
                                                   {"active", "object", "code_panel", "value", "true"},
                                                   {"objective", "step", "4"},
                                                   {"active", "object", "keypad_n5_green", "value", "true"},
                                                   {"active", "object", "code_opened_text", "value", "true"},
                                                   {"clip", "object", "door_n5"},
                                                   {"objective", "step", "5"},
                                                   {"active", "object", "lamp_red_w", "value", "true"},
                                                   {"objective", "step", "6"},
                                                   {"clip", "object", "door_morgue"},
                                                   {"objective", "step", "7"},
                                                   {"active", "object", "lift_black", "value", "true"},
                                                   {"objective", "step", "8"},
                                                   {"clip", "object", "door_u2"},
                                                   {"objective", "step", "9"},
                                                   {"sound", "object", "note_diary"},
                                                   {"objective", "step", "10"},
                                                   {"active", "object", "lift_black", "value", "true"},
                                                   {"objective", "step", "11"},
                                                   {"destroy", "object", "key_morgue"},
                                                   {"clip", "object", "door_n1"},
                                                   {"objective", "step", "12"},
                                                   {"destroy", "object", "key_ward"},
                                                   {"clip", "object", "door_s2"},
                                                   {"objective", "step", "13"},
                                                   // Her drawer is open: the padlock key's line no longer
                                                   // offers the west wing.
                                                   {"objective", "step", "15"},
                                                   {"clip", "object", "barricade", "clip", "Fall"},
                                                   {"objective", "step", "16"},
                                                   {"clip", "object", "door_exit"},
                                                   {"active", "object", "win_good", "value", "true"},
                                                   {"active", "object", "win_panel", "value", "true"}})},
        // Straight for the exit, the west wing and her drawer left alone: the ward key, the second
        // ward, the padlock key, the boards, the exit, and the bad ending staged in the vestibule.
        Walkthrough{"hospital_bad_ending.json", FromMenu({{"scene", "name", "Game"},
                                                          {"objective", "step", "0"},
                                                          {"clip", "object", "door_n1"},
                                                          {"objective", "step", "12"},
                                                          {"destroy", "object", "key_ward"},
                                                          {"clip", "object", "door_s2"},
                                                          {"objective", "step", "13"},
                                                          {"objective", "step", "14"},
                                                          {"clip", "object", "barricade", "clip", "Fall"},
                                                          {"objective", "step", "16"},
                                                          {"clip", "object", "door_exit"},
                                                          {"active", "object", "win_bad", "value", "true"},
                                                          {"active", "object", "win_panel", "value", "true"}})},
        // The hunter's note sends the player up the ridge for his chest's key and to his shed for
        // the shovel in the chest, which digs the grave under the cross; its key opens the gate, the
        // fog turns white and the track beyond leads to the normal ending, then the menu.
        Walkthrough{"woods_win.json", FromMenu({{"scene", "name", "Woods"},
                                                {"text", "object", "note_title", "text", "The hunter's last page"},
                                                {"text", "object", "message", "text", "Chest key"},
                                                {"text", "object", "note_title", "text", "Scratched on a plank by the shed"},
                                                {"clip", "object", "tool_chest", "clip", "Open"},
                                                {"text", "object", "message", "text", "Shovel"},
                                                {"clip", "object", "grave_right", "clip", "Dig"},
                                                {"text", "object", "message", "text", "Gate key"},
                                                {"clip", "object", "gate", "clip", "Open"},
                                                {"fog", "color", "[1,1,1]"},
                                                {"scene", "name", "Chapter2Ending"},
                                                {"scene", "name", "MainMenu"}})},
        // The nameless stone's grave holds a key too, but the track then leads to the bad ending.
        Walkthrough{"woods_bad_ending.json", FromMenu({{"scene", "name", "Woods"},
                                                       {"clip", "object", "grave_wrong", "clip", "Dig"},
                                                       {"text", "object", "message", "text", "Gate key"},
                                                       {"clip", "object", "gate", "clip", "Open"},
                                                       {"scene", "name", "Chapter2BadEnding"},
                                                       {"scene", "name", "MainMenu"}})},
        // The ward key taken and its door open, saved from the pause menu; back at the menu,
        // continue: the door opens again as the chapter loads and the key is in the hand.
        Walkthrough{"save_continue.json", FromMenu({{"scene", "name", "Game"},
                                                    {"clip", "object", "door_n1"},
                                                    {"text", "object", "message", "text", "Ward key"},
                                                    {"prefs", "key", "HasSaveGame", "value", "1"},
                                                    {"scene", "name", "MainMenu"},
                                                    {"scene", "name", "Game"},
                                                    {"clip", "object", "door_n1", "clip", "OpenA"},
                                                    {"active", "object", "btn_drop", "value", "true"}})},
        // Normal difficulty: the stalker catches the player three times; the last life lost
        // wakes the patient in the prison.
        Walkthrough{"hospital_game_over.json", FromMenu({{"scene", "name", "Game"},
                                                         {"enemy", "object", "stalker", "mode", "catch"},
                                                         {"text", "object", "lives_count", "text", "2"},
                                                         {"enemy", "object", "stalker", "mode", "catch"},
                                                         {"text", "object", "lives_count", "text", "1"},
                                                         {"enemy", "object", "stalker", "mode", "catch"},
                                                         // The patient wakes in the prison, and its lives screen says so,
                                                         // and what ended the run.
                                                         {"scene", "name", "Prison"},
                                                         {"text", "object", "lives_cause", "text", "The stalker caught you."},
                                                         {"text", "object", "quote", "text",
                                                          "The patient from the east wing wakes on a cell's cot. Someone carried him here."}})},
        // The chainsaw stalker's path crosses the south path: three kills, then ending 6, which
        // names the chainsaw (not the wrong grave), and the menu.
        Walkthrough{"woods_game_over.json", FromMenu({{"scene", "name", "Woods"},
                                                      {"text", "object", "lives_count", "text", "2"},
                                                      {"text", "object", "lives_count", "text", "1"},
                                                      {"scene", "name", "Chapter2BadEnding"},
                                                      {"text", "object", "line", "text",
                                                       "The man with the chainsaw cut you down. Nobody leaves these woods."},
                                                      {"scene", "name", "MainMenu"}})}),
    [](const ::testing::TestParamInfo<Walkthrough>& i) {
      // hospital_win.json: HospitalWin
      std::string n;
      bool up = true;
      for (const char* c = i.param.script; *c && *c != '.'; ++c) {
        if (*c == '_') {
          up = true;
          continue;
        }
        n += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        up = false;
      }
      return n;
    });

// The woods' objective follows the way: each line shown once its step is reached, in order, by
// the chapter's own events (the hide entered, the page read, the keys and the shovel taken, a
// grave dug, the gate opened); after a death the current line is shown again.
const Line kWoodsLines[] = {
    {"objective", "step", "0", "text", "Find the hunter's hide: west, under the moon. Follow the orange HIDE signs."},
    {"objective", "step", "1", "text", "Read what the hunter left in his hide."},
    {"objective", "step", "2", "text", "Find the key to his tool chest. His page says where."},
    {"objective", "step", "3", "text", "Open the tool chest at his shed (the red SHED signs) and take what is inside."},
    {"objective", "step", "4", "text", "Find the graves (the white GRAVES signs) and dig the one his page tells of. Only one. "
     "A chest by the graves hides you from the saw."},
    {"objective", "step", "5", "text", "Take what lies in the open grave."},
    {"objective", "step", "6", "text", "Open the locked gate in the north fence (the blue GATE signs)."},
    {"objective", "step", "7", "text", "Follow the track out of the woods."}};

std::vector<Line> WoodsObjective(std::vector<Line> tail) {
  std::vector<Line> out = FromMenu({{"scene", "name", "Woods"}});
  out.insert(out.end(), std::begin(kWoodsLines), std::end(kWoodsLines));
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    WoodsObjective, Walk,
    ::testing::Values(
        Walkthrough{"woods_win.json", WoodsObjective({{"scene", "name", "Chapter2Ending"}})},
        Walkthrough{"woods_bad_ending.json", WoodsObjective({{"scene", "name", "Chapter2BadEnding"}})},
        // Killed before reaching the hide: the first line again after each respawn.
        Walkthrough{"woods_game_over.json", FromMenu({{"scene", "name", "Woods"},
                                                      {"objective", "step", "0"},
                                                      {"text", "object", "lives_count", "text", "2"},
                                                      {"objective", "step", "0"},
                                                      {"text", "object", "lives_count", "text", "1"},
                                                      {"objective", "step", "0"},
                                                      {"scene", "name", "Chapter2BadEnding"}})}),
    [](const ::testing::TestParamInfo<Walkthrough>& i) { return std::string(i.param.script).substr(0, std::string(i.param.script).find('.')); });

// The route helper finds a button by the simulator's probe of its rectangle on the screen.
TEST(WalkRoute, TheSimulatorProbesWhereAButtonIsOnTheScreen) {
  const std::string fix = HORROR_TEST_FIXTURES;
  const std::string trace = ::testing::TempDir() + "/screen_rect.jsonl";
  const std::string sim = std::string(HORROR_BINARY) + " sim " + fix + "/sim/tiny.json --quiet --trace " + trace;
  ASSERT_EQ(std::system((sim + " --script " + fix + "/walkthroughs/screen_rect_script.json").c_str()), 0);
  std::string text, err;
  ASSERT_TRUE(eng::Files::ReadText(trace, text, err)) << err;
  eng::Value v;
  const size_t at = text.find("{\"t\":0.1");
  ASSERT_NE(at, std::string::npos) << text;
  ASSERT_TRUE(eng::ParseJson(text.substr(at, text.find('\n', at) - at), v, err)) << err;
  const eng::Value* rect = v.Find("value");
  ASSERT_TRUE(rect && rect->IsArray() && rect->size() == 4) << text;
  const double want[] = {640 - 100 / 3.0, 360 - 100 / 3.0, 200 / 3.0, 200 / 3.0};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(rect->AsArray()[i].AsFloat(), want[i], 1e-3) << i;

  // An object without an interface rectangle has no place on the screen: a bad step.
  const std::string bad = ::testing::TempDir() + "/screen_rect_bad.json";
  ASSERT_TRUE(eng::Files::WriteTextAtomic(
      bad, R"({"steps": [{"at": 0.1, "probe": "@lamp", "field": "screenRect"}]})", err));
  EXPECT_NE(std::system((sim + " --script " + bad + " 2>/dev/null").c_str()), 0);
}

}  // namespace
