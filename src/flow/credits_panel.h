// The credits panel of the main menu: reads the content's CREDITS.md when it
// opens and shows it a page at a time (every model and texture with its
// source, creator and licence), with buttons for the next and previous pages
// and one to close it. Tables become one line a row; headings stand alone;
// paragraphs and list items keep their words and let the label wrap them.
#pragma once

#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

struct CreditsEntry {
  std::string text;
  bool heading = false;
};

// The readable lines of a credits file in Markdown, one entry per heading,
// table row (its first column, the game's own name, left out; a table's header
// row too), list item or paragraph (the file's title, its level-one heading,
// is left out); backticks and bold marks are dropped.
std::vector<CreditsEntry> CreditsEntries(const std::string& markdown);

// `entries` laid out in pages of at most `linesPerPage` lines, an entry taking
// as many lines as its text needs at `charsPerLine` characters (an entry
// longer than a page gets a page of its own). Entries are kept whole and a
// heading never ends a page.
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
  int charsPerLine = 80;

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
