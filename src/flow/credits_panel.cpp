/*
 * Reads a Markdown credits file and shows it page by page. The first Open calls Load, which passes
 * the text through CreditsEntries (headings, list items and tables become plain entries in the
 * player's language) and then CreditsPages (entries are packed into pages by estimated line
 * count). Tables are collected in a Table and written out only when they end, because rows sharing
 * author, source and licence merge into one entry. After that `current_` picks the page, and Show
 * brings the label, the page number and the buttons in line with it.
 */
#include "flow/credits_panel.h"

#include <algorithm>
#include <optional>

#include "common/script_calls.h"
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

std::string Trim(const std::string& s) {
  // The carriage return is in the set so that files with Windows line ends read the same.
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Markdown's inline marks a label would show as they are.
std::string Plain(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '`') continue;
    // Only the double star is dropped; a single one stays. "**Door** `a*b`" becomes "Door a*b".
    if (s[i] == '*' && i + 1 < s.size() && s[i + 1] == '*') {
      ++i;
      continue;
    }
    out += s[i];
  }
  return out;
}

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  // The row must not be empty, as front() is read at once; the caller passes only lines that begin
  // with a bar.
  size_t start = row.front() == '|' ? 1 : 0;
  while (start < row.size()) {
    size_t bar = row.find('|', start);
    if (bar == std::string::npos) bar = row.size();
    std::string cell = Trim(row.substr(start, bar - start));
    // Empty cells between bars are kept, since later code finds columns by position: "| a | | b |"
    // gives "a", "" and "b". Only blank text after the last bar is dropped.
    if (!(bar == row.size() && cell.empty())) cells.push_back(Plain(cell));
    start = bar + 1;
  }
  return cells;
}

bool IsSeparator(const std::vector<std::string>& cells) {
  if (cells.empty()) return false;
  // Each cell must hold nothing but dashes, colons and spaces, as in "|---|:--:|"; one empty cell
  // makes the row ordinary.
  for (const std::string& c : cells)
    if (c.empty() || c.find_first_not_of("-: ") != std::string::npos) return false;
  return true;
}

std::string RowText(const std::vector<std::string>& cells) {
  if (cells.size() < 2) return cells.empty() ? "" : cells[0];
  // With two or more cells the first is left out: "x", "Door", "Ann", "CC0" reads "Door — Ann,
  // CC0".
  std::string out = cells[1];
  for (size_t i = 2; i < cells.size(); ++i) out += (i == 2 ? " \xE2\x80\x94 " : ", ") + cells[i];
  return out;
}

// The byte where code point `n` of `s` begins (its size when it has fewer).
size_t ByteOfCodePoint(const std::string& s, size_t n) {
  // In UTF-8 a byte whose top bits are 10 continues a character, so only the other bytes are
  // counted. In "éa" character 1 begins at byte 2.
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if ((s[i] & 0xC0) != 0x80 && seen++ == n) return i;
  return s.size();
}

size_t CodePoints(const std::string& s) {
  // Counts characters rather than bytes, so accented text is not taken for longer than it looks.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

namespace {

int LanguageIndex(eng::Language language) {
  // The index also picks from the `kBy` and `kLicence` arrays and from the names in a heading, so
  // their order must stay English, Portuguese, Spanish.
  return language == eng::Language::Portuguese ? 1 : language == eng::Language::Spanish ? 2 : 0;
}

// Capitals of ASCII and of the Latin-1 letters the three languages use (à to þ).
std::string Upper(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      const unsigned char n = static_cast<unsigned char>(out[i + 1]);
      // In UTF-8 these letters are 0xC3 and a second byte, with the capital 0x20 lower: é (C3 A9)
      // becomes É (C3 89). B7 is the division sign, which has no capital.
      if (n >= 0xA0 && n <= 0xBE && n != 0xB7) out[i + 1] = static_cast<char>(n - 0x20);
      ++i;
    }
  }
  return out;
}

