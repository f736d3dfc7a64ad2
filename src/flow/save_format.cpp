/*
 * Turns saved numbers into text and back, builds the XML text of a save and replays such a text
 * onto a RestoreTarget. Writing goes from Element, whose Add calls format the values, through
 * Writer::Instance to Finish. Reading goes from Restore, which parses the document and matches
 * elements to objects by id, to Attributes, through which the target reads values with the Parse
 * functions. What the formatting functions write must stay readable by those parsers. A parser
 * leaves its output untouched when it returns false.
 */
#include "flow/save_format.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace save {

namespace {

std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Lays out `digits` (significant digits, no trailing zeros) with decimal
// exponent `exp` (of the first digit), in plain or exponent form.
void Layout(std::string& out, bool negative, std::string_view digits, int exp, int precision) {
  if (negative) out += '-';
  // The precision used decides the form: 1e7 fits seven digits and, with exp 7, becomes "1E+07",
  // while 16777216 needs nine and stays plain.
  if (exp < -4 || exp >= precision) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits.substr(1));
    }
    out += 'E';
    out += exp < 0 ? '-' : '+';
    int a = exp < 0 ? -exp : exp;
    if (a < 10) out += '0';
    out += std::to_string(a);
    return;
  }
  if (exp < 0) {
    out += "0.";
    // Digits "5" with exp -3 take two zeros after the point and give "0.005".
    out.append(static_cast<size_t>(-exp - 1), '0');
    out.append(digits);
    return;
  }
  // With exp 1, digits "125" split after two into "12.5"; with exp 3, "12" is padded to "1200".
  size_t intDigits = static_cast<size_t>(exp) + 1;
  if (digits.size() <= intDigits) {
    out.append(digits);
    out.append(intDigits - digits.size(), '0');
  } else {
    out.append(digits.substr(0, intDigits));
    out += '.';
    out.append(digits.substr(intDigits));
  }
}

// The significant digits of `v` in scientific form with `decimals` digits after
// the point (correctly rounded, ties to even), and the decimal exponent.
void Scientific(double v, int decimals, std::string& digits, int& exp) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, decimals);
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));  // d.ddddde+XX
  size_t e = s.find('e');
  digits.clear();
  for (char c : s.substr(0, e))
    if (c != '.') digits += c;
  // from_chars refuses a leading plus, so the one to_chars writes in "e+07" is stepped over.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exp);
}

// Rounds |v| to `precision` significant digits, an exact tie away from zero as
// the stored form does (the library rounds ties to even): the digits without
// trailing zeros, and the decimal exponent of the first one. True when those
// digits read back as `v` (a 32-bit float).
bool Digits(float v, int precision, std::string& digits, int& exp) {
  Scientific(v, precision - 1, digits, exp);
  // A tie: the value is exactly its first `precision` digits and a 5.
  std::string longer;
  int longerExp = 0;
  // One digit more than asked for shows whether the cut falls on a 5: 10000005 gives "10000005",
  // and the seven-digit rounding to even, "1000000", becomes "1000001".
  Scientific(v, precision, longer, longerExp);
  if (longer.back() == '5') {
    std::string text = longer.substr(0, 1) + "." + longer.substr(1) + "e" + std::to_string(longerExp);
    double exact = 0;
    std::from_chars(text.data(), text.data() + text.size(), exact, std::chars_format::scientific);
    // The longer form is itself rounded, so a last 5 proves a tie only if it reads back to exactly
    // the same double.
    if (exact == static_cast<double>(v)) {
      digits = longer.substr(0, static_cast<size_t>(precision));
      exp = longerExp;
      size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      // All the digits were nines: the carry makes a new leading 1, the last zero is dropped to
      // keep the length, and the exponent rises by one.
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++exp;
      } else {
        ++digits[i - 1];
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string text = digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exp);
  float back = 0;
  auto b = std::from_chars(text.data(), text.data() + text.size(), back, std::chars_format::scientific);
  return b.ec == std::errc() && back == v;
}

}  // namespace

std::string FormatFloat(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  if (v == 0.0f) return "0";  // -0 too
  std::string digits;
  int exp = 0;
  int precision = 7;
  // The sign is taken off here and put back by Layout, since Digits compares with a value read
  // from unsigned digits.
  float mag = std::fabs(v);
  // 0.1f reads back from seven digits and is written "0.1"; a third does not, and comes out as
  // "0.333333343". Nine digits always identify a 32-bit float, so the second result needs no
  // check.
  if (!Digits(mag, 7, digits, exp)) {
    precision = 9;
    Digits(mag, 9, digits, exp);
  }
  std::string out;
  Layout(out, v < 0, digits, exp, precision);
  return out;
}

