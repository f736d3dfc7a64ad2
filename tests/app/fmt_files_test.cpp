// `horror fmt` rewrites a file as the file it is: through a symbolic link to
// its target, keeping hard links, its mode and its owner, and leaving no
// temporary behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

// It has no format key, so a file that gained one is known to have been rewritten.
const char* kUnformatted = R"({"objects": [{"id": "a", "position": [0, 1, 2]}]})";

// A file that cannot be opened reads as empty text, so the failure shows up in the caller's search
// for the expected words.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Uses lstat, which describes a link itself and not its target. If the call fails, the expectation
// is recorded and the zeroed struct is returned, so the test goes on.
struct stat StatOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st;
}

}  // namespace

// Each case builds its files in a fresh directory, runs the real program once on the returned
// path, and then checks what became of the files.
TEST(FmtFiles, ARewriteKeepsLinksModeAndOwner) {
  struct Case {
    const char* name;
    // Makes the files in `dir` and returns the name to give fmt.
    std::function<fs::path(const fs::path& dir)> make;
    std::function<void(const fs::path& dir, const fs::path& given)> check;
  };
  // Without this a fmt that never touched the file would pass all the mode and link checks.
  const auto formatted = [](const fs::path& p) {
    const std::string t = Read(p);
    EXPECT_NE(t.find("\"format\": 1"), std::string::npos) << p << ": " << t;
  };
  const Case cases[] = {
      {"a mode of 0600 stays 0600",
       [](const fs::path& d) {
         Write(d / "s.json", kUnformatted);
         fs::permissions(d / "s.json", fs::perms::owner_read | fs::perms::owner_write);
         return d / "s.json";
       },
       [&](const fs::path&, const fs::path& f) {
         formatted(f);
         // st_mode also carries the file type. The mask drops it, so a regular file's 0100600
         // compares as 0600.
         EXPECT_EQ(StatOf(f).st_mode & 07777, 0600u);
       }},
      {"a mode of 0755 stays 0755",
       [](const fs::path& d) {
         Write(d / "s.json", kUnformatted);
         ::chmod((d / "s.json").c_str(), 0755);
         return d / "s.json";
       },
       [&](const fs::path&, const fs::path& f) {
         formatted(f);
         EXPECT_EQ(StatOf(f).st_mode & 07777, 0755u);
       }},
      {"a symbolic link stays a link and its target gets the text",
       [](const fs::path& d) {
         fs::create_directories(d / "real");
         Write(d / "real/s.json", kUnformatted);
         // A relative target is resolved from the link's own directory, here to real/s.json under
         // the case's directory, and not from the directory the program runs in.
         fs::create_symlink("real/s.json", d / "link.json");
         return d / "link.json";
       },
       [&](const fs::path& d, const fs::path& f) {
         EXPECT_TRUE(fs::is_symlink(f));
         std::error_code ec;
         // With an error code the call returns an empty path instead of throwing when the link has
         // become a plain file, so the case fails as an ordinary mismatch.
         EXPECT_EQ(fs::read_symlink(f, ec), fs::path("real/s.json"));
         formatted(d / "real/s.json");
       }},
      {"a link to a link",
       [](const fs::path& d) {
         Write(d / "s.json", kUnformatted);
         fs::create_symlink("s.json", d / "one.json");
         fs::create_symlink("one.json", d / "two.json");
         return d / "two.json";
       },
       [&](const fs::path& d, const fs::path& f) {
         EXPECT_TRUE(fs::is_symlink(f));
         // Following just one link and replacing what it names would turn one.json into a regular
         // file; this catches it.
         EXPECT_TRUE(fs::is_symlink(d / "one.json"));
         formatted(d / "s.json");
       }},
      {"hard links still share the file",
       [](const fs::path& d) {
         Write(d / "s.json", kUnformatted);
         fs::create_hard_link(d / "s.json", d / "other.json");
         return d / "s.json";
       },
       [&](const fs::path& d, const fs::path& f) {
         // Renaming a new file over s.json would give it another inode and leave the old text in
         // other.json. The equal inode, the count of 2 and the text read through the other name
         // rule that out.
         EXPECT_EQ(StatOf(f).st_ino, StatOf(d / "other.json").st_ino);
         EXPECT_EQ(StatOf(f).st_nlink, 2u);
         formatted(d / "other.json");
       }},
  };
  const fs::path base = fs::path(::testing::TempDir()) / ("fmt_files_" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference points into the array, so the subtraction gives the case's index: the first
    // case works in "0", the second in "1".
    const fs::path dir = base / std::to_string(&c - cases);
    // Creating a link fails when its name exists, so remains of an earlier run under the same
    // process id must go first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path given = c.make(dir);
    int status = -1;
    const std::string out = testing_support::RunCommand(std::string(HORROR_BINARY) + " fmt '" + given.string() + "'", status);
    EXPECT_EQ(status, 0) << out;
    c.check(dir, given);
    // The walk is recursive so that it also looks in real/, beside the target of a link.
    for (const auto& e : fs::recursive_directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << e.path();
  }
  fs::remove_all(base);
}

// The owner too (only root can hand a file to someone else to try it).
TEST(FmtFiles, ARewriteKeepsTheOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file another owner";
  const fs::path dir = fs::path(::testing::TempDir()) / ("fmt_owner_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path f = dir / "s.json";
  Write(f, kUnformatted);
  // The ids need no matching accounts. A failure stops the test, since the checks below mean
  // nothing unless the owner really changed.
  ASSERT_EQ(::chown(f.c_str(), 12345, 23456), 0);
  int status = -1;
  const std::string out = testing_support::RunCommand(std::string(HORROR_BINARY) + " fmt '" + f.string() + "'", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(Read(f).find("\"format\": 1"), std::string::npos);
  // A replacement file created by root would normally belong to user 0, so finding the given ids
  // shows that the owner survived the rewrite.
  EXPECT_EQ(StatOf(f).st_uid, 12345u);
  EXPECT_EQ(StatOf(f).st_gid, 23456u);
  fs::remove_all(dir);
}