// The common section names in the three languages, for headings that carry no translation.
struct KnownHeading {
  const char* en;
  const char* pt;
  const char* es;
};
constexpr KnownHeading kKnownHeadings[] = {
    {"Team", "Equipe", "Equipo"},          {"Models", "Modelos", "Modelos"},
    {"Figures", "Figuras", "Figuras"},     {"Textures", "Texturas", "Texturas"},
    {"Pictures", "Imagens", "Imágenes"},   {"Sounds", "Sons", "Sonidos"},
    {"Music", "Música", "Música"},         {"Fonts", "Fontes", "Fuentes"},
    {"Software", "Software", "Software"},  {"Catalogues", "Catálogos", "Catálogos"},
    {"Licences", "Licenças", "Licencias"}, {"Thanks", "Agradecimentos", "Agradecimientos"},
};

// A heading may carry its translations between bars, in the order of LanguageIndex. "Team |
// Equipe" gives "EQUIPE" for Portuguese; for Spanish it has no third name, so the known headings
// supply "EQUIPO". A heading that is not in that list keeps its first name. The lookup is
// case-sensitive.
std::string HeadingText(const std::string& line, int lang) {
  std::vector<std::string> names;
  size_t start = 0;
  while (true) {
    const size_t bar = line.find('|', start);
    names.push_back(Plain(Trim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start))));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (names.size() > static_cast<size_t>(lang) && !names[static_cast<size_t>(lang)].empty())
    return Upper(names[static_cast<size_t>(lang)]);
  for (const KnownHeading& k : kKnownHeadings)
    if (names[0] == k.en) return Upper(lang == 1 ? k.pt : lang == 2 ? k.es : k.en);
  return Upper(names[0]);
}

