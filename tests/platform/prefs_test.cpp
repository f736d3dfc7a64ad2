// The preference store: absent reads, types, persistence, atomic replace,
// and a damaged file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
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
    bool blockAside;  // a directory holding a file sits at each name it could be set aside as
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
    const std::string damaged = "{\"values\": {\"Dificuldade\": {\"int\": 4294967298}}}\xff";
    std::string err, text;
    if (c.directory) {
      std::filesystem::create_directories(path + "/inside");
    } else {
      ASSERT_TRUE(eng::Files::WriteTextAtomic(path, damaged, err));
    }
    if (c.blockAside)
      for (const char* aside : {".damaged", ".damaged.2", ".damaged.3", ".damaged.4", ".damaged.5"})
        ASSERT_TRUE(eng::Files::WriteTextAtomic(path + aside + "/keep", "x", err));
    TestEngine t;
    t.engine.prefs().Open(path);
    EXPECT_FALSE(t.engine.prefs().writable());
    EXPECT_TRUE(t.TraceHas(c.log));
    EXPECT_TRUE(t.TraceHas("is left as it is"));
    EXPECT_FALSE(t.TraceHas("kept it as"));
    t.engine.prefs().SetInt("MY_FPS", 1);
    EXPECT_EQ(t.engine.prefs().GetInt("MY_FPS"), 1);
    if (!c.directory) {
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

// One damaged entry costs that entry alone: the store keeps the others,
// names the one it drops, sets the damaged file aside and writes the rest at
// once; whether the file still reads as JSON or a bad byte broke it.
TEST(Prefs, ADamagedEntryIsDroppedAndTheRestKept) {
  // The store's own layout: one entry a line.
  const std::string head = "{\"version\":1,\"values\":{";
  const std::string volume = "\n  \"Volume\":{\"float\":0.5}", keyUp = "\n  \"Keys.Up\":{\"string\":\"w\"}",
                    fps = "\n  \"MY_FPS\":{\"int\":1}", tail = "\n}}\n";
  struct Case {
    const char* name;
    std::string text;
    const char* dropped;  // the key the log names
  } cases[] = {
      {"a bad byte in a key binding", head + volume + "," + "\n  \"Keys.Up\":{\"string\":\"w\x01\"}," + fps + tail,
       "\"Keys.Up\""},
      {"a broken quote in a key binding", head + volume + "," + "\n  \"Keys.Up\":{\"string\":\"w}," + fps + tail,
       "\"Keys.Up\""},
      {"a value of the wrong type", head + volume + "," + "\n  \"Keys.Up\":{\"int\":\"w\"}," + fps + tail,
       "\"Keys.Up\""},
      {"an int out of range", head + volume + "," + "\n  \"Keys.Up\":{\"int\":4294967298}," + fps + tail,
       "\"Keys.Up\""},
      {"an entry's line cut short", head + volume + "," + "\n  \"Keys.Up\":{\"str" + "," + fps + tail, "\"Keys.Up\""},
      {"the opening line damaged", "\x01\"version\":1,\"values\":{" + volume + "," + keyUp + "," + fps + tail, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = FreshDir("entry");
    std::string path = dir + "/prefs.json";
    std::string err;
    ASSERT_TRUE(eng::Files::WriteTextAtomic(path, c.text, err));
    {
      TestEngine t;
      t.engine.prefs().Open(path);
      EXPECT_EQ(t.engine.prefs().GetFloat("Volume"), 0.5f);
      EXPECT_EQ(t.engine.prefs().GetInt("MY_FPS"), 1);
      EXPECT_EQ(t.engine.prefs().HasKey("Keys.Up"), std::string(c.dropped).empty());
      EXPECT_TRUE(t.TraceHas("is damaged"));
      if (*c.dropped) {
        std::string named;
        eng::AppendJsonString(named, std::string("dropped ") + c.dropped);
        EXPECT_TRUE(t.TraceHas(named.substr(1, named.size() - 2))) << named;
      }
      std::string aside;
      ASSERT_TRUE(eng::Files::ReadText(path + ".damaged", aside, err)) << err;
      EXPECT_EQ(aside, c.text);
    }
    // What was kept was written: the next start reads it back, undamaged.
    TestEngine again;
    again.engine.prefs().Open(path);
    EXPECT_EQ(again.engine.prefs().GetFloat("Volume"), 0.5f);
    EXPECT_EQ(again.engine.prefs().GetInt("MY_FPS"), 1);
    EXPECT_FALSE(again.TraceHas("is damaged"));
  }
}

// Each damage is set aside under its own name, so a later one never
// overwrites an earlier copy; at most five are kept, the oldest replaced.
TEST(Prefs, SetAsideCopiesAreNumberedAndAtMostFive) {
  std::string dir = FreshDir("numbered");
  std::string path = dir + "/prefs.json";
  const char* const names[] = {".damaged", ".damaged.2", ".damaged.3", ".damaged.4", ".damaged.5"};
  std::string err, text;
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const std::string damaged = "{\"values\": {\"N\": {\"int\": " + std::to_string(i) + "}" ;  // cut short
    ASSERT_TRUE(eng::Files::WriteTextAtomic(path, damaged, err));
    if (i == 5) {
      // The five copies were made in order: make that order plain to their file times too.
      for (int k = 0; k < 5; ++k) {
        const auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(10 - k);
        std::filesystem::last_write_time(path + names[k], when);
      }
    }
    TestEngine t;
    t.engine.prefs().Open(path);
    const std::string where = path + names[i < 5 ? i : i - 5];
    ASSERT_TRUE(eng::Files::ReadText(where, text, err)) << err;
    EXPECT_EQ(text, damaged);
  }
  // The first two were replaced by the sixth and seventh; the others stay.
  for (int k = 2; k < 5; ++k) {
    ASSERT_TRUE(eng::Files::ReadText(path + names[k], text, err));
    EXPECT_NE(text.find("\"int\": " + std::to_string(k)), std::string::npos) << names[k];
  }
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.path().filename() != "prefs.json";
  EXPECT_EQ(files, 5u);
}
