// Scene changes: the build list, loads at the end of the frame, asynchronous
// progress, and the old scene's objects and routines going away.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "test_components.h"

using namespace testing_eng;

namespace {

// Writes a build list of two scenes and the scene files it names. It returns the folder so that
// World can use the call as a member initializer.
std::string WriteContent(const std::string& dir) {
  std::string err;
  eng::Files::MakeDirs(dir + "/scenes", err);
  eng::Files::WriteTextAtomic(dir + "/build.json", R"({"scenes": [
    {"index": 0, "name": "First", "file": "scenes/first.json"},
    {"index": 1, "name": "Second", "file": "scenes/second.json"}]})", err);
  eng::Files::WriteTextAtomic(dir + "/scenes/first.json",
                              R"({"objects": [{"id": "r", "components": [{"type": "Runner"}, {"type": "Probe", "label": "first"}]}]})", err);
  eng::Files::WriteTextAtomic(dir + "/scenes/second.json",
                              R"({"objects": [{"id": "s", "components": [{"type": "Probe", "label": "second"}]}]})", err);
  return dir;
}

struct World {
  std::string dir = WriteContent(::testing::TempDir() + "/scenes_test");
  // Members are initialized in the order they are declared, so dir must stay above t: the lambda
  // reads it through this while the engine's options are being made.
  TestEngine t{[this] {
    auto o = TestEngine::Defaults();
    o.contentDir = dir;
    return o;
  }()};
  World() {
    EXPECT_TRUE(t.engine.scenes().LoadBuildList());
    // Loads at once, so a test has its objects before any frame has run. The TestEngine
    // constructor has cleared the event list by then, which is why recorded events begin with
    // "first.Awake".
    t.engine.scenes().LoadNow(*t.engine.scenes().FindByIndex(0));
  }
};

}  // namespace

TEST(SceneChange, AtEndOfFrameDestroysOldObjectsAndRoutines) {
  World w;
  auto* r = w.t.Get<Runner>("r");
  // A Ref turns false once its object is destroyed, where a plain pointer could not be tested
  // afterwards.
  eng::Ref<eng::GameObject> old(w.t.Obj("r"));
  r->StartRoutine(r->Seconds("w", 0.5f));
  w.t.engine.scenes().LoadScene("Second");
  EXPECT_TRUE(old);  // not before the frame ends
  w.t.Frames(1);
  EXPECT_FALSE(old);
  EXPECT_EQ(w.t.engine.scene()->name(), "Second");
  EXPECT_EQ(w.t.engine.scene()->buildIndex(), 1);
  // "second.Start" is absent because the second scene arrives at the end of the frame, while the
  // first scene's Start ran earlier in that same frame.
  EXPECT_EQ(Events(), (std::vector<std::string>{"first.Awake", "first.OnEnable", "first.Start", "first.OnDisable", "first.OnDestroy", "second.Awake",
                                                "second.OnEnable"}));
  EXPECT_TRUE(w.t.TraceHas(R"("ev":"scene","index":1,"name":"Second")"));
  w.t.Frames(50);  // the old routine never resumes (it would touch freed memory)
}

TEST(SceneChange, UnknownTargetsAreLoggedAndIgnored) {
  World w;
  w.t.engine.scenes().LoadScene(7);
  w.t.engine.scenes().LoadScene("Nope");
  w.t.Frames(1);
  EXPECT_EQ(w.t.engine.scene()->name(), "First");
  EXPECT_TRUE(w.t.TraceHas("not in the build list"));
}

TEST(SceneChange, AsyncProgressReachesPointNineBeforeActivation) {
  World w;
  w.t.engine.scenes().SetAsyncFrames(4);
  auto op = w.t.engine.scenes().LoadSceneAsync(1);
  std::vector<float> seen;
  // Progress is sampled before each frame, so the last sample is the value just before the switch.
  // The limit of 20 ends the loop if the load never finishes.
  while (!op->isDone() && seen.size() < 20) {
    EXPECT_EQ(w.t.engine.scene()->name(), "First");
    seen.push_back(op->progress());
    w.t.Frames(1);
  }
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(w.t.engine.scene()->name(), "Second");
  // With a single sample, front and back would be the same element and the two checks below would
  // contradict each other.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_FLOAT_EQ(seen.front(), 0.0f);
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
}

TEST(SceneChange, QuitAndWebAddresses) {
  World w;
  auto& d = w.t.engine.device();
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {{"https://example.org/page", true}, {"http://x.y", true}, {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},     {"https://a b", false}, {"https://x\n", false},
               {"", false}};
  // Only http and https addresses pass, and a space or a line break anywhere refuses one.
  for (const auto& c : cases) EXPECT_EQ(d.OpenURL(c.url), c.ok) << c.url;
  EXPECT_TRUE(w.t.TraceHas(R"("ev":"url","address":"https://example.org/page")"));
  d.Quit();
  EXPECT_TRUE(w.t.engine.quitRequested());
  EXPECT_TRUE(w.t.TraceHas(R"("ev":"quit")"));
}

// "Rate the game" starts the system's opener; once it exits it is reaped, so
// no finished opener stays behind as a zombie while the game runs.
TEST(SceneChange, TheWebAddressOpenerIsReapedWhenItExits) {
  const std::string dir = ::testing::TempDir() + "/opener_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  {
    // The block closes the stream before the script is used, since Linux refuses to run a file
    // that is still open for writing.
    std::ofstream opener(dir + "/xdg-open");
    // The script writes its own process id to a temporary name and then renames it, so the loop
    // below never reads a half-written file.
    opener << "#!/bin/sh\necho $$ > " << dir << "/pid.tmp && mv " << dir << "/pid.tmp " << dir << "/pid\n";
  }
  std::filesystem::permissions(dir + "/xdg-open", std::filesystem::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  // The value is copied because the pointer from getenv may become invalid once setenv changes the
  // variable.
  const std::string saved = oldPath ? oldPath : "";
  // The folder goes first in PATH, so a search for xdg-open finds this script ahead of an
  // installed one.
  setenv("PATH", (dir + ":" + saved).c_str(), 1);
  World w;
  w.t.engine.device().SetOpensUrls(true);
  EXPECT_TRUE(w.t.engine.device().OpenURL("https://example.org/rate"));
  setenv("PATH", saved.c_str(), 1);
  // The opener's own pid, once it has run; then wait (bounded) for it to go.
  std::string pid, err;
  // At most 1000 sleeps of 10 ms, about ten seconds.
  for (int i = 0; i < 1000 && !eng::Files::ReadText(dir + "/pid", pid, err); ++i) usleep(10000);
  ASSERT_FALSE(pid.empty()) << "the opener never ran";
  // echo ends the id with a newline, which would spoil the /proc path: "123\n" is cut from index 3
  // on.
  pid.erase(pid.find_last_not_of("\n") + 1);
  const std::string proc = "/proc/" + pid;
  // An exited child keeps its /proc entry until its parent waits for it, so the entry going away
  // is the proof of reaping. The engine in w is still alive and has to do it.
  for (int i = 0; i < 1000 && std::filesystem::exists(proc); ++i) usleep(10000);
  EXPECT_FALSE(std::filesystem::exists(proc)) << "the opener " << pid << " is still there (a zombie?)";
  std::filesystem::remove_all(dir);
}
