// The preference store: absent reads, types, persistence, atomic replace,
// and a damaged file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/value.h"
#include "test_components.h"

using namespace testing_eng;

namespace {
// The process id keeps test programs running side by side out of each other's folders. Removing
// the folder first matters when an id is reused, since an old prefs.json would otherwise be loaded
// by the next test.
std::string FreshDir(const std::string& name) {
  std::string dir = ::testing::TempDir() + "/prefs_" + name + "_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
}  // namespace

TEST(Prefs, AbsentKeysReadDefaultsAndWritesAreVisibleAtOnce) {
  TestEngine t;
  auto& p = t.engine.prefs();
  EXPECT_EQ(p.GetInt("Dificuldade"), 0);
  EXPECT_EQ(p.GetFloat("Volume"), 0.0f);
  EXPECT_EQ(p.GetString("SceneName"), "");
  // The GetFloat above asked for this key and got 0, so a read must not create the key it misses.
  EXPECT_FALSE(p.HasKey("Volume"));
  p.SetInt("Dificuldade", 2);
  p.SetFloat("Volume", 0.25f);
  p.SetString("SceneName", "Game");
  EXPECT_EQ(p.GetInt("Dificuldade"), 2);
  EXPECT_EQ(p.GetFloat("Volume"), 0.25f);
  EXPECT_EQ(p.GetString("SceneName"), "Game");
  EXPECT_TRUE(p.HasKey("Volume"));
  // Keys are case-sensitive.
  EXPECT_FALSE(p.HasKey("volume"));
  EXPECT_TRUE(t.TraceHas(R"("ev":"prefs","key":"Volume","type":"float","value":0.25)"));
}

TEST(Prefs, PersistAcrossReopenAndReplaceAtomically) {
  std::string dir = FreshDir("persist");
  std::string path = dir + "/prefs.json";
  {
    TestEngine t;
    // The TestEngine constructor has already opened an in-memory store, so Open has to come before
    // the writes for them to reach the file. The enclosing block then destroys this engine before
    // the second one reads.
    t.engine.prefs().Open(path);
    t.engine.prefs().SetInt("HasSaveGame", 1);
    t.engine.prefs().SetFloat("Sensitivity", 37.5f);
    // The two bytes \xc3\xa9 are one UTF-8 letter, and the quotes need escaping in JSON, so the
    // string comes back equal only if writing and reading agree on both. The space after \xa9 also
    // ends the hex escape.
    t.engine.prefs().SetString("SceneName", "Caf\xc3\xa9 \"quoted\"");
  }
  TestEngine t;
  t.engine.prefs().Open(path);
  EXPECT_EQ(t.engine.prefs().GetInt("HasSaveGame"), 1);
  EXPECT_EQ(t.engine.prefs().GetFloat("Sensitivity"), 37.5f);
  EXPECT_EQ(t.engine.prefs().GetString("SceneName"), "Caf\xc3\xa9 \"quoted\"");
  // Nothing but the store itself is left in the directory.
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().filename());
  // A temporary file left behind by a write would appear here as a second entry.
  EXPECT_EQ(files, std::vector<std::string>{"prefs.json"});
}

TEST(Prefs, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
  // Each text breaks a different rule. 4294967298 is 2^32 + 2, which would turn into a plausible 2
  // if cut to 32 bits, and 1e39 is above the largest float, about 3.4e38. A null text stands for
  // one that is built in the loop.
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"not_json", "{\"values\": {\"Dificuldade\": {\"int\": 1}"},
      {"no_values", "{\"version\": 1}"},
      {"bad_entry", "{\"values\": {\"Volume\": {\"float\": \"loud\"}}}"},
      {"binary", "\x01\x02\xff"},
      {"nested_too_deep", nullptr},
      {"int_out_of_range", "{\"values\": {\"Dificuldade\": {\"int\": 4294967298}}}"},
      {"float_out_of_range", "{\"values\": {\"Volume\": {\"float\": 1e39}}}"},
      {"too_large", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = FreshDir(c.name);
    std::string path = dir + "/prefs.json";
    std::string err;
    // The null check must come first, because a std::string cannot be built from a null pointer.
    // The brackets balance, so depth is the only thing wrong with this text.
    std::string text = c.text ? c.text : std::string(50000, '[') + std::string(50000, ']');
    // The 14 characters of valid JSON are followed by maxBytes spaces, so the file is 14 bytes
    // over the limit and its size is the only reason to refuse it.
    if (std::string(c.name) == "too_large") text = "{\"values\": {}}" + std::string(eng::file_kinds::kPrefs.maxBytes, ' ');
    ASSERT_TRUE(eng::Files::WriteTextAtomic(path, text, err));
    TestEngine t;
    t.engine.prefs().Open(path);
    EXPECT_EQ(t.engine.prefs().size(), 0u);
    EXPECT_TRUE(eng::Files::Exists(path + ".damaged"));
    EXPECT_TRUE(t.TraceHas("is damaged"));
    // The game goes on and can write again.
    t.engine.prefs().SetInt("MY_FPS", 1);
    // The first engine is still alive here, so the value has to be on disk without any help from
    // its destructor.
    TestEngine again;
    again.engine.prefs().Open(path);
    EXPECT_EQ(again.engine.prefs().GetInt("MY_FPS"), 1);
  }
}

