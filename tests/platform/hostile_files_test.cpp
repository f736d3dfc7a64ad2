// Damaged and hostile files: nesting too deep for the readers, files that are
// not regular or too large, names that lead out of the content folder, bytes
// that are not UTF-8 in the trace, and leftovers of interrupted writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/files.h"
#include "platform/value.h"
#include "test_components.h"

using namespace testing_eng;

namespace {

// The process id in the name keeps test processes that run at the same time apart. Removing the
// folder first clears what an earlier run with the same id left, so the caller starts from an
// empty folder.
std::string FreshDir(const std::string& name) {
  std::string dir = ::testing::TempDir() + "/hostile_" + name + "_" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A failed ASSERT returns from this helper only: the calling test is marked as failed but runs on
// without the file.
void Write(const std::string& path, const std::string& text) {
  std::string err;
  ASSERT_TRUE(eng::Files::WriteTextAtomic(path, text, err)) << err;
}

// Builds valid JSON of exactly the given depth: 3 gives "[[[]]]". The rows on either side of the
// limit therefore differ in depth alone.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

TEST(JsonDepth, NestingBeyondTheLimitIsANamedErrorNotACrash) {
  // The unclosed rows expect the same depth message as the closed ones, so the limit has to be
  // noticed on the way in, before the missing brackets are. The two accepted rows hold far more
  // than 256 brackets, but inside a string (with an escaped quote in the middle) or inside
  // comments, where they open no level.
  struct Case {
    std::string name, text;
    bool ok;
  } cases[] = {
      {"at the limit", Nested(eng::kMaxJsonDepth), true},
      {"one past the limit", Nested(eng::kMaxJsonDepth + 1), false},
      {"fifty thousand lists", Nested(50000), false},
      {"unclosed too", std::string(50000, '['), false},
      {"objects count too", std::string(300, '{') , false},
      {"brackets in strings do not count", "[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]", true},
      {"nor in comments", "// " + std::string(1000, '[') + "\n/* " + std::string(1000, '{') + " */ [1]", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Value v;
    std::string err;
    EXPECT_EQ(eng::ParseJson(c.text, v, err), c.ok) << err;
    // Some of the refused texts are also malformed, so the message must show that depth was the
    // reason. It spells out 256 and has to agree with the limit the parser reports.
    if (!c.ok) EXPECT_NE(err.find("nest deeper than 256 levels"), std::string::npos) << err;
  }
}

TEST(JsonNumbers, AnIntegerAboveTheRangeIsKeptAsANumberNotWrapped) {
  eng::Value v;
  std::string err;
  // The first number is 2^64 - 1, which does not fit a signed 64-bit integer and would become -1
  // if it wrapped. The second is the largest value that fits, so it must stay an exact integer; a
  // double would round it up to 2^63.
  ASSERT_TRUE(eng::ParseJson("[18446744073709551615, 9223372036854775807]", v, err)) << err;
  EXPECT_FALSE(v.AsArray()[0].IsInt());
  EXPECT_DOUBLE_EQ(v.AsArray()[0].AsFloat(), 18446744073709551615.0);
  EXPECT_EQ(v.AsArray()[1].AsInt(), INT64_MAX);
}

TEST(FileReads, OnlyRegularFilesWithinTheKindsLimitAreRead) {
  std::string dir = FreshDir("reads");
  // Opening a pipe for reading normally waits for a writer, and none exists here. If the kind of
  // file were not checked, the test would hang rather than fail.
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
  Write(dir + "/big.json", std::string(11, 'x'));
  Write(dir + "/fits.json", std::string(10, 'x'));
  // The limit is inclusive: the file of 10 bytes is read and the one of 11 bytes is refused.
  constexpr eng::FileKind kTiny{"tiny file", 10};
  struct Case {
    std::string name, path, expect;  // expect "" for a read
  } cases[] = {
      {"fits", dir + "/fits.json", ""},
      {"too large", dir + "/big.json", "larger than the"},
      {"directory", dir, "not a regular file"},
      {"fifo (would block)", dir + "/pipe", "not a regular file"},
      {"endless device", "/dev/zero", "not a regular file"},
      {"missing", dir + "/none", "No such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text, err;
    // /dev/zero never ends, so a reader that looked for the size limit only after reading to the
    // end would not return.
    bool ok = eng::Files::ReadText(c.path, text, err, kTiny);
    EXPECT_EQ(ok, c.expect.empty()) << err;
    if (!c.expect.empty()) {
      EXPECT_NE(err.find(c.expect), std::string::npos) << err;
      EXPECT_NE(err.find(c.path), std::string::npos) << err;
      // ok is false in this branch, so CheckReadable has to refuse the same path under the same
      // limit as ReadText does.
      EXPECT_EQ(ok, eng::Files::CheckReadable(c.path, kTiny, err));
    }
  }
}

TEST(ContentNames, ResolveInsideTheContentFolderOnly) {
  std::string dir = FreshDir("names");
  std::filesystem::create_directories(dir + "/content/prefabs");
  Write(dir + "/content/prefabs/wall.json", "{}");
  Write(dir + "/secret.json", "{}");
  // The link's name lies inside the content folder and only its target lies outside, so comparing
  // the text of the path is not enough to refuse it.
  std::filesystem::create_symlink(dir + "/secret.json", dir + "/content/prefabs/link.json");
  eng::Files files;
  files.SetContentDir(dir + "/content");
  // Dots are allowed as long as the name ends up inside: "prefabs/./../prefabs/wall.json" goes up
  // one level and comes back, while "prefabs/../../secret.json" goes up one level too many.
  struct Case {
    std::string name;
    std::string expect;  // "" when it resolves
  } cases[] = {
      {"prefabs/wall.json", ""},
      {"prefabs/./../prefabs/wall.json", ""},
      {"sounds/not_there.wav", ""},  // absent: left to the read to report
      {"../secret.json", "leads out of the content folder"},
      {"prefabs/../../secret.json", "leads out of the content folder"},
      {"../../../../etc/passwd", "leads out of the content folder"},
      {"/etc/passwd", "is an absolute path"},
      {"/dev/zero", "is an absolute path"},
      {"prefabs/link.json", "through a link"},
      {"", "is not a file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path, err;
    bool ok = files.ContentFile(c.name, path, err);
    EXPECT_EQ(ok, c.expect.empty()) << err;
    // The resolved path is the folder plus the name as it was given; "./.." parts are not tidied
    // away.
    if (ok) EXPECT_EQ(path, dir + "/content/" + c.name);
    if (!ok) EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

// What a scene names is refused by name, the rest of the scene still loads.
TEST(ContentNames, ASceneNamingFilesOutsideItsFolderGetsNamedErrors) {
  std::string dir = FreshDir("scene_names");
  std::filesystem::create_directories(dir + "/prefabs");
  ASSERT_EQ(::mkfifo((dir + "/prefabs/pipe.json").c_str(), 0600), 0);
  // Both halves match, so the text is well-formed JSON, and its depth of 50000 is what makes the
  // prefab fail.
  Write(dir + "/prefabs/deep.json", std::string(50000, '[') + std::string(50000, ']'));
  eng::EngineOptions o = TestEngine::Defaults();
  o.contentDir = dir;
  // entry is one object of the scene's list. The rows reach files through prefabs, sounds, clip
  // lists and controllers, so each of these ways has to apply the naming rules.
  struct Case {
    std::string name, entry, expect;
  } cases[] = {
      {"prefab climbing out", R"({"id": "p", "prefab": "../../../../etc/passwd"})", "leads out of the content folder"},
      {"absolute prefab", R"({"id": "p", "prefab": "/etc/passwd"})", "is an absolute path"},
      {"endless prefab", R"({"id": "p", "prefab": "/dev/zero"})", "is an absolute path"},
      {"fifo prefab", R"({"id": "p", "prefab": "prefabs/pipe.json"})", "not a regular file"},
      {"deep prefab", R"({"id": "p", "prefab": "prefabs/deep.json"})", "prefabs/deep.json: not valid JSON"},
      {"absolute sound", R"({"id": "p", "components": [{"type": "AudioSource", "clip": "/etc/passwd"}]})",
       "is an absolute path"},
      {"sound climbing out", R"({"id": "p", "components": [{"type": "AudioSource", "clip": "../../x.wav"}]})",
       "leads out of the content folder"},
      {"clips climbing out", R"({"id": "p", "components": [{"type": "ClipPlayer", "clips": ["../clips.json"]}]})",
       "leads out of the content folder"},
      {"animator absolute", R"({"id": "p", "components": [{"type": "Animator", "controller": "/etc/passwd"}]})",
       "is an absolute path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine t(o);
    // The faulty entry comes first and "ok" second, so finding "ok" afterwards shows that loading
    // went on past the error. At least one error is asked for, as the message checked below is
    // what matters, not the exact count.
    EXPECT_GE(t.LoadText(R"({"objects": [)" + c.entry + R"(, {"id": "ok"}]})"), 1);
    // The message takes the last trace line only if there is one, because back() on an empty
    // vector is undefined.
    EXPECT_TRUE(t.TraceHas(c.expect)) << (t.trace.empty() ? "" : t.trace.back());
    EXPECT_NE(t.Obj("ok"), nullptr);
  }
}

TEST(Trace, BytesThatAreNotUtf8AreReplacedSoEveryLineStaysJson) {
  // Each byte that cannot be part of a valid sequence becomes one U+FFFD, written EF BF BD: the
  // cut-off "\xe2\x82" gives two and the three-byte surrogate gives three. The control character
  // is valid UTF-8 but not allowed raw in a JSON string, so it is escaped instead. Literals are
  // split before "b" because it would otherwise be read as another hex digit of the escape.
  struct Case {
    std::string name, text, shown;
  } cases[] = {
      {"plain", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x95\xaf", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x95\xaf"},
      {"stray bytes", "a\xff\xfe" "b", "a\xef\xbf\xbd\xef\xbf\xbd" "b"},
      {"truncated", "x\xe2\x82", "x\xef\xbf\xbd\xef\xbf\xbd"},
      {"overlong slash", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"control", "\x01", "\\u0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine t;
    t.engine.log().Info(c.text);
    ASSERT_FALSE(t.trace.empty());
    eng::Value line;
    std::string err;
    ASSERT_TRUE(eng::ParseJson(t.trace.back(), line, err)) << err;
    // The raw line is searched, not the parsed value, so shown holds the text as JSON writes it: a
    // backslash and "u0001" for the control character.
    EXPECT_NE(t.trace.back().find("\"" + c.shown + "\""), std::string::npos) << t.trace.back();
  }
}

TEST(InterruptedWrites, LeftoverTemporariesOfGoneWritersAreRemovedAtStart) {
  std::string dir = FreshDir("leftovers");
  // Above any pid the system hands out: the writer is gone.
  const std::string gone = std::to_string(99999999);
  // This process is still running, so a temporary with its id may belong to a write in progress
  // and has to survive the clean-up.
  const std::string mine = std::to_string(getpid());
  for (const std::string& name : std::vector<std::string>{"save.xml.tmp" + gone, "prefs.json.tmp" + gone, "save.xml.tmp" + mine,
                                  "save.xml", "notes.tmpx", "x.tmp"})
    std::ofstream(dir + "/" + name) << "x";  // not WriteTextAtomic: its own temporary is one of these names
  // Opening the store is the game's start.
  TestEngine t;
  // Opening prefs.json also clears the leftover of save.xml, so the clean-up covers the whole
  // folder and not just the store's own name. "notes.tmpx" and "x.tmp" stay because no process id
  // follows ".tmp" in them.
  t.engine.prefs().Open(dir + "/prefs.json");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir)) left.push_back(e.path().filename());
  // A directory iterator gives entries in no fixed order, so they are sorted before being compared
  // with the sorted list.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"notes.tmpx", "save.xml", "save.xml.tmp" + mine, "x.tmp"}));
}
