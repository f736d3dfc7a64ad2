// The registry refuses what it cannot hold unambiguously, and the components
// doc is the registry's own account of itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/registry.h"

namespace {

// Checks type registration at two levels: on a local registry filled by hand, and on the shared
// one the linked program fills. Register adds an entry and then runs Reflect on it, so a repeated
// name ends up as text in Problems() and the tests read it there. The doc tests run the real
// binary as a child process, then compare its exit status and the files it leaves. Twice supplies
// the faulty input: its third field call reuses the name "a" but points at b, so the name alone
// makes the duplicate.
struct Twice : eng::Component {
  int a = 0, b = 0;
  static void Reflect(eng::TypeBuilder<Twice>& t) { t.field("a", &Twice::a).field("b", &Twice::b).field("a", &Twice::b); }
};

// Hands the entry to the registry before any field is known; the builder then fills the entry
// through what Add returns. Add must therefore come first, and a repeated type name is reported
// ahead of its repeated fields.
void Register(eng::Registry& r, const char* name) {
  auto info = std::make_unique<eng::TypeInfo>();
  info->name = name;
  info->cppType = typeid(Twice);
  eng::TypeBuilder<Twice> b(r.Add(std::move(info)));
  Twice::Reflect(b);
}

}  // namespace

TEST(Registry, ATypeOrFieldRegisteredTwiceIsAProblem) {
  eng::Registry r;
  Register(r, "Twice");
  EXPECT_EQ(r.Problems(), (std::vector<std::string>{R"(component type "Twice" registers the field "a" twice)"}));
  Register(r, "Twice");
  // One problem from the first call plus two from the second: the type's name at index 1, then the
  // field "a" again at index 2.
  EXPECT_EQ(r.Problems().size(), 3u);
  EXPECT_EQ(r.Problems()[1], R"(component type "Twice" is registered twice)");
  // The first registration keeps the name.
  EXPECT_EQ(r.Find("Twice"), r.All()[0]);
}

// Comparing with an empty list, not just testing for emptiness, makes a failure print the problems
// themselves.
TEST(Registry, TheGameRegistersEveryTypeAndFieldOnce) { EXPECT_EQ(eng::Registry::Get().Problems(), std::vector<std::string>{}); }

TEST(Registry, FieldsCarryTheirRoleUnitAndTarget) {
  const eng::TypeInfo* enemy = eng::Registry::Get().Find("Enemy");
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(enemy->FindField("seePlayer")->role, eng::FieldRole::State);
  EXPECT_EQ(enemy->FindField("seeDistance")->unit, "units");
  EXPECT_EQ(enemy->FindField("catchDistance")->role, eng::FieldRole::Designer);
  const eng::FieldInfo* player = enemy->FindField("player");
  ASSERT_NE(player, nullptr);
  // The reference stores its target as a C++ type, so it is matched against the registered type's
  // cppType and not against a name.
  EXPECT_EQ(player->target, eng::Registry::Get().Find("PlayerController")->cppType);
}

// The committed docs/components.md is what `horror doc` writes now.
TEST(Registry, TheComponentsDocIsUpToDate) {
  const std::string out = ::testing::TempDir() + "/registry_test_components.md";
  int rc = std::system((std::string(HORROR_BINARY) + " doc " + out).c_str());
  ASSERT_EQ(rc, 0);
  std::string fresh, committed, err;
  ASSERT_TRUE(eng::Files::ReadText(out, fresh, err)) << err;
  ASSERT_TRUE(eng::Files::ReadText(std::string(HORROR_SOURCE_DIR) + "/docs/components.md", committed, err)) << err;
  std::filesystem::remove(out);
  // A plain == keeps a failure to this one message; EXPECT_EQ would print both documents.
  EXPECT_TRUE(fresh == committed) << "docs/components.md is out of date: run `horror doc` (build/horror doc)";
}

// `horror doc` writes into a folder that is there: a path whose folder is missing is an error,
// and no folder is made for it.
TEST(Registry, TheComponentsDocNeedsAnExistingFolder) {
  const std::string root = ::testing::TempDir() + "/doc_out";
  // A "missing" folder left by an earlier run would let the first case succeed.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  struct Case {
    std::string path;
    int status;
  };
  const Case cases[] = {{root + "/missing/deeper/components.md", 2}, {root + "/components.md", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string cmd = std::string(HORROR_BINARY) + " doc '" + c.path + "' 2>'" + root + "/err.txt'";
    const int raw = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code. A child ended by a signal gives -1,
    // which matches neither 0 nor 2.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status);
    EXPECT_EQ(std::filesystem::exists(c.path), c.status == 0);
    std::string err, e;
    eng::Files::ReadText(root + "/err.txt", err, e);
    if (c.status != 0) EXPECT_NE(err.find("no folder"), std::string::npos) << err;
  }
  // Looks at the upper of the two absent folders, so making only part of the path fails too.
  EXPECT_FALSE(std::filesystem::exists(root + "/missing")) << "a folder was made for the doc";
  std::filesystem::remove_all(root);
}