bool ParseFloat(std::string_view text, float& out) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
    // from_chars takes a minus of its own, so "--5" would otherwise read as 5.
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) return false;
  }
  if (s.empty()) return false;
  if (s == "Infinity" || s == "NaN") {
    out = s[0] == 'N' ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    if (negative) out = -out;
    return true;
  }
  // Only digits, one period and an exponent: from_chars would also take
  // "inf", "nan" and hexadecimal forms.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
  float v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity, underflow as zero, as the runtime's own reader does.
    double d = 0;
    auto rd = std::from_chars(s.data(), s.data() + s.size(), d, std::chars_format::general);
    if (rd.ptr != s.data() + s.size()) return false;
    v = std::fabs(d) > 1 ? std::numeric_limits<float>::infinity() : 0.0f;
  } else if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    return false;
  }
  out = negative ? -v : v;
  return true;
}

bool ParseInt(std::string_view text, int& out) {
  std::string_view s = Trim(text);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  int v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  // Both checks matter: "12a" stops before the end, and a number beyond the range of int sets ec.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  out = v;
  return true;
}

bool ParseBool(std::string_view text, bool& out) {
  std::string_view s = Trim(text);
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Setting bit 0x20 turns an upper-case letter into lower case, so b must be given in lower
    // case.
    for (size_t i = 0; i < a.size(); ++i)
      if ((a[i] | 0x20) != b[i]) return false;
    return true;
  };
  if (same(s, "true")) {
    out = true;
    return true;
  }
  if (same(s, "false")) {
    out = false;
    return true;
  }
  return false;
}

// The name is kept as a pointer, not copied, so it has to outlive the element; a string literal
// does.
Element& Element::Add(const char* name, int v) {
  attributes.emplace_back(name, std::to_string(v));
  return *this;
}
Element& Element::Add(const char* name, float v) {
  attributes.emplace_back(name, FormatFloat(v));
  return *this;
}
Element& Element::Add(const char* name, bool v) {
  attributes.emplace_back(name, FormatBool(v));
  return *this;
}

Writer::Writer() { out_ = "<gen version=\"" + std::to_string(kFileVersion) + "\">\n"; }

void Writer::Instance(const Element& e) {
  out_ += "  <instance";
  for (const auto& [name, value] : e.attributes) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    out_ += value;  // numbers and booleans only: nothing to escape
    out_ += '"';
  }
  out_ += " />\n";
}

std::string Writer::Finish(int lifes, int objective) {
  out_ += "  <lifes>";
  out_ += std::to_string(lifes);
  out_ += "</lifes>\n";
  if (objective >= 0) {
    out_ += "  <objective>";
    out_ += std::to_string(objective);
    out_ += "</objective>\n";
  }
  out_ += "</gen>";
  // The text is moved out, so a Writer is finished after this call and takes no further instances.
  return std::move(out_);
}

// The pointer returned belongs to the parsed document or the kept copy and is valid only as long
// as that lives. Null means the attribute is absent.
const char* Attributes::Raw(const char* name) const {
  if (kept_) {
    for (const auto& [n, v] : kept_->attributes)
      if (n == name) return v.c_str();
    return nullptr;
  }
  pugi::xml_node n(static_cast<pugi::xml_node_struct*>(const_cast<void*>(node_)));
  pugi::xml_attribute a = n.attribute(name);
  return a ? a.value() : nullptr;
}

KeptElement Attributes::Keep() const {
  if (kept_) return *kept_;
  KeptElement k;
  pugi::xml_node n(static_cast<pugi::xml_node_struct*>(const_cast<void*>(node_)));
  for (pugi::xml_attribute a : n.attributes()) k.attributes.emplace_back(a.name(), a.value());
  return k;
}

// A null from Raw is what separates "missing" from "unreadable" in the message; a later failure
// replaces it.
bool Attributes::Int(const char* name, int& out) const {
  const char* raw = Raw(name);
  if (raw && ParseInt(raw, out)) return true;
  failed_ = std::string(raw ? "unreadable attribute \"" : "missing attribute \"") + name + "\"";
  return false;
}

bool Attributes::Float(const char* name, float& out) const {
  const char* raw = Raw(name);
  if (raw && ParseFloat(raw, out)) return true;
  failed_ = std::string(raw ? "unreadable attribute \"" : "missing attribute \"") + name + "\"";
  return false;
}