std::string Lower(std::string s) {
  // ASCII only, which is enough for the column names it is compared with.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Columns for whoever reads the file, not the player: the game's own names and where files lie.
bool NotShown(const std::string& column) {
  for (const char* n : {"game name", "file", "files", "path", "original file", "original path", "game file"})
    if (column == n) return true;
  return false;
}

// A cell as the player reads it: a bracket that names a Debian package or a tool of the source
// tree ("Red Eclipse (package redeclipse-data, data/x.ogg)") is for the file's readers.
std::string ForThePlayer(std::string cell) {
  for (size_t open = cell.find('('); open != std::string::npos; open = cell.find('(', open)) {
    const size_t close = cell.find(')', open);
    // A bracket that never closes ends the search and stays in the text.
    if (close == std::string::npos) break;
    const std::string inside = cell.substr(open + 1, close - open - 1);
    if (inside.find("package ") == std::string::npos && inside.find("tools/") == std::string::npos) {
      // An ordinary bracket is kept, and the search goes on from its end.
      open = close;
      continue;
    }
    // The spaces before the bracket go with it, so "Red Eclipse (package x), music" becomes "Red
    // Eclipse, music".
    size_t from = open;
    while (from > 0 && cell[from - 1] == ' ') --from;
    cell.erase(from, close + 1 - from);
    open = from;
  }
  return cell;
}

// A table read whole: its column names and rows; written out as entries once it ends.
class Table {
 public:
  explicit Table(int lang) : lang_(lang) {}

  void SetHeader(std::vector<std::string> names) {
    for (std::string& n : names) n = Lower(n);
    names_ = std::move(names);
    // Gives each column its role by name; the first one without a known role becomes the work, and
    // the rest are extras. "Title, Creator, Used in, Licence" gives work 0, author 1, others {2}
    // and licence 3. Translated columns get no role, because Cell finds them by name. A role left
    // at -1 means the table has no such column.
    for (size_t i = 0; i < names_.size(); ++i) {
      const std::string& n = names_[i];
      if (EndsWith(n, "_pt") || EndsWith(n, "_es")) continue;
      if (NotShown(n)) continue;
      if (n == "creator" || n == "author" || n == "authors") author_ = static_cast<int>(i);
      else if (n == "licence" || n == "license") licence_ = static_cast<int>(i);
      else if (n == "source" || n == "catalogue" || n == "package") source_ = static_cast<int>(i);
      else if (work_ < 0) work_ = static_cast<int>(i);
      else others_.push_back(static_cast<int>(i));
    }
  }
  bool HasHeader() const { return !names_.empty(); }
  void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }

  void WriteTo(std::vector<CreditsEntry>& out) const {
    if (!HasHeader()) {
      for (const std::vector<std::string>& cells : rows_)
        if (std::string t = RowText(cells); !t.empty()) out.push_back({std::move(t), false});
      return;
    }
    // With neither author nor licence there is nothing to group by, so each row becomes its own
    // entry: "Ann", "models", "sounds" reads "Ann: models, sounds".
    if (author_ < 0 && licence_ < 0) {
      for (const std::vector<std::string>& cells : rows_) {
        std::string t;
        int shown = 0;
        for (int c : Shown()) {
          const std::string v = Cell(cells, c);
          if (v.empty()) continue;
          t += shown == 0 ? "" : shown == 1 ? ": " : ", ";
          t += v;
          ++shown;
        }
        if (!t.empty()) out.push_back({std::move(t), false});
      }
      return;
    }
    // Works grouped by who made them, where from and under which licence, in the order first seen.
    struct Group {
      std::string source, author, licence, works;
      std::vector<std::string> seen;  // a work cut from several files has a row for each: named once
    };
    std::vector<Group> groups;
    for (const std::vector<std::string>& cells : rows_) {
      std::string work = Cell(cells, work_);
      // Extra columns follow the work in brackets: "Door" with "Hall" becomes "Door (Hall)".
      for (int c : others_)
        if (std::string v = Cell(cells, c); !v.empty()) work += work.empty() ? v : " (" + v + ")";
      const std::string source = Cell(cells, source_), author = Cell(cells, author_), licence = Cell(cells, licence_);
      // All three values must match, compared after translation and with the file readers'
      // brackets removed, so rows that differ only there still merge.
      auto g = std::find_if(groups.begin(), groups.end(), [&](const Group& x) {
        return x.source == source && x.author == author && x.licence == licence;
      });
      if (g == groups.end()) {
        groups.push_back({source, author, licence, work, {work}});
      } else if (!work.empty() && std::find(g->seen.begin(), g->seen.end(), work) == g->seen.end()) {
        g->seen.push_back(work);
        // The group may have begun with a row that named no work, so the list can still be empty
        // here.
        g->works += g->works.empty() ? work : ", " + work;
      }
    }
    static const char* const kBy[3] = {"by ", "por ", "de "};
    static const char* const kLicence[3] = {"licence ", "licença ", "licencia "};
    // Works "Door, Lamp" by "Ann" from "Site" under "CC0" read "Door, Lamp: by Ann (Site), licence
    // CC0". A source equal to the author is not repeated, and an empty part takes its punctuation
    // with it.
    for (const Group& g : groups) {
      std::string who;
      if (!g.author.empty()) who = kBy[lang_] + g.author;
      if (!g.source.empty() && g.source != g.author) who += who.empty() ? g.source : " (" + g.source + ")";
      if (!g.licence.empty()) who += (who.empty() ? "" : ", ") + std::string(kLicence[lang_]) + g.licence;
      std::string t = g.works.empty() ? who : who.empty() ? g.works : g.works + ": " + who;
      if (!t.empty()) out.push_back({std::move(t), false});
    }
  }

 private:
  // The columns shown, in order (every column but the translations and the game's own names).
  std::vector<int> Shown() const {
    std::vector<int> c;
    for (size_t i = 0; i < names_.size(); ++i)
      if (!EndsWith(names_[i], "_pt") && !EndsWith(names_[i], "_es") && !NotShown(names_[i]))
        c.push_back(static_cast<int>(i));
    return c;
  }
  // A cell in the table's language: its "_pt" / "_es" column where that has words.
  std::string Cell(const std::vector<std::string>& cells, int column) const {
    if (column < 0) return "";
    if (lang_ > 0) {
      // For "title" in Portuguese this looks for "title_pt"; if that column is missing or empty in
      // the row, the plain column is used. A row shorter than the header gives an empty cell, not
      // a read past its end.
      const std::string name = names_[static_cast<size_t>(column)] + (lang_ == 1 ? "_pt" : "_es");
      for (size_t i = 0; i < names_.size() && i < cells.size(); ++i)
        if (names_[i] == name && !cells[i].empty()) return ForThePlayer(cells[i]);
    }
    return static_cast<size_t>(column) < cells.size() ? ForThePlayer(cells[static_cast<size_t>(column)]) : "";
  }

  int lang_;
  std::vector<std::string> names_;
  int work_ = -1, author_ = -1, licence_ = -1, source_ = -1;
  std::vector<int> others_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace

// Goes through the text line by line with at most one thing open, a list item or a table. Each new
// kind of line closes what was open before adding its own entry, which keeps the entries in file
// order. Plain paragraphs produce nothing.
std::vector<CreditsEntry> CreditsEntries(const std::string& markdown, eng::Language language) {
  const int lang = LanguageIndex(language);
  std::vector<CreditsEntry> out;
  std::string item;  // the list item being read (its lines join)
  bool inParagraph = false;
  auto flush = [&] {
    if (!item.empty()) out.push_back({Plain(item), false});
    item.clear();
    inParagraph = false;
  };
  std::optional<Table> table;
  std::vector<std::string> first;  // a table's first row, until the next says whether it was a header
  bool firstPending = false;
  auto endTable = [&] {
    if (!table) return;
    // A table of a single row never met a second one to tell whether it was a header, so that row
    // is written as data.
    if (firstPending) table->AddRow(std::move(first));
    firstPending = false;
    table->WriteTo(out);
    table.reset();
  };
  size_t from = 0;
  // After the last line `from` is one past the size, which ends the loop; empty text is read as
  // one blank line.
  while (from <= markdown.size()) {
    size_t end = markdown.find('\n', from);
    if (end == std::string::npos) end = markdown.size();
    const std::string line = Trim(markdown.substr(from, end - from));
    from = end + 1;
    const bool row = !line.empty() && line.front() == '|';
    if (!row) endTable();
    if (line.empty()) {
      flush();
    } else if (line.front() == '#') {
      flush();
      // Only a single "#" matches here; "## Team" goes on as a section heading.
      if (line.rfind("# ", 0) == 0) continue;  // the file's title: the panel has its own
      const size_t marks = line.find_first_not_of('#');
      if (marks == std::string::npos) continue;
      const std::string heading = HeadingText(line.substr(marks), lang);
      if (!heading.empty()) out.push_back({heading, true});
    } else if (row) {
      flush();
      std::vector<std::string> cells = Cells(line);
      if (!table) {
        table.emplace(lang);
        first = std::move(cells);
        firstPending = true;
      } else if (firstPending) {
        firstPending = false;
        // Dashes in the second row make the first a header; otherwise both rows are data.
        if (IsSeparator(cells)) {
          table->SetHeader(std::move(first));
        } else {
          table->AddRow(std::move(first));
          table->AddRow(std::move(cells));
        }
      } else if (!IsSeparator(cells) && !cells.empty()) {
        // Dashed rows further down the table are skipped.
        table->AddRow(std::move(cells));
      }
    } else if (line.rfind("- ", 0) == 0 || line.rfind("* ", 0) == 0) {
      flush();
      item = "\xE2\x80\xA2 " + Trim(line.substr(2));
    } else if (!item.empty() && !inParagraph) {
      item += " " + line;  // a list item's next line
    } else {
      inParagraph = true;  // a note for readers of the file, not shown
    }
  }
  // The text can end inside a table or a list item, so both are closed here.
  endTable();
  flush();
  return out;
}

std::vector<std::string> CreditsPages(const std::vector<CreditsEntry>& entries, int linesPerPage, int charsPerLine) {
  // At least 1 for both limits: a zero would divide by zero in `linesOf` or wrap `perPage - 1`
  // round to a huge number.
  const size_t perPage = static_cast<size_t>(std::max(1, linesPerPage));
  const size_t perLine = static_cast<size_t>(std::max(1, charsPerLine));
  auto linesOf = [&](const CreditsEntry& e) {
    // Rounds up: 85 characters at 40 a line make (85 + 39) / 40 = 3 lines. An empty entry still
    // counts as one.
    return std::max<size_t>(1, (CodePoints(e.text) + perLine - 1) / perLine);
  };
  std::vector<std::string> pages;
  std::string page;
  size_t used = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    CreditsEntry e = entries[i];
    // The blank line above a heading is left out at the top of a page.
    const size_t gap = e.heading && used > 0 ? 1 : 0;
    // A heading needs room for the first lines of the entry under it as well.
    const size_t follow = e.heading && i + 1 < entries.size() ? linesOf(entries[i + 1]) : 0;
    // With 10 lines a page and 7 used, a one-line heading over a five-line entry needs 1 + 1 + 2 =
    // 4, so it moves to the next page. At most two lines of the next entry are asked for, or a
    // long one would push its heading away for no gain.
    const size_t need = gap + linesOf(e) + std::min({follow, perPage - 1, size_t{2}});
    if (used > 0 && used + need > perPage) {
      // A long entry starts in the room left and goes on over the page (at a space), rather
      // than leaving the page half empty.
      const size_t room = perPage - used;
      size_t cut = std::string::npos;
      if (!e.heading && room >= 2 && linesOf(e) > room) {
        // With 3 lines left of 40 characters, the cut is the last space at or before character
        // 120. The entry is longer than the room, so that position exists.
        const size_t at = ByteOfCodePoint(e.text, room * perLine);
        cut = e.text.rfind(' ', at);
      }
      if (cut != std::string::npos && cut > 0) {
        page += "\n" + e.text.substr(0, cut);
        // The space at the cut goes too, so the rest starts the next page with a word.
        e.text.erase(0, cut + 1);
      }
      pages.push_back(page);
      page.clear();
      used = 0;
    }
    if (used > 0) page += e.heading ? "\n\n" : "\n";
    // Not `need`: the lines reserved for the following entry are counted when that entry is
    // placed.
    used += (used > 0 ? gap : 0) + linesOf(e);
    page += e.text;
  }
  // No entries still give one empty page, so the result always has a page to show.
  if (!page.empty() || pages.empty()) pages.push_back(page);
  return pages;
}

