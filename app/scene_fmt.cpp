/*
 * Parses JSON with comments into a tree that keeps each key and scalar as its source characters,
 * then prints the tree in one fixed layout. FormatScene drives both halves: Parser fills a header,
 * a root and a footer, the "format" item goes to the front, and Writer appends the result to the
 * caller's string. While parsing, a comment is attached to the item it precedes, the value it
 * trails or the closing bracket it stands before, so the writer needs no source positions. Parsing
 * ends at the first failure, and the output string is then left untouched.
 */
#include "app/scene_fmt.h"

#include <cctype>
#include <memory>
#include <vector>

#include "platform/loader.h"

namespace app {

namespace {

// Declared first because an Item owns a Node and a Node holds Items; the pointer in Item breaks
// that circle.
struct Node;
struct Item {
  std::vector<std::string> comments;  // the comments before it, as written
  std::string key;                    // the key as written, quotes and all; empty in lists
  std::unique_ptr<Node> value;
  std::string trailing;               // a comment after the value on its line, which stays there
};
struct Node {
  enum Kind { Scalar, Object, List } kind = Scalar;
  // Strings keep their quotes and escapes here and 1.50 stays 1.50, since nothing is converted to
  // a number or decoded.
  std::string text;  // a scalar as written
  std::vector<Item> items;
  std::vector<std::string> closing;  // comments before the closing bracket
};

// Recursive descent over one cursor, i_. A method that returns false has already set the error, so
// callers just pass the false on.
class Parser {
 public:
  explicit Parser(const std::string& t) : t_(t) {}

  bool Document(std::vector<std::string>& header, Node& root, std::vector<std::string>& footer) {
    Comments(header);
    if (!Value(root)) return false;
    Comments(footer);
    if (i_ < t_.size()) return Fail("text after the end of the document");
    if (root.kind != Node::Object) return Fail("a scene file is a JSON object");
    return true;
  }
  std::string error;

 private:
  bool Fail(const std::string& what) {
    int line = 1, col = 1;
    for (size_t k = 0; k < i_ && k < t_.size(); ++k) {
      if (t_[k] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    error = "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(col) + ": " + what;
    return false;
  }
  // Skips white space and gathers the comments on the way.
  void Comments(std::vector<std::string>& out) {
    for (;;) {
      while (i_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[i_]))) ++i_;
      // compare accepts a start equal to the size but throws beyond it, so i_ must never pass
      // t_.size().
      if (t_.compare(i_, 2, "//") == 0) {
        size_t end = t_.find('\n', i_);
        if (end == std::string::npos) end = t_.size();
        // Trimming the end also drops the '\r' of a CRLF line.
        std::string c = t_.substr(i_, end - i_);
        while (!c.empty() && std::isspace(static_cast<unsigned char>(c.back()))) c.pop_back();
        out.push_back(c);
        i_ = end;
      } else if (t_.compare(i_, 2, "/*") == 0) {
        size_t end = t_.find("*/", i_ + 2);
        if (end == std::string::npos) {
          i_ = t_.size();
          return;
        }
        out.push_back(t_.substr(i_, end + 2 - i_));
        i_ = end + 2;
      } else {
        return;
      }
    }
  }
  // A "//" comment on the rest of the current line (after spaces), into `out`; nothing moves otherwise.
  void SameLineComment(std::string& out) {
    size_t k = i_;
    while (k < t_.size() && (t_[k] == ' ' || t_[k] == '\t')) ++k;
    // A block comment is not taken: the cursor stays, and the next Comments call gives it to what
    // follows.
    if (t_.compare(k, 2, "//") != 0) return;
    size_t end = t_.find('\n', k);
    if (end == std::string::npos) end = t_.size();
    out = t_.substr(k, end - k);
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
    i_ = end;
  }
  bool String(std::string& out) {
    // Called with the cursor on the opening quote; the text copied out includes both quotes.
    size_t start = i_++;
    while (i_ < t_.size() && t_[i_] != '"') {
      if (t_[i_] == '\n') return Fail("a line break inside a string");
      // Steps over the escaped character, so the quote in \" does not end the string.
      if (t_[i_] == '\\' && i_ + 1 < t_.size()) ++i_;
      ++i_;
    }
    if (i_ >= t_.size()) return Fail("a string without its closing quote");
    out = t_.substr(start, ++i_ - start);
    return true;
  }
  bool Value(Node& n, int depth = 0) {
    // The root has depth 0 and each bracket adds one, so a value inside 65 brackets is refused.
    // This bounds the recursion here and, with it, the writer's.
    if (depth > 64) return Fail("nested deeper than 64 levels");
    if (i_ >= t_.size()) return Fail("the document ends early");
    char c = t_[i_];
    if (c == '{' || c == '[') return Container(n, c == '{', depth);
    if (c == '"') return String(n.text);
    size_t start = i_;
    while (i_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[i_])) || t_[i_] == '-' || t_[i_] == '+' ||
                              t_[i_] == '.'))
      ++i_;
    n.text = t_.substr(start, i_ - start);
    bool number = !n.text.empty() && (std::isdigit(static_cast<unsigned char>(n.text[0])) || n.text[0] == '-');
    if (!number && n.text != "true" && n.text != "false" && n.text != "null") return Fail("expected a value");
    return true;
  }
  bool Container(Node& n, bool object, int depth) {
    n.kind = object ? Node::Object : Node::List;
    const char close = object ? '}' : ']';
    ++i_;
    // Comments read ahead, whose owner is unknown until the next token shows either another item
    // or the closing bracket.
    std::vector<std::string> pending;
    Comments(pending);
    if (i_ < t_.size() && t_[i_] == close) {
      ++i_;
      n.closing = std::move(pending);
      return true;
    }
    for (;;) {
      Item item;
      item.comments = std::move(pending);
      // A moved-from vector may hold anything valid, so it is emptied before being filled again.
      pending.clear();
      if (object) {
        if (i_ >= t_.size() || t_[i_] != '"') return Fail("expected a key in quotes");
        if (!String(item.key)) return false;
        // Comments on either side of the colon join those above the item, as the layout has no
        // place for them inside the line.
        Comments(item.comments);
        if (i_ >= t_.size() || t_[i_] != ':') return Fail("expected ':'");
        ++i_;
        Comments(item.comments);
      }
      item.value = std::make_unique<Node>();
      if (!Value(*item.value, depth + 1)) return false;
      // A comment after the value on its line (before or after the comma) stays at its end;
      // one on a later line belongs to what follows.
      SameLineComment(item.trailing);
      Comments(pending);
      bool comma = false;
      if (i_ < t_.size() && t_[i_] == ',') {
        ++i_;
        comma = true;
        // Only when nothing was found before the comma: in "1 // a", then ", // b" on the next
        // line, a stays with the 1 and b goes to the next item.
        if (item.trailing.empty() && pending.empty()) SameLineComment(item.trailing);
        Comments(pending);
      }
      n.items.push_back(std::move(item));
      // The loop now demands another item, so a comma before the closing bracket is an error in
      // both lists and objects.
      if (comma) continue;
      if (i_ < t_.size() && t_[i_] == close) {
        ++i_;
        n.closing = std::move(pending);
        return true;
      }
      return Fail(std::string("expected ',' or '") + close + "'");
    }
  }

  // A reference, so the text must outlive the parser.
  const std::string& t_;
  size_t i_ = 0;
};

