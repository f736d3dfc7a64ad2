/*
 * Turns a Markdown credits file into pages of plain text and shows them one at a time. The first
 * Open has Load read the file, then passes the text through CreditsEntries and CreditsPages into
 * pages_; later openings reuse those pages and start again at the first. The page-turn methods
 * keep current_ inside the list and call Show, which alone writes the labels and the buttons'
 * states.
 */
#include "flow/credits_panel.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/files.h"

void CreditsPanel::Reflect(eng::TypeBuilder<CreditsPanel>& t) {
  t.field("file", &CreditsPanel::file)
      .field("panel", &CreditsPanel::panel)
      .field("page", &CreditsPanel::page)
      .field("pageNumber", &CreditsPanel::pageNumber)
      .field("previousButton", &CreditsPanel::previousButton)
      .field("nextButton", &CreditsPanel::nextButton)
      .field("linesPerPage", &CreditsPanel::linesPerPage)
      .field("charsPerLine", &CreditsPanel::charsPerLine);
  t.op("Open", &CreditsPanel::Open)
      .op("Close", &CreditsPanel::Close)
      .op("NextPage", &CreditsPanel::NextPage)
      .op("PreviousPage", &CreditsPanel::PreviousPage);
}
ENG_REGISTER_COMPONENT(CreditsPanel);

