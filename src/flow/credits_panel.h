// The credits screen of the main menu: reads the content's CREDITS.md when it
// opens and shows it a page at a time in the player's language, with buttons
// for the next and previous pages and one to close it.
//
// What the player sees of the file: its sections (headings), their tables and
// their list items. Paragraphs are the file's notes for whoever reads the
// source (how the art was converted) and are left out, as is the file's title.
// A heading may carry its translations after bars ("## Sounds | Sons |
// Sonidos"); without them a few common ones are known, others show as written.
// A table's header names its columns: a column "X_pt" or "X_es" is the
// Portuguese or Spanish of column "X" (used where not empty). A table with an
// author ("creator", "author") or a "licence" column lists its works grouped
// by source, author and licence, one line a group: "Door, Chair: by Scopia,
// licence CC BY 3.0", further columns in brackets after the work ("game name" and
// the files' places, "file", "path", "original file", "original path", are not shown); any
// other table shows one line a row, its cells joined ("CC BY 3.0: https://...").
#pragma once

#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

struct CreditsEntry {
  std::string text;
  bool heading = false;
};

// The readable lines of a credits file in Markdown for a language (as told
// above; Other reads as English): one entry per heading (in capitals), group
// of works, table row or list item; backticks and bold marks are dropped. A
// table without a header (no separator row after its first) shows each row's
// cells but the first, the game's own name.
std::vector<CreditsEntry> CreditsEntries(const std::string& markdown, eng::Language language = eng::Language::English);

// `entries` laid out in pages of at most `linesPerPage` lines, an entry taking
// as many lines as its text needs at `charsPerLine` characters. An entry that
// does not fit in the room left starts there anyway when two lines or more are
// left and goes on over the page, broken at a space; an entry longer than a
// page gets pages of its own. A heading never ends a page: it goes on with the
// first lines under it.
std::vector<std::string> CreditsPages(const std::vector<CreditsEntry>& entries, int linesPerPage, int charsPerLine);

class CreditsPanel : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<CreditsPanel>& t);

  std::string file = "CREDITS.md";  // content-relative
  eng::Ref<eng::GameObject> panel;  // shown while open
  eng::Ref<eng::Label> page;
  eng::Ref<eng::Label> pageNumber;  // "2 / 5"
  eng::Ref<eng::Button> previousButton;
  eng::Ref<eng::Button> nextButton;
  int linesPerPage = 14;
  int charsPerLine = 70;

  void Awake() override;
  void Open();
  void Close();
  void NextPage();
  void PreviousPage();

  const std::vector<std::string>& pages() const { return pages_; }
  int current() const { return current_; }

 private:
  void Load();
  void Show();
  std::vector<std::string> pages_;
  int current_ = 0;
  bool loaded_ = false;
};