bool Attributes::Bool(const char* name, bool& out) const {
  const char* raw = Raw(name);
  if (raw && ParseBool(raw, out)) return true;
  failed_ = std::string(raw ? "unreadable attribute \"" : "missing attribute \"") + name + "\"";
  return false;
}

// Everything up to the lives is checked before the target is changed, so a fault there leaves it
// as it was.
RestoreResult Restore(std::string_view text, RestoreTarget& target) {
  RestoreResult result;
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    result.error = std::string("not well-formed XML (") + parsed.description() + " at byte " +
                   std::to_string(parsed.offset) + ")";
    return result;
  }
  pugi::xml_node root = doc.child("gen");
  if (!root) {
    result.error = "no \"gen\" root element";
    return result;
  }
  int version = 1;
  if (pugi::xml_attribute v = root.attribute("version"); v && !ParseInt(v.value(), version)) version = 1;
  if (version < 1 || version > kFileVersion) {
    // A later game's file may mean something else by the same attributes.
    result.refused = true;
    result.error = "the file is version " + std::to_string(version) + ", this game reads versions 1 to " +
                   std::to_string(kFileVersion) + ": nothing restored, the file is kept";
    return result;
  }
  pugi::xml_node lifes = root.child("lifes");
  int lives = 0;
  if (!lifes) {
    result.error = "no \"lifes\" element";
    return result;
  }
  if (!ParseInt(lifes.text().get(), lives)) {
    result.error = "unreadable \"lifes\"";
    return result;
  }
  // With a maximum of 3, a stored 7 becomes 3 and a stored 0 becomes 1. The inner max keeps the
  // range from being empty when the target reports no lives.
  if (const int most = std::max(target.MaxLives(), 1); lives < 1 || lives > most) {
    const int mended = lives < 1 ? 1 : most;
    result.notes.push_back("lifes " + std::to_string(lives) + " is out of range (1 to " + std::to_string(most) +
                           "): restored as " + std::to_string(mended));
    lives = mended;
  }
  target.SetLives(lives);
  // Has to come before the object loop: SceneTarget::Remove decides by the version whether a
  // sleeping object stays.
  target.SetFileVersion(version);
  // Optional: a file without it, or with one that does not read, leaves the objective alone.
  if (pugi::xml_node objective = root.child("objective")) {
    int step = 0;
    if (ParseInt(objective.text().get(), step) && step >= 0) target.SetObjective(step);
  }

  // Each object takes the first element with its id. A lookup scans the
  // elements in order, so an element whose own id is missing or unreadable
  // stops every lookup that reaches it; index both to keep the pass linear.
  std::unordered_map<int, std::pair<size_t, pugi::xml_node>> first;
  // SIZE_MAX stands for no bad element, so the order test below then passes for every entry.
  size_t firstBad = SIZE_MAX;
  std::string badWhy;
  size_t order = 0;
  for (pugi::xml_node n = root.child("instance"); n; n = n.next_sibling("instance"), ++order) {
    pugi::xml_attribute id = n.attribute("id");
    int v = 0;
    if (!id || !ParseInt(id.value(), v)) {
      if (firstBad == SIZE_MAX) {
        firstBad = order;
        badWhy = std::string(id ? "unreadable" : "missing") + " \"id\" in instance " + std::to_string(order);
      }
      continue;
    }
    // try_emplace keeps the entry already there, so the first of several elements with one id
    // wins.
    first.try_emplace(v, order, n);
  }

  size_t count = target.ObjectCount();
  for (size_t i = 0; i < count; ++i) {
    int id = target.ObjectID(i);
    auto it = first.find(id);
    // If the second of three instances has no readable id, an object matching the first is
    // restored, while one matching only the third, or none, stops the pass with badWhy.
    bool found = it != first.end() && it->second.first < firstBad;
    if (!found && firstBad != SIZE_MAX) {
      result.error = "object " + std::to_string(id) + ": " + badWhy;
      return result;
    }
    if (!found) {
      target.Remove(i);
    } else {
      // attrs points into doc, which dies with this function; a target that needs the values later
      // takes them with Keep.
      Attributes attrs(it->second.second.internal_object());
      if (!target.Apply(i, attrs)) {
        result.error = "object " + std::to_string(id) + ": " + attrs.failed();
        return result;
      }
    }
    // Counted only after success, so a failing object is not included.
    result.visited = i + 1;
  }
  result.ok = true;
  return result;
}

}  // namespace save
