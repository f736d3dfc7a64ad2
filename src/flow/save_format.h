// The saved game's file format: numbers in their invariant round-trip form,
// the writer that lays the file out byte for byte, and the restore pass that
// replays a file onto whatever holds the saved objects (docs/flow.md).
//
// The layout is fixed: no XML declaration, UTF-8 without a byte-order mark,
// one element per line, two spaces per level, root "gen", one "instance" per
// saved object with its attributes in a fixed order, then "lifes", then the
// objective's line when the chapter has one.
#pragma once

#include <climits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace save {

// The shortest of 7 or 9 significant digits that reads back the same 32-bit
// float; exponent form ("1E-05", "3.40282347E+38") when the decimal exponent
// is below -4 or at least the number of digits used. -0 is written "0".
std::string FormatFloat(float v);
// Reads a float in that form (any locale): optional surrounding blanks, an
// optional sign, digits with a period, an optional exponent; nothing else.
bool ParseFloat(std::string_view text, float& out);
// A decimal 32-bit integer, optional sign and surrounding blanks.
bool ParseInt(std::string_view text, int& out);
// "true" or "false" in any letter case, optional surrounding blanks.
bool ParseBool(std::string_view text, bool& out);
inline const char* FormatBool(bool b) { return b ? "true" : "false"; }

// One "instance" element: its attributes in the order they are written.
struct Element {
  Element() { attributes.reserve(8); }  // the most any kind writes
  std::vector<std::pair<const char*, std::string>> attributes;
  Element& Add(const char* name, int v);
  Element& Add(const char* name, float v);
  Element& Add(const char* name, bool v);
};

// The root's "version". Files without one (version 1) list only the objects
// that had woken in the session that saved them: a switched-off object they
// lack may simply never have been switched on. Version 2 lists every saved
// object of the scene, so one it lacks was used up.
constexpr int kFileVersion = 2;

// Lays out the whole file.
class Writer {
 public:
  Writer();
  void Instance(const Element& e);
  // Appends "lifes", then "objective" when `objective` is not negative (the
  // chapter's objective line), and closes the root; returns the file's text.
  std::string Finish(int lifes, int objective = -1);

 private:
  std::string out_;
};

// An element's attributes copied out of the file, in the file's order, for
// an object that takes its state later than the restore pass.
struct KeptElement {
  std::vector<std::pair<std::string, std::string>> attributes;
};

// Read access to one "instance" element during a restore, or to a kept copy.
class Attributes {
 public:
  explicit Attributes(const void* node) : node_(node) {}
  explicit Attributes(const KeptElement& kept) : kept_(&kept) {}
  // A copy that outlives the file.
  KeptElement Keep() const;
  // False when the attribute is missing or does not parse.
  bool Int(const char* name, int& out) const;
  bool Float(const char* name, float& out) const;
  bool Bool(const char* name, bool& out) const;
  // True when the element carries the attribute (parsable or not).
  bool Has(const char* name) const { return Raw(name) != nullptr; }
  // Names the first attribute that failed, for the log.
  const std::string& failed() const { return failed_; }

 private:
  const char* Raw(const char* name) const;
  const void* node_ = nullptr;
  const KeptElement* kept_ = nullptr;
  mutable std::string failed_;
};

// What a restore applies a file to: the saved objects in registration order
// and the lives counter.
class RestoreTarget {
 public:
  virtual ~RestoreTarget() = default;
  virtual void SetLives(int lives) = 0;
  // The most lives the chapter gives (the file's "lifes" must be from 1 to it).
  virtual int MaxLives() const { return INT_MAX; }
  // The file's version (kFileVersion), told before the objects.
  virtual void SetFileVersion(int /*version*/) {}
  // The chapter's objective line, when the file has a readable "objective"
  // (older files have none: the objective stays where the scene starts it).
  virtual void SetObjective(int /*step*/) {}
  virtual size_t ObjectCount() const = 0;
  virtual int ObjectID(size_t index) const = 0;
  // The file has no element for this object: it was used up before the save.
  virtual void Remove(size_t index) = 0;
  // Applies the object's element; false (the restore stops) when an
  // attribute its kind needs is missing or does not parse.
  virtual bool Apply(size_t index, const Attributes& element) = 0;
};

struct RestoreResult {
  bool ok = false;
  // Nothing was applied: a file of a version this game does not know
  // (the file is left as it is).
  bool refused = false;
  // Objects visited before the stop (all of them when ok).
  size_t visited = 0;
  std::string error;  // why it stopped, for the developer log
  // Values out of their range that were mended or left out, one line each.
  std::vector<std::string> notes;
};

// Parses `text` and replays it onto `target`: lives first, then each object
// in order, taking the first element with its id, removing the objects the
// file lacks. A fault stops the pass where it is met; what was applied stays.
RestoreResult Restore(std::string_view text, RestoreTarget& target);

}  // namespace save