class Writer {
 public:
  Writer(std::string& out, bool comments) : out_(out), comments_(comments) {}

  // Only the first line of a block comment gets the indent; its other lines come out as they were
  // written.
  void Lines(const std::vector<std::string>& comments, int indent) {
    if (!comments_) return;
    for (const std::string& c : comments) out_ += std::string(indent, ' ') + c + "\n";
  }
  // The caller has already indented the opening line, and no newline follows the value, which
  // leaves room for a comma and a trailing comment. `indent` places the closing bracket.
  void Write(const Node& n, int indent) {
    if (n.kind == Node::Scalar) {
      out_ += n.text;
      return;
    }
    const bool object = n.kind == Node::Object;
    if (Inline(n)) {
      out_ += object ? "{" : "[";
      for (size_t k = 0; k < n.items.size(); ++k) out_ += (k ? ", " : "") + n.items[k].value->text;
      out_ += object ? "}" : "]";
      return;
    }
    out_ += object ? "{\n" : "[\n";
    for (size_t k = 0; k < n.items.size(); ++k) {
      const Item& item = n.items[k];
      Lines(item.comments, indent + 2);
      out_ += std::string(indent + 2, ' ');
      if (object) out_ += item.key + ": ";
      Write(*item.value, indent + 2);
      // The comma must come before the trailing comment, because a "//" comment would swallow it.
      if (k + 1 < n.items.size()) out_ += ",";
      if (comments_ && !item.trailing.empty()) out_ += " " + item.trailing;
      out_ += "\n";
    }
    Lines(n.closing, indent + 2);
    out_ += std::string(indent, ' ') + (object ? "}" : "]");
  }

 private:
  // Empty containers, and lists of plain values without comments, stay on one line.
  bool Inline(const Node& n) const {
    // With comments off they do not count, so a list that was spread out only by its comments
    // closes up on one line.
    if (n.items.empty()) return !comments_ || n.closing.empty();
    if (n.kind == Node::Object) return false;
    if (comments_ && !n.closing.empty()) return false;
    for (const Item& item : n.items)
      if (item.value->kind != Node::Scalar || (comments_ && (!item.comments.empty() || !item.trailing.empty())))
        return false;
    return true;
  }
  std::string& out_;
  bool comments_;
};

}  // namespace

bool FormatScene(const std::string& text, std::string& out, std::string& error, FormatOptions options) {
  std::vector<std::string> header, footer;
  Node root;
  Parser parser(text);
  if (!parser.Document(header, root, footer)) {
    error = parser.error;
    return false;
  }
  // "format" leads the file; a file without one gets this game's.
  auto it = root.items.begin();
  for (; it != root.items.end(); ++it)
    if (it->key == "\"format\"") break;
  Item format;
  if (it != root.items.end()) {
    // Moved out before the erase, which invalidates the iterator; the item's comments travel with
    // it to the front.
    format = std::move(*it);
    root.items.erase(it);
  } else {
    format.key = "\"format\"";
    format.value = std::make_unique<Node>();
    format.value->text = std::to_string(eng::kSceneFormat);
  }
  root.items.insert(root.items.begin(), std::move(format));

  out.clear();
  Writer w(out, options.keepComments);
  w.Lines(header, 0);
  w.Write(root, 0);
  out += "\n";
  w.Lines(footer, 0);
  return true;
}

}  // namespace app
