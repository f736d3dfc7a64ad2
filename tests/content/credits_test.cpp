// The menu's credits pages: CREDITS.md read into readable lines and laid out in
// pages, and the shipped menu showing every listed asset behind its button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/credits_panel.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "shipped_game.h"

namespace {

// Flattens each entry to one string, with "# " in front of a heading, so a single list comparison
// checks the text, the order and the heading flag together.
std::vector<std::string> Texts(const std::vector<CreditsEntry>& entries) {
  std::vector<std::string> out;
  for (const CreditsEntry& e : entries) out.push_back((e.heading ? "# " : "") + e.text);
  return out;
}

// A table's cells, trimmed; empty for a header or separator row or a non-row.
std::vector<std::string> RowCells(const std::string& line) {
  std::vector<std::string> cells;
  if (line.empty() || line[0] != '|' || line.find("---") != std::string::npos) return cells;
  // Starting at 1 skips the leading bar. Each pass takes the text up to the next bar, so "| a | b
  // |" gives "a" and "b", and whatever follows the last bar is left out.
  size_t start = 1;
  for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1) {
    std::string c = line.substr(start, bar - start);
    // A cell of blanks alone becomes empty: no other character is found, so this erases the whole
    // string and the next line has nothing left to trim.
    c.erase(0, c.find_first_not_of(' '));
    c.erase(c.find_last_not_of(' ') + 1);
    cells.push_back(c);
  }
  return cells;
}

}  // namespace

TEST(CreditsText, MarkdownBecomesReadableEntries) {
  struct Case {
    const char* name;
    const char* markdown;
    std::vector<std::string> entries;
  };
  // The two table cases differ by the separator row: with one, the row above it is a header and
  // goes; without one, every row is data. Either way the first cell is dropped, the second leads
  // the entry and the remaining ones follow, joined by commas.
  const Case cases[] = {
      {"title left out, headings kept", "# Credits\n\n## Models\n", {"# Models"}},
      {"a table drops its header and the game's names",
       "| game name | model | creator | licence |\n|---|---|---|---|\n| bed | Hospital bed | Scopia | CC BY 3.0 |\n",
       {"Hospital bed \xE2\x80\x94 Scopia, CC BY 3.0"}},
      {"a table without a separator keeps its first row",
       "| a | First | x |\n| b | Second | y |\n\ntext", {"First \xE2\x80\x94 x", "Second \xE2\x80\x94 y", "text"}},
      {"a paragraph's lines join, marks go",
       "Made by `tools/make.py`\n(**scaled**).\n\nNext one.", {"Made by tools/make.py (scaled).", "Next one."}},
      {"list items stand alone", "- one: a\n- two: b\n",
       {"\xE2\x80\xA2 one: a", "\xE2\x80\xA2 two: b"}},
      {"windows line ends", "## Fonts\r\nDejaVu\r\n", {"# Fonts", "DejaVu"}},
      {"a bare heading mark or empty row is nothing", "###\n|\n||\ntext", {"text"}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Texts(CreditsEntries(c.markdown)), c.entries);
  }
}

TEST(CreditsText, PagesHoldWholeEntriesAndNoHeadingEndsAPage) {
  auto e = [](const char* t, bool heading = false) { return CreditsEntry{t, heading}; };
  struct Case {
    const char* name;
    std::vector<CreditsEntry> entries;
    int lines, chars;
    std::vector<std::string> pages;
  };
  // Sizes are lines per page, then characters per line. Sixteen characters at 10 a line take two
  // lines, so after "a" they would need three and go to a fresh page of two. In the heading case
  // a, b, a blank line and H fill all four lines, leaving no room for c, so H moves on with it and
  // needs no blank line at the top of a page.
  const Case cases[] = {
      {"fills a page then the next", {e("a"), e("b"), e("c")}, 2, 10, {"a\nb", "c"}},
      {"a blank line before a heading", {e("a"), e("H", true), e("b")}, 4, 10, {"a\n\nH\nb"}},
      {"a heading moves on with its first entry", {e("a"), e("b"), e("H", true), e("c")}, 4, 10, {"a\nb", "H\nc"}},
      {"a long entry counts its wrapped lines", {e("a"), e("0123456789012345")}, 2, 10, {"a", "0123456789012345"}},
      {"an entry longer than a page gets its own", {e("0123456789012345678901234"), e("b")}, 2, 10,
       {"0123456789012345678901234", "b"}},
      {"wide characters count once", {e("\xC3\xA9\xC3\xA9\xC3\xA9"), e("b")}, 2, 3, {"\xC3\xA9\xC3\xA9\xC3\xA9\nb"}},
      {"no entries: one empty page", {}, 5, 10, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CreditsPages(c.entries, c.lines, c.chars), c.pages);
  }
}

