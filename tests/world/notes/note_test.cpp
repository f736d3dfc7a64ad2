// Notes: the text in the player's language, the paper sound, and the panel
// that pauses the game until it is closed.
#include <gtest/gtest.h>

#include "tests/flow/menu_fixture.h"
#include "flow/game_controll.h"
#include "world/notes/note_script.h"

using testing_eng::TestEngine;

namespace {

// French has no text of its own in this note, so its case expects the English one.
TEST(Notes, ShowTheTextOfTheSystemLanguageAndPause) {
  struct Case {
    const char* lang;
    const char* title;
    const char* text;
  } cases[] = {
      {"en", "Day 3", "They moved the beds again."},
      {"pt", "Dia 3", "Mudaram as camas outra vez."},
      {"es", "Día 3", "Movieron las camas otra vez."},
      {"fr", "Day 3", "They moved the beds again."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    TestEngine t(flow_test::Options());
    // Has to come before the load and the first frame, because the note picks its text when it
    // starts.
    t.engine.device().SetLanguage(c.lang);
    ASSERT_EQ(t.LoadText(flow_test::Fixture("notes.json")), 0);
    t.Frames(1);
    // Chosen once, at the start: a later language change is not picked up.
    t.engine.device().SetLanguage("pt");
    t.Get<NoteScript>("letter")->ShowNote();
    EXPECT_TRUE(t.Obj("notePanel")->activeSelf());
    EXPECT_EQ(t.Get<eng::Label>("noteTitle")->text(), c.title);
    EXPECT_EQ(t.Get<eng::Label>("noteText")->text(), c.text);
    // A time scale of zero is the pause. HideNote on the game controller is what sets it back to
    // 1, so the note opens the panel and the controller closes it.
    EXPECT_EQ(t.engine.time().timeScale(), 0.0f);
    EXPECT_TRUE(t.TraceHas(R"("ev":"sound","object":"letter")"));
    EXPECT_TRUE(t.TraceHas(R"("mode":"oneshot")"));
    EXPECT_TRUE(t.TraceHas(R"("volume":0.8)"));
    t.Get<GameControll>("gc")->HideNote();
    EXPECT_EQ(t.engine.time().timeScale(), 1.0f);
    EXPECT_FALSE(t.Obj("notePanel")->activeSelf());
  }
}

TEST(Notes, ReadAgainAndAgain) {
  TestEngine t(flow_test::Options());
  ASSERT_EQ(t.LoadText(flow_test::Fixture("notes.json")), 0);
  t.Frames(1);
  // No frame runs between showing and hiding, so each reading has to play its sound at once and
  // leave the note ready for the next.
  for (int i = 0; i < 3; ++i) {
    t.Get<NoteScript>("letter")->ShowNote();
    t.Get<GameControll>("gc")->HideNote();
  }
  int sounds = 0;
  // A match adds 1 and a miss adds 0, so the sum is the number of times the letter made a sound.
  for (const auto& l : t.trace) sounds += l.find(R"("ev":"sound","object":"letter")") != std::string::npos;
  EXPECT_EQ(sounds, 3);
}

TEST(Notes, ANoteWithoutAGameControllerIsAContentFault) {
  TestEngine t(flow_test::Options());
  ASSERT_EQ(t.LoadText(flow_test::Fixture("notes.json")), 0);
  t.Frames(1);
  t.Get<NoteScript>("orphan")->ShowNote();
  // The game must keep running: without a controller nothing could close the panel and lift the
  // pause again.
  EXPECT_EQ(t.engine.time().timeScale(), 1.0f);
  EXPECT_TRUE(t.TraceHas(R"(object \"orphan\", field \"_game\")"));
}

}  // namespace