void CreditsPanel::Awake() {
  if (panel) panel->SetActive(false);
}

void CreditsPanel::Load() {
  // Set before reading, so a file that fails is not tried again at the next Open; the message
  // below stays as the only page.
  loaded_ = true;
  std::string text, error;
  if (!eng::Files::ReadText(engine().files().ContentPath(file), text, error)) {
    engine().log().ConfigError(scene().file(), gameObject().traceName(), "file", error);
    pages_ = {game::LocalizedText(engine(), "The credits (" + file + ") cannot be read.",
                                  "Os créditos (" + file + ") não podem ser lidos.",
                                  "Los créditos (" + file + ") no se pueden leer.")};
    return;
  }
  // The language is taken once, at this point; Open does not build the pages again after a change.
  pages_ = CreditsPages(CreditsEntries(text, engine().device().language()), linesPerPage, charsPerLine);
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
  // On the last page nothing moves, and Show only draws the same page again.
  if (current_ + 1 < static_cast<int>(pages_.size())) ++current_;
  Show();
}

void CreditsPanel::PreviousPage() {
  if (current_ > 0) --current_;
  Show();
}

void CreditsPanel::Show() {
  // The page buttons' calls may come before the first Open, when nothing is loaded.
  if (pages_.empty()) return;
  const int count = static_cast<int>(pages_.size());
  if (page) page->SetText(pages_[static_cast<size_t>(current_)]);
  if (pageNumber) pageNumber->SetText(std::to_string(current_ + 1) + " / " + std::to_string(count));
  // The buttons go dead at the ends: on the last of three pages the number reads "3 / 3" and only
  // the previous button works.
  if (previousButton) previousButton->interactable = current_ > 0;
  if (nextButton) nextButton->interactable = current_ + 1 < count;
}