namespace {

// Lines are split at '\n' only, so the '\r' of a Windows line ending is taken off here too.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Markdown's inline marks a label would show as they are.
std::string Plain(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '`') continue;
    // Only a pair of asterisks is dropped: "**a*b**" becomes "a*b".
    if (s[i] == '*' && i + 1 < s.size() && s[i + 1] == '*') {
      ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

// The row must not be empty, since front() reads its first character.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  size_t start = row.front() == '|' ? 1 : 0;
  while (start < row.size()) {
    size_t bar = row.find('|', start);
    if (bar == std::string::npos) bar = row.size();
    std::string cell = Trim(row.substr(start, bar - start));
    // An empty cell between two bars is kept so that later cells stay in their columns; only empty
    // text after the last bar is left out.
    if (!(bar == row.size() && cell.empty())) cells.push_back(Plain(cell));
    start = bar + 1;
  }
  return cells;
}

bool IsSeparator(const std::vector<std::string>& cells) {
  if (cells.empty()) return false;
  for (const std::string& c : cells)
    if (c.empty() || c.find_first_not_of("-: ") != std::string::npos) return false;
  return true;
}

// Cells "rock", "Stone", "Ann", "CC0" become "Stone — Ann, CC0"; a row with a single cell keeps
// it.
std::string RowText(const std::vector<std::string>& cells) {
  if (cells.size() < 2) return cells.empty() ? "" : cells[0];
  std::string out = cells[1];
  for (size_t i = 2; i < cells.size(); ++i) out += (i == 2 ? " \xE2\x80\x94 " : ", ") + cells[i];
  return out;
}

// Counts the bytes that do not continue a UTF-8 character, so a two-byte accented letter counts
// once.
size_t CodePoints(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

std::vector<CreditsEntry> CreditsEntries(const std::string& markdown) {
  std::vector<CreditsEntry> out;
  std::string text;  // the paragraph or list item being read
  auto flush = [&] {
    if (!text.empty()) out.push_back({Plain(text), false});
    text.clear();
  };
  auto addRow = [&](const std::vector<std::string>& cells) {
    if (std::string t = RowText(cells); !t.empty()) out.push_back({std::move(t), false});
  };
  std::vector<std::string> header;  // a table's first row, until the next says what it was
  bool inTable = false;
  size_t from = 0;
  // A text ending in a newline gets one more pass with an empty line, which closes an open
  // paragraph or table.
  while (from <= markdown.size()) {
    size_t end = markdown.find('\n', from);
    if (end == std::string::npos) end = markdown.size();
    const std::string line = Trim(markdown.substr(from, end - from));
    from = end + 1;
    const bool row = !line.empty() && line.front() == '|';
    if (!row && inTable) {
      // The table ended after one row, so that row was content and goes out before the line that
      // follows it.
      if (!header.empty()) addRow(header);
      header.clear();
      inTable = false;
    }
    if (line.empty()) {
      flush();
    } else if (line.front() == '#') {
      flush();
      if (line.rfind("# ", 0) == 0) continue;  // the file's title: the panel has its own
      const size_t marks = line.find_first_not_of('#');
      const std::string heading = marks == std::string::npos ? "" : Plain(Trim(line.substr(marks)));
      if (!heading.empty()) out.push_back({heading, true});
    } else if (row) {
      flush();
      std::vector<std::string> cells = Cells(line);
      if (!inTable) {
        inTable = true;
        header = std::move(cells);
      } else if (!header.empty()) {
        // The second row decides: after "|---|---|" the first row was a heading row and is
        // dropped, otherwise both rows are entries. Clearing header then marks the choice as made.
        if (!IsSeparator(cells)) {
          addRow(header);
          addRow(cells);
        }
        header.clear();
      } else if (!IsSeparator(cells)) {
        addRow(cells);
      }
    } else if (line.rfind("- ", 0) == 0 || line.rfind("* ", 0) == 0) {
      flush();
      // Lines that follow without a blank one join this item, as they join a paragraph.
      text = "\xE2\x80\xA2 " + Trim(line.substr(2));
    } else {
      text += text.empty() ? line : " " + line;
    }
  }
  flush();
  return out;
}

std::vector<std::string> CreditsPages(const std::vector<CreditsEntry>& entries, int linesPerPage, int charsPerLine) {
  // At least 1 each: perLine is a divisor, and a negative number would turn huge as a size_t.
  const size_t perPage = static_cast<size_t>(std::max(1, linesPerPage));
  const size_t perLine = static_cast<size_t>(std::max(1, charsPerLine));
  auto linesOf = [&](const CreditsEntry& e) {
    // Rounds up: at 80 characters a line, 80 take one line and 81 take two. Empty text still takes
    // one.
    return std::max<size_t>(1, (CodePoints(e.text) + perLine - 1) / perLine);
  };
  std::vector<std::string> pages;
  std::string page;
  size_t used = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const CreditsEntry& e = entries[i];
    const size_t gap = e.heading && used > 0 ? 1 : 0;
    // A heading needs room for the first entry under it as well.
    const size_t follow = e.heading && i + 1 < entries.size() ? linesOf(entries[i + 1]) : 0;
    // With 14 lines a page and 11 used, a one-line heading before a two-line entry needs 1 + 1 + 2
    // = 4 and moves to a new page; with 10 used it fits.
    const size_t need = gap + linesOf(e) + std::min(follow, perPage - 1);
    if (used > 0 && used + need > perPage) {
      pages.push_back(page);
      page.clear();
      used = 0;
    }
    if (used > 0) page += e.heading ? "\n\n" : "\n";
    // The gap was worked out before a possible page break; at the top of a new page it does not
    // count.
    used += (used > 0 ? gap : 0) + linesOf(e);
    page += e.text;
  }
  // No entries still give one empty page.
  if (!page.empty() || pages.empty()) pages.push_back(page);
  return pages;
}

void CreditsPanel::Awake() {
  if (panel) panel->SetActive(false);
}

void CreditsPanel::Load() {
  // Set before reading, so a failed read is not tried again and its message stays as the only
  // page.
  loaded_ = true;
  std::string text, error;
  if (!eng::Files::ReadText(engine().files().ContentPath(file), text, error)) {
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "file", error);
    pages_ = {"The credits (" + file + ") cannot be read."};
    return;
  }
  pages_ = CreditsPages(CreditsEntries(text), linesPerPage, charsPerLine);
}

void CreditsPanel::Open() {
  if (!loaded_) Load();
  current_ = 0;
  if (panel) panel->SetActive(true);
  Show();
}

void CreditsPanel::Close() {
  if (panel) panel->SetActive(false);
}

void CreditsPanel::NextPage() {
  if (current_ + 1 < static_cast<int>(pages_.size())) ++current_;
  Show();
}

void CreditsPanel::PreviousPage() {
  if (current_ > 0) --current_;
  Show();
}

// The index counts from 0 and the label from 1: current_ 1 of five pages reads "2 / 5" with both
// buttons usable.
void CreditsPanel::Show() {
  if (pages_.empty()) return;
  const int count = static_cast<int>(pages_.size());
  if (page) page->SetText(pages_[static_cast<size_t>(current_)]);
  if (pageNumber) pageNumber->SetText(std::to_string(current_ + 1) + " / " + std::to_string(count));
  if (previousButton) previousButton->interactable = current_ > 0;
  if (nextButton) nextButton->interactable = current_ + 1 < count;
}