// Every model and texture of CREDITS.md, with its source, creator and licence,
// is on one of the pages the menu's credits button opens; the pages turn to
// the end and back, and the panel closes.
TEST(CreditsPanel, TheMenuShowsEveryAssetOfTheCredits) {
  shipped::Game g;
  // Past the first launch's brightness screen, which lies over everything.
  g.engine.prefs().SetInt(eng::DisplaySettings::kCalibratedKey, 1);
  g.Load(1);
  g.Seconds(0.5f);
  auto* credits = g.Get<CreditsPanel>("credits");
  ASSERT_NE(credits, nullptr);
  EXPECT_FALSE(g.Obj("creditsPanel")->activeSelf());
  g.Get<eng::Button>("creditsButton")->Click();
  g.Seconds(0.1f);
  ASSERT_TRUE(g.Obj("creditsPanel")->activeInHierarchy());
  EXPECT_EQ(g.engine.log().configErrors(), 0) << g.engine.log().lastLine();
  // The open pages take the touches meant for the menu's buttons below them.
  g.engine.SetScreenSize(2340, 1080);
  eng::Rect play;
  ASSERT_TRUE(g.Get<eng::UIRect>("playButton")->ScreenRect(play));
  auto* ui = g.engine.scene()->GetSystem<eng::UiSystem>();
  // The ray may hit a child of the panel, so the walk goes up the parents; it ends at null when
  // nothing of the panel was hit.
  const eng::GameObject* hit = ui->Raycast({play.x + play.width / 2, play.y + play.height / 2});
  while (hit && hit != g.Obj("creditsPanel")) hit = hit->parent();
  EXPECT_NE(hit, nullptr) << "a touch on the play button's place misses the credits";

  auto* page = g.Get<eng::Label>("creditsPage");
  auto* next = g.Get<eng::Button>("creditsNext");
  auto* previous = g.Get<eng::Button>("creditsPrevious");
  const int count = static_cast<int>(credits->pages().size());
  ASSERT_GE(count, 2);
  EXPECT_FALSE(previous->interactable);
  std::string shown;
  // Next is clicked on the last page too, where it is not interactable; the check after the loop
  // shows that this click does not turn past the end.
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(g.Get<eng::Label>("creditsPageNumber")->text(),
              std::to_string(i + 1) + " / " + std::to_string(count));
    EXPECT_EQ(next->interactable, i + 1 < count);
    shown += page->text() + "\n";
    next->Click();
  }
  EXPECT_EQ(credits->current(), count - 1);
  previous->Click();
  EXPECT_EQ(credits->current(), count - 2);

  std::string text, error;
  ASSERT_TRUE(eng::Files::ReadText(std::string(HORROR_CONTENT_DIR) + "/CREDITS.md", text, error)) << error;
  int assets = 0;
  size_t from = 0;
  for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    const std::vector<std::string> cells = RowCells(text.substr(from, end - from));
    // Prose and separator lines give no cells and drop out by the count; the header row does come
    // back with cells, so its first cell is what excludes it.
    if (cells.size() < 5 || cells[0] == "game name") continue;
    ++assets;
    // Starts at 1 because cell 0 is the game's own name for the asset, which the pages leave out.
    for (size_t i = 1; i < cells.size(); ++i)
      EXPECT_NE(shown.find(cells[i]), std::string::npos) << cells[0] << ": " << cells[i];
  }
  // Keeps the loop from passing without having checked anything, should the table's layout stop
  // matching.
  EXPECT_GE(assets, 40);

  g.Get<eng::Button>("creditsBack")->Click();
  g.Seconds(0.1f);
  EXPECT_FALSE(g.Obj("creditsPanel")->activeSelf());
  EXPECT_TRUE(g.Obj("mainPanelBody")->activeInHierarchy());
}

TEST(CreditsPanel, AMissingFileIsAConfigurationErrorAndAPageSayingSo) {
  shipped::Game g;
  g.Load(1);
  g.Seconds(0.1f);
  auto* credits = g.Get<CreditsPanel>("credits");
  // Set after the scene has loaded, so this relies on Open reading the file named at that moment.
  credits->file = "no_such_credits.md";
  credits->Open();
  EXPECT_EQ(g.engine.log().configErrors(), 1);
  EXPECT_NE(g.engine.log().lastLine().find("no_such_credits.md"), std::string::npos) << g.engine.log().lastLine();
  ASSERT_EQ(credits->pages().size(), 1u);
  EXPECT_NE(g.Get<eng::Label>("creditsPage")->text().find("no_such_credits.md"), std::string::npos);
}