// A store that cannot be set aside or read is left exactly as it was, and
// the log says so; the session keeps its values in memory.
TEST(Prefs, AStoreThatCannotBeSetAsideOrReadIsNeverOverwritten) {
  struct Case {
    const char* name;
    bool blockAside;  // a directory holding a file sits at "prefs.json.damaged"
    bool directory;   // "prefs.json" itself is a directory
    const char* log;
  } cases[] = {
      {"aside_blocked", true, false, "cannot be set aside as"},
      {"not_a_file", false, true, "is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = FreshDir(c.name);
    std::string path = dir + "/prefs.json";
    // The number is out of range for an int, and the final byte 0xff is never valid UTF-8, which
    // gives the trace check at the end of the loop something to replace.
    const std::string damaged = "{\"values\": {\"Dificuldade\": {\"int\": 4294967298}}}\xff";
    std::string err, text;
    if (c.directory) {
      std::filesystem::create_directories(path + "/inside");
    } else {
      ASSERT_TRUE(eng::Files::WriteTextAtomic(path, damaged, err));
    }
    // A file cannot be renamed over a directory, so this blocks the move to the ".damaged" name.
    if (c.blockAside) ASSERT_TRUE(eng::Files::WriteTextAtomic(path + ".damaged/keep", "x", err));
    TestEngine t;
    t.engine.prefs().Open(path);
    EXPECT_FALSE(t.engine.prefs().writable());
    EXPECT_TRUE(t.TraceHas(c.log));
    EXPECT_TRUE(t.TraceHas("is left as it is"));
    EXPECT_FALSE(t.TraceHas("kept it as"));
    t.engine.prefs().SetInt("MY_FPS", 1);
    EXPECT_EQ(t.engine.prefs().GetInt("MY_FPS"), 1);
    if (!c.directory) {
      // This read comes after SetInt, so it shows that the write stayed in memory and the file
      // kept its exact bytes.
      ASSERT_TRUE(eng::Files::ReadText(path, text, err));
      EXPECT_EQ(text, damaged);
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(path));
    }
    // The damaged bytes reach the trace replaced, and every line stays JSON.
    for (const auto& line : t.trace) {
      eng::Value v;
      EXPECT_TRUE(eng::ParseJson(line, v, err)) << line;
    }
  }
}

TEST(Files, AtomicWriteReplacesAndReadDropsByteOrderMark) {
  std::string dir = FreshDir("files");
  std::string path = dir + "/sub/save.xml";
  std::string err, text;
  // The folder "sub" does not exist yet, so the write has to create it. In these literals the
  // letter after \xBF must not be a hex digit, or it would become part of the escape.
  ASSERT_TRUE(eng::Files::WriteTextAtomic(path, "\xEF\xBB\xBFone", err)) << err;
  ASSERT_TRUE(eng::Files::WriteTextAtomic(path, "two", err)) << err;
  ASSERT_TRUE(eng::Files::ReadText(path, text, err));
  EXPECT_EQ(text, "two");
  ASSERT_TRUE(eng::Files::WriteTextAtomic(path, "\xEF\xBB\xBFthree", err));
  ASSERT_TRUE(eng::Files::ReadText(path, text, err));
  EXPECT_EQ(text, "three");
  EXPECT_FALSE(eng::Files::ReadText(dir + "/missing", text, err));
  EXPECT_NE(err.find("missing"), std::string::npos);
  // A directory that cannot be made fails without touching anything.
  EXPECT_FALSE(eng::Files::WriteTextAtomic("/proc/forbidden/x", "x", err));
}
