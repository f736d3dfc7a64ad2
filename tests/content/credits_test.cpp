// The menu's credits screen: CREDITS.md read into readable lines in the
// player's language and laid out in pages, and the shipped menu showing every
// listed work behind its button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/credits_panel.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "shipped_game.h"

namespace {

// Checks the credits as plain text and then on the running menu. The text tests hand small tables
// of markdown and of entries to CreditsEntries and CreditsPages and compare the whole result;
// Texts flattens entries for this, with "# " before a heading, so one comparison covers both the
// words and the kind. The panel tests start the shipped game and work the panel through its
// buttons. The long one gathers what each page shows, then reads CREDITS.md a second time with
// RowCells, apart from CreditsEntries, and looks for the works in the gathered text, so paging has
// to come before the search.
std::vector<std::string> Texts(const std::vector<CreditsEntry>& entries) {
  std::vector<std::string> out;
  for (const CreditsEntry& e : entries) out.push_back((e.heading ? "# " : "") + e.text);
  return out;
}

// A table's cells, trimmed; empty for a header or separator row or a non-row.
std::vector<std::string> RowCells(const std::string& line) {
  std::vector<std::string> cells;
  // A row of column names comes back as cells like a work's row; the caller tells it apart by its
  // place, first in its table.
  if (line.empty() || line[0] != '|' || line.find("---") != std::string::npos) return cells;
  size_t start = 1;
  // Each bar closes the cell begun after the one before, so anything behind the last bar is
  // dropped: "| a | b |" gives "a" and "b", and a lone "|" gives nothing.
  for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1) {
    std::string c = line.substr(start, bar - start);
    // For a cell of blanks the search gives npos and this erase empties it; the next one then gets
    // npos + 1, which is 0, and has nothing left to cut.
    c.erase(0, c.find_first_not_of(' '));
    c.erase(c.find_last_not_of(' ') + 1);
    // Empty cells are kept, so that a cell's index still matches its column's name.
    cells.push_back(c);
  }
  return cells;
}

}  // namespace

