// The saved game's number forms, its byte-exact layout, and where a restore
// stops when the file is damaged.
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cstring>
#include <limits>

#include "flow/save_format.h"

namespace {

struct FloatCase {
  float value;
  const char* text;
};

TEST(SaveFloatForm, WritesTheInvariantRoundTripForm) {
  // Seven significant digits are used where they read back exactly, otherwise nine. The digit
  // count also decides the form: 10000000 has eight integer digits against seven and turns into
  // 1E+07, while 12345678 needs nine and stays plain. In the ties, 0x470e9228 is exactly
  // 36498.15625, so rounding half to even would end in 1562 instead of 1563.
  const FloatCase cases[] = {
      {0.1f, "0.1"},
      {100000.0f, "100000"},
      {0.0001f, "0.0001"},
      {0.00001f, "1E-05"},
      {10000000.0f, "1E+07"},
      {123456789.0f, "123456792"},
      {3.14159265f, "3.14159274"},
      {std::numeric_limits<float>::max(), "3.40282347E+38"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {1.0f, "1"},
      {-1.0f, "-1"},
      {1.5f, "1.5"},
      {1e15f, "1E+15"},
      {123456.7f, "123456.7"},
      {2.5e-7f, "2.5E-07"},
      {-0.0001f, "-0.0001"},
      {1234567.0f, "1234567"},
      {12345678.0f, "12345678"},  // needs 8 digits, so 9 are used: still plain
      {0.3f, "0.3"},
      {1e-45f, "1.401298E-45"},  // the smallest subnormal: 7 digits read it back
      // Exact ties at the ninth digit round away from zero, carries included.
      {std::bit_cast<float>(0x470e9228u), "36498.1563"},
      {std::bit_cast<float>(0x48914252u), "297490.563"},
      {-std::bit_cast<float>(0x470e9228u), "-36498.1563"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(save::FormatFloat(c.value), c.text) << c.text;
    // A start value that no case uses, so a parse that succeeds without storing anything fails the
    // comparison.
    float back = 1234.0f;
    ASSERT_TRUE(save::ParseFloat(c.text, back)) << c.text;
    EXPECT_EQ(back, c.value) << c.text;
  }
}

// Starts at the smallest subnormal and stops below 0x7f800000, the pattern of infinity. The step
// gives 624 patterns, and being odd it also varies the low mantissa bits.
TEST(SaveFloatForm, EveryWrittenValueReadsBackExactly) {
  // A spread of bit patterns across the whole finite range.
  for (uint32_t bits = 1; bits < 0x7f800000u; bits += 0x00345671u) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    for (float s : {v, -v}) {
      std::string text = save::FormatFloat(s);
      float back = 0;
      ASSERT_TRUE(save::ParseFloat(text, back)) << text;
      EXPECT_EQ(back, s) << text;
    }
  }
}

TEST(SaveFloatForm, ReadingIgnoresTheDeviceLanguage) {
  const char* before = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string that the pointer
  // refers to.
  std::string saved = before ? before : "C";
  // A locale with a decimal comma, when the machine has one.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) std::setlocale(LC_NUMERIC, "pt_BR.UTF-8");
  float v = 0;
  EXPECT_TRUE(save::ParseFloat("2.5", v));
  EXPECT_EQ(v, 2.5f);
  EXPECT_EQ(save::FormatFloat(2.5f), "2.5");
  // The locale belongs to the whole process, so it is put back for later tests. The checks above
  // are EXPECTs, which let a failing run still get here.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(SaveFloatForm, RejectsWhatIsNotANumber) {
  // The C library's strtof would take "0x10", "inf" and "nan" whole and the start of "1.5x", so
  // these pin a stricter grammar than its own.
  for (const char* bad : {"", " ", "abc", "1,5", "1.5x", "--1", "0x10", "inf", "nan", "1e", "."}) {
    float v = 7;
    EXPECT_FALSE(save::ParseFloat(bad, v)) << bad;
    // A rejected text leaves the output as it was.
    EXPECT_EQ(v, 7) << bad;
  }
  float v = 0;
  // Surrounding spaces, a sign and an exponent are accepted: -1.5 times 100 is -150.
  EXPECT_TRUE(save::ParseFloat(" -1.5E+02 ", v));
  EXPECT_EQ(v, -150.0f);
}

TEST(SaveValueForms, IntegersAndBooleans) {
  int i = 0;
  EXPECT_TRUE(save::ParseInt("-12", i));
  EXPECT_EQ(i, -12);
  EXPECT_FALSE(save::ParseInt("1.0", i));
  // Too large for a 32-bit int, so it is refused rather than wrapped or clamped.
  EXPECT_FALSE(save::ParseInt("99999999999", i));
  EXPECT_FALSE(save::ParseInt("", i));
  bool b = false;
  for (const char* t : {"true", "True", "TRUE", " tRuE "}) {
    // Reset each time, so the true left by the previous spelling can't pass for a result.
    b = false;
    EXPECT_TRUE(save::ParseBool(t, b)) << t;
    EXPECT_TRUE(b) << t;
  }
  EXPECT_TRUE(save::ParseBool("False", b));
  EXPECT_FALSE(b);
  EXPECT_FALSE(save::ParseBool("1", b));
  EXPECT_FALSE(save::ParseBool("yes", b));
}

TEST(SaveLayout, ByteForByte) {
  save::Writer w;
  w.Instance(save::Element().Add("id", 1).Add("x", 0.5f).Add("y", -0.0f).Add("z", 1e-5f));
  w.Instance(save::Element().Add("id", 2).Add("locked", false).Add("state", 2).Add("locks", 0));
  w.Instance(save::Element().Add("id", 3));
  std::string text = w.Finish(3);
  EXPECT_EQ(text,
            "<gen version=\"2\">\n"
            "  <instance id=\"1\" x=\"0.5\" y=\"0\" z=\"1E-05\" />\n"
            "  <instance id=\"2\" locked=\"false\" state=\"2\" locks=\"0\" />\n"
            "  <instance id=\"3\" />\n"
            "  <lifes>3</lifes>\n"
            "</gen>");
}

// Records what a restore does to a list of objects, each expecting "x".
struct FakeScene : save::RestoreTarget {
  std::vector<int> ids;
  int lives = -100;
  std::vector<std::string> log;
  void SetLives(int l) override { lives = l; }
  size_t ObjectCount() const override { return ids.size(); }
  int ObjectID(size_t i) const override { return ids[i]; }
  // Logs the removal but keeps the entry in ids, so the indexes of the remaining objects do not
  // shift during a restore.
  void Remove(size_t i) override { log.push_back("remove " + std::to_string(ids[i])); }
  bool Apply(size_t i, const save::Attributes& e) override {
    float x = 0;
    // Returns before logging, so the log holds completed applies alone. The false result is what
    // tells Restore to stop.
    if (!e.Float("x", x)) return false;
    log.push_back("apply " + std::to_string(ids[i]) + " x=" + save::FormatFloat(x));
    return true;
  }
};

struct MalformedCase {
  const char* name;
  const char* text;
  int lives;                      // -100: never set
  std::vector<std::string> log;   // what was applied before the stop
  bool ok;
};

TEST(SaveRestore, StopsWhereTheFaultIsMet) {
  // In the sound case object 1 takes its first element, x=2 and not 9, and objects 2 and 3 are
  // removed for having none. A missing lifes leaves the log empty because the lives are read
  // before any object is touched. When object 2 fails, object 3 is not removed either, since the
  // pass ends there.
  const MalformedCase cases[] = {
      {"sound", "<gen><instance id=\"1\" x=\"2\"/><instance id=\"1\" x=\"9\"/><lifes>2</lifes></gen>", 2,
       {"apply 1 x=2", "remove 2", "remove 3"}, true},
      {"not xml", "this is not a saved game", -100, {}, false},
      {"truncated", "<gen><instance id=\"1\" x=\"2\"/><lifes>2</lif", -100, {}, false},
      {"no gen", "<save><lifes>2</lifes></save>", -100, {}, false},
      {"no lifes", "<gen><instance id=\"1\" x=\"2\"/></gen>", -100, {}, false},
      {"lifes unparsable", "<gen><lifes>two</lifes></gen>", -100, {}, false},
      {"missing attribute", "<gen><instance id=\"1\" x=\"2\"/><instance id=\"2\"/><lifes>1</lifes></gen>", 1,
       {"apply 1 x=2"}, false},
      {"unparsable number", "<gen><instance id=\"1\" x=\"2\"/><instance id=\"2\" x=\"1,5\"/><lifes>1</lifes></gen>",
       1, {"apply 1 x=2"}, false},
      // A lookup that reaches an element without a readable id stops there;
      // one that matched earlier is unaffected.
      {"id unparsable", "<gen><instance id=\"1\" x=\"2\"/><instance id=\"b\" x=\"1\"/><lifes>1</lifes></gen>", 1,
       {"apply 1 x=2"}, false},
  };
  for (const auto& c : cases) {
    FakeScene scene;
    scene.ids = {1, 2, 3};
    save::RestoreResult r = save::Restore(c.text, scene);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    EXPECT_EQ(scene.lives, c.lives) << c.name;
    EXPECT_EQ(scene.log, c.log) << c.name;
    if (!c.ok) {
      EXPECT_FALSE(r.error.empty()) << c.name;
    }
  }
}

// The file lists 3 before 1, yet the log runs 1, 2, 3: a restore walks the scene's objects and
// looks each one up, whatever the order of the elements.
TEST(SaveRestore, ReadsWhatTheWriterWrote) {
  save::Writer w;
  w.Instance(save::Element().Add("id", 3).Add("x", 123456.7f));
  w.Instance(save::Element().Add("id", 1).Add("x", -2.5e-7f));
  FakeScene scene;
  scene.ids = {1, 2, 3};
  EXPECT_TRUE(save::Restore(w.Finish(4), scene).ok);
  EXPECT_EQ(scene.lives, 4);
  EXPECT_EQ(scene.log, (std::vector<std::string>{"apply 1 x=-2.5E-07", "remove 2", "apply 3 x=123456.7"}));
}

}  // namespace
