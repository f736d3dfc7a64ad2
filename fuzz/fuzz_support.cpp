/*
 * Gives each fuzzing process a private scratch directory and runs engine scenes from files written
 * into it. RunSceneWithFile writes the scene and the input under WorkDir, empties the data
 * directory, then builds a new engine and steps it through RunScene. The content directory lasts
 * for the whole process and is shared with ContentCopy, so files from earlier inputs stay there
 * until overwritten.
 */
#include "fuzz_support.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/scenes.h"

namespace fuzz {

namespace {

// A crash ends the process without destructors, and long runs crash and
// restart many times: the directories of processes that are gone are removed.
void RemoveLeftovers(const std::string& base) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("horror-fuzz-", 0) != 0) continue;
    // The prefix is 12 characters long and atoi stops at the next dash, so
    // "horror-fuzz-4312-a1B2c3" gives 4312. A name without a number gives 0, which the next test
    // rejects because kill would take it as the caller's own process group.
    const int pid = std::atoi(name.c_str() + 12);
    // Signal 0 only probes. ESRCH means no such process, while EPERM means a live one of another
    // user, whose directory must stay.
    if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) std::filesystem::remove_all(e.path(), ec);
  }
}

struct Dir {
  std::string path;
  Dir() {
    // In memory where there is such a file system: the store's writes flush.
    const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    RemoveLeftovers(base);
    // The pid in the name is what RemoveLeftovers reads back; mkdtemp replaces the X's in place.
    std::string tmpl = base + "/horror-fuzz-" + std::to_string(::getpid()) + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    path = tmpl.c_str();
  }
  ~Dir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

const std::string& WorkDir() {
  static Dir dir;
  return dir.path;
}

const std::string& ContentCopy() {
  static const std::string dir = [] {
    std::string d = WorkDir() + "/content";
    std::filesystem::create_directories(d);
    for (const char* sub : {"prefabs", "anim", "sounds"})
      std::filesystem::copy(std::string(HORROR_CONTENT_DIR) + "/" + sub, d + "/" + sub,
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return d;
  }();
  return dir;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::string err;
  if (!eng::Files::MakeDirs(eng::Files::DirName(path), err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    std::abort();
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
}

void ClearDir(const std::string& dir) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
}

eng::EngineOptions Options(const std::string& content, const std::string& data) {
  eng::EngineOptions o;
  o.contentDir = content;
  o.dataDir = data;
  o.headless = true;
  o.quietLog = true;
  o.seed = 1;
  o.language = "en";
  return o;
}

void RunScene(eng::Engine& engine, const std::string& sceneFile, int frames) {
  // A failed load ends the run only if it leaves no scene.
  if (!engine.scenes().LoadFileNow(sceneFile) && !engine.scene()) return;
  for (int i = 0; i < frames && !engine.quitRequested(); ++i) engine.Frame(0.02);
}

void RunSceneWithFile(const char* sceneText, const char* file, std::string_view input, int frames,
                      const EngineStep& setUp, const EngineStep& after) {
  const std::string content = WorkDir() + "/content";
  const std::string data = WorkDir() + "/data";
  WriteFile(content + "/scene.json", sceneText);
  WriteFile(content + "/" + file, input);
  ClearDir(data);
  eng::Engine engine(Options(content, data));
  // Runs before the scene loads, whereas the later hook runs even if loading failed.
  if (setUp) setUp(engine);
  RunScene(engine, content + "/scene.json", frames);
  if (after) after(engine);
}

}  // namespace fuzz