TEST(CreditsText, MarkdownBecomesReadableEntries) {
  using eng::Language;
  // The three works cover grouping and fallback at once: bed and door share author and licence and
  // merge although the chair stands between them, only the chair's catalogue differs from its
  // creator, and the bed has no Spanish title.
  const char* kModels =
      "## Models\n\n"
      "| game name | model | model_pt | model_es | catalogue | creator | licence |\n|---|---|---|---|---|---|---|\n"
      "| bed | Hospital bed | Cama de hospital | | Scopia | Scopia | CC BY 3.0 |\n"
      "| chair | Wheelchair | Cadeira de rodas | Silla de ruedas | BlendSwap | Bgamage | CC BY 3.0 |\n"
      "| door | Door | Porta | Puerta | Scopia | Scopia | CC BY 3.0 |\n";
  struct Case {
    const char* name;
    const char* markdown;
    Language language;
    // Written as Texts gives them, a heading with "# " in front.
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"title left out, a heading in capitals", "# Credits\n\n## Models\n", Language::English, {"# MODELS"}},
      {"a common heading in the player's language", "## Textures\n", Language::Spanish, {"# TEXTURAS"}},
      {"a heading's own translations", "## Night sounds | Sons da noite | Sonidos de la noche\n",
       Language::Portuguese, {"# SONS DA NOITE"}},
      {"an unknown heading without translations shows as written", "## Special thanks\n", Language::Spanish,
       {"# SPECIAL THANKS"}},
      {"capitals of accented letters", "## Música | Música | Música\n", Language::Spanish, {"# MÚSICA"}},
      {"works grouped by source, author and licence, the author's own catalogue not repeated", kModels,
       Language::English,
       {"# MODELS", "Hospital bed, Door: by Scopia, licence CC BY 3.0",
        "Wheelchair: by Bgamage (BlendSwap), licence CC BY 3.0"}},
      {"the works in Portuguese", kModels, Language::Portuguese,
       {"# MODELOS", "Cama de hospital, Porta: por Scopia, licença CC BY 3.0",
        "Cadeira de rodas: por Bgamage (BlendSwap), licença CC BY 3.0"}},
      {"an empty translation falls back to English", kModels, Language::Spanish,
       {"# MODELOS", "Hospital bed, Puerta: de Scopia, licencia CC BY 3.0",
        "Silla de ruedas: de Bgamage (BlendSwap), licencia CC BY 3.0"}},
      {"a language the game has no words of reads English", kModels, Language::Other,
       {"# MODELS", "Hospital bed, Door: by Scopia, licence CC BY 3.0",
        "Wheelchair: by Bgamage (BlendSwap), licence CC BY 3.0"}},
      {"a work from several files is named once; brackets naming a package or a tool are not shown",
       "| game name | sound | source | creator | licence |\n|---|---|---|---|---|\n"
       "| a.wav | Steps | Red Eclipse (package redeclipse-data, data/a.ogg) | the Team | CC BY-SA 3.0 |\n"
       "| b.wav | Steps | Red Eclipse (package redeclipse-data, data/b.ogg) | the Team | CC BY-SA 3.0 |\n"
       "| c.wav | Wind (slowed) | Red Eclipse (package redeclipse-data, data/c.ogg) | the Team | CC BY-SA 3.0 |\n"
       "| d.wav | Hum | The Ward (made by tools/make.sh) | us | ours |\n",
       Language::English,
       {"Steps, Wind (slowed): by the Team (Red Eclipse), licence CC BY-SA 3.0", "Hum: by us (The Ward), licence ours"}},
      {"a table without authors or licences: one line a row",
       "| name | text | text_pt |\n|---|---|---|\n| CC0 1.0 | https://cc0 | |\n| GPL | the GPL | a GPL |\n",
       Language::Portuguese, {"CC0 1.0: https://cc0", "GPL: a GPL"}},
      {"other columns of a work go beside it; the files' places never show",
       "| game name | sound | take | original file | package | author | licence |\n|---|---|---|---|---|---|---|\n"
       "| scream | Scream | long | sounds/a/scream.ogg | pkg-data | Someone | CC0 1.0 |\n", Language::English,
       {"Scream (long): by Someone (pkg-data), licence CC0 1.0"}},
      {"a table without a separator keeps its first row and drops the game's names",
       "| a | First | x |\n| b | Second | y |\n\n- item", Language::English,
       {"First \xE2\x80\x94 x", "Second \xE2\x80\x94 y", "\xE2\x80\xA2 item"}},
      {"paragraphs are notes for the file's readers, not shown",
       "Made by `tools/make.py`\n(**scaled**).\n\n## Fonts\nDejaVu\n", Language::English, {"# FONTS"}},
      {"list items stand alone, their marks go, a wrapped one joins", "- one: **a**\n- two:\n  b\n",
       Language::English, {"\xE2\x80\xA2 one: a", "\xE2\x80\xA2 two: b"}},
      {"windows line ends", "## Fonts\r\n- DejaVu\r\n", Language::English, {"# FONTS", "\xE2\x80\xA2 DejaVu"}},
      {"a bare heading mark or empty row is nothing", "###\n|\n||\n- text", Language::English,
       {"\xE2\x80\xA2 text"}},
      {"nothing", "", Language::English, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Texts(CreditsEntries(c.markdown, c.language)), c.entries);
  }
}

// Expected pages are worked out by hand from the two limits. With 4 lines, "a", "b", a blank and
// "H" would fill a page and leave "c" for the next, so "H" moves on with "c" and loses its blank
// line at the top. With 3 lines of 10, "a" leaves two, which take "aaaa bbbb" and "cccc dddd", and
// "eeee" goes over.
TEST(CreditsText, PagesHoldWholeEntriesAndNoHeadingEndsAPage) {
  auto e = [](const char* t, bool heading = false) { return CreditsEntry{t, heading}; };
  struct Case {
    const char* name;
    std::vector<CreditsEntry> entries;
    // Lines a page holds, and characters a line holds before it wraps; 16 characters at 10 a line
    // count as 2 lines.
    int lines, chars;
    std::vector<std::string> pages;
  };
  const Case cases[] = {
      {"fills a page then the next", {e("a"), e("b"), e("c")}, 2, 10, {"a\nb", "c"}},
      {"a blank line before a heading", {e("a"), e("H", true), e("b")}, 4, 10, {"a\n\nH\nb"}},
      {"a heading moves on with its first entry", {e("a"), e("b"), e("H", true), e("c")}, 4, 10, {"a\nb", "H\nc"}},
      {"a long entry counts its wrapped lines", {e("a"), e("0123456789012345")}, 2, 10, {"a", "0123456789012345"}},
      {"a long entry fills the room left and goes on over the page, at a space",
       {e("a"), e("aaaa bbbb cccc dddd eeee")}, 3, 10, {"a\naaaa bbbb cccc dddd", "eeee"}},
      {"one line left is not enough to start a long entry", {e("a"), e("b"), e("aaaa bbbb cccc")}, 3, 10,
       {"a\nb", "aaaa bbbb cccc"}},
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

// The credits screen of the shipped menu, in each language: it hides the menu
// under it, pages to the end and back, shows every work of CREDITS.md with its
// author and licence in the player's words and no tool or file of the game's
// source, and closes.
TEST(CreditsPanel, TheMenuShowsEveryWorkOfTheCreditsInThePlayersLanguage) {
  // The file's own text is what the screen is measured against further down, in each of the
  // languages.
  std::string text, error;
  ASSERT_TRUE(eng::Files::ReadText(std::string(HORROR_CONTENT_DIR) + "/CREDITS.md", text, error)) << error;
  struct Case {
    const char* language;
    // Joined to a column's name: "model" and "_pt" give "model_pt"; empty for English, whose
    // columns have no suffix.
    const char* suffix;  // of the translated columns
    const char* licenceWord;
  };
  const Case cases[] = {{"en", "", "licence "}, {"pt", "_pt", "licença "}, {"es", "_es", "licencia "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    shipped::Game g(c.language);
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
    // Opening a credits file that can't be read logs a configuration error, so none here means the
    // panel found its file.
    EXPECT_EQ(g.engine.log().configErrors(), 0) << g.engine.log().lastLine();
    // The open pages take the touches meant for the menu's buttons below them, and hide them.
    g.engine.SetScreenSize(2340, 1080);
    eng::Rect play;
    ASSERT_TRUE(g.Get<eng::UIRect>("playButton")->ScreenRect(play));
    auto* ui = g.engine.scene()->GetSystem<eng::UiSystem>();
    // The hit may be a child of the panel, so the loop below climbs its parents; it ends on null
    // when the touch lands on nothing or on something outside the panel.
    const eng::GameObject* hit = ui->Raycast({play.x + play.width / 2, play.y + play.height / 2});
    while (hit && hit != g.Obj("creditsPanel")) hit = hit->parent();
    EXPECT_NE(hit, nullptr) << "a touch on the play button's place misses the credits";
    EXPECT_EQ(g.Get<eng::Panel>("creditsPanel")->color.a, 1.0f) << "the menu shows through the credits";

    auto* page = g.Get<eng::Label>("creditsPage");
    auto* next = g.Get<eng::Button>("creditsNext");
    auto* previous = g.Get<eng::Button>("creditsPrevious");
    const int count = static_cast<int>(credits->pages().size());
    // Paging needs a last page apart from the first: the step back below expects page count - 2.
    ASSERT_GE(count, 2);
    // No half-empty pages: each but the last holds at least half a page of lines (as the label
    // wraps them at the panel's characters a line).
    for (int i = 0; i + 1 < count; ++i) {
      // Hides the outer text, the whole file, inside this loop only.
      const std::string& text = credits->pages()[static_cast<size_t>(i)];
      int lines = 0;
      size_t from = 0;
      for (;;) {
        // The last line has no newline after it; find then gives npos and min turns that into the
        // end of the text.
        const size_t end = std::min(text.find('\n', from), text.size());
        // Counts characters rather than bytes by passing over UTF-8 continuation bytes (10xxxxxx),
        // so "é" is one.
        const long chars = std::count_if(text.begin() + static_cast<long>(from), text.begin() + static_cast<long>(end),
                                         [](char ch) { return (ch & 0xC0) != 0x80; });
        // Rounds up to whole lines: at 40 characters a line, 85 make (85 + 39) / 40 = 3. An empty
        // line comes to 0 that way but still takes up a line, hence the max.
        lines += std::max(1, static_cast<int>((chars + credits->charsPerLine - 1) / credits->charsPerLine));
        if (end == text.size()) break;
        from = end + 1;
      }
      EXPECT_GE(lines, credits->linesPerPage / 2) << "page " << i + 1 << ":\n" << text;
    }
    EXPECT_FALSE(previous->interactable);
    std::string shown;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(g.Get<eng::Label>("creditsPageNumber")->text(),
                std::to_string(i + 1) + " / " + std::to_string(count));
      EXPECT_EQ(next->interactable, i + 1 < count);
      EXPECT_FALSE(page->text().empty());
      shown += page->text() + "\n";
      // Clicked on the last page too, where the button is not interactable; the page must then
      // stay where it is, which the check after the loop shows.
      next->Click();
    }
    EXPECT_EQ(credits->current(), count - 1);
    previous->Click();
    EXPECT_EQ(credits->current(), count - 2);
    for (const char* path : {"tools/", ".py", ".sh", ".hmdl", "`"})
      EXPECT_EQ(shown.find(path), std::string::npos) << "the credits show " << path;

    // Every work of a table with a creator and a licence, by its translated title where it has one.
    int works = 0;
    // Empty means outside a table, so the next row read is taken for the column names.
    std::vector<std::string> header;
    size_t from = 0;
    for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
      const std::string line = text.substr(from, end - from);
      // Passed over before RowCells, which gives no cells for it: that would clear the header, and
      // the table's first work would be taken for column names.
      if (line.rfind("|---", 0) == 0) continue;
      const std::vector<std::string> cells = RowCells(line);
      // A line that is no row ends the table, and the next table brings its own columns.
      if (cells.empty()) {
        header.clear();
        continue;
      }
      if (header.empty()) {
        header = cells;
        continue;
      }
      auto column = [&](const std::string& name) -> std::string {
        // Bounded by both sizes, so a row shorter than its header reads as empty in the columns it
        // lacks, as does a column the table doesn't have.
        for (size_t i = 0; i < header.size() && i < cells.size(); ++i)
          if (header[i] == name) return cells[i];
        return "";
      };
      // Leaves out tables that list no works, such as one of licences, and rows that name no
      // creator.
      if (header.size() < 4 || header[0] != "game name" || column("creator").empty()) continue;
      ++works;
      // The second column's name says what the table lists, and its translations are named after
      // it: "sound", then "sound_pt".
      const std::string what = header[1];
      std::string title = column(what + c.suffix);
      // The same fallback the panel must follow: an empty or absent translation reads in English.
      if (title.empty()) title = column(what);
      EXPECT_NE(shown.find(title), std::string::npos) << cells[0] << ": " << title;
      std::string creator = column(std::string("creator") + c.suffix);
      if (creator.empty()) creator = column("creator");
      EXPECT_NE(shown.find(creator), std::string::npos) << cells[0] << ": " << creator;
      std::string licence = column(std::string("licence") + c.suffix);
      if (licence.empty()) licence = column("licence");
      // Searched with its word in front ("licença CC BY 3.0"), so the bare name in the list of
      // licences is not enough.
      EXPECT_NE(shown.find(c.licenceWord + licence), std::string::npos) << cells[0] << ": " << licence;
    }
    // Without a floor, a change in the file's tables that left no row matching would let the loop
    // pass with nothing checked.
    EXPECT_GE(works, 50);
    // The licences' texts are reachable: each licence named is followed by where to read it.
    for (const char* licence : {"CC BY 3.0: https://", "CC0 1.0: https://", "GPL-2+: https://"})
      EXPECT_NE(shown.find(licence), std::string::npos) << licence;

    g.Get<eng::Button>("creditsBack")->Click();
    g.Seconds(0.1f);
    EXPECT_FALSE(g.Obj("creditsPanel")->activeSelf());
    EXPECT_TRUE(g.Obj("mainPanelBody")->activeInHierarchy());
  }
}

TEST(CreditsPanel, AMissingFileIsAConfigurationErrorAndAPageSayingSo) {
  shipped::Game g;
  g.Load(1);
  g.Seconds(0.1f);
  auto* credits = g.Get<CreditsPanel>("credits");
  // Set before Open, which is when the panel reads its file; the error names this one.
  credits->file = "no_such_credits.md";
  credits->Open();
  // Exactly one: loading the shipped menu logs none of its own, and the panel reports the missing
  // file once.
  EXPECT_EQ(g.engine.log().configErrors(), 1);
  EXPECT_NE(g.engine.log().lastLine().find("no_such_credits.md"), std::string::npos) << g.engine.log().lastLine();
  // Still one page, holding the message, so the label has something to show.
  ASSERT_EQ(credits->pages().size(), 1u);
  EXPECT_NE(g.Get<eng::Label>("creditsPage")->text().find("no_such_credits.md"), std::string::npos);
}
