// The scene manager: the build list (content/build.json), loading by index,
// name or file at once (at the end of the frame) or asynchronously (progress
// that reaches 0.9 before the new scene activates, and a done flag).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"

namespace eng {

class Engine;
class Scene;

struct BuildEntry {
  int index = 0;
  std::string name;
  std::string file;  // relative to the content directory
};

// An asynchronous load in progress.
class AsyncLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }

 private:
  friend class SceneManager;
  float progress_ = 0;
  bool done_ = false;
  int framesLeft_ = 0;
  BuildEntry entry_;
  Value parsed_;
  bool parsedOk_ = false;
  std::string parseError_;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();

  // Reads content/build.json; false (and a log line) when it is missing or bad.
  bool LoadBuildList();
  const std::vector<BuildEntry>& buildList() const { return build_; }
  const BuildEntry* FindByIndex(int index) const;
  const BuildEntry* FindByName(std::string_view name) const;

  Scene* current() const { return current_.get(); }

  // Replaces the current scene at the end of this frame. An index or name not
  // in the build list is logged and ignored.
  void LoadScene(int index);
  void LoadScene(std::string_view name);
  // Loads a scene file directly (tests, the simulator); `index` -1 unless given.
  void LoadSceneFile(const std::string& path, int index = -1, std::string name = "");
  std::shared_ptr<AsyncLoad> LoadSceneAsync(int index);
  std::shared_ptr<AsyncLoad> LoadSceneAsync(std::string_view name);

  // Loads at once, now (start-up, tests). False on a file that cannot be read
  // or parsed; component errors are logged and the scene still loads.
  bool LoadNow(const BuildEntry& entry);
  bool LoadFileNow(const std::string& path);

  // Engine side: advances asynchronous loads and applies a pending change.
  void EndOfFrame();
  void UnloadCurrent();

  // Frames an asynchronous load takes before it reaches 0.9.
  void SetAsyncFrames(int frames) { asyncFrames_ = frames; }

 private:
  bool Activate(const BuildEntry& entry, const Value* parsed, const std::string& parseError,
                bool parsedOk);
  std::shared_ptr<AsyncLoad> StartAsync(const BuildEntry* entry, std::string_view what);

  Engine& engine_;
  std::vector<BuildEntry> build_;
  std::unique_ptr<Scene> current_;
  bool pending_ = false;
  BuildEntry pendingEntry_;
  std::shared_ptr<AsyncLoad> async_;
  int asyncFrames_ = 4;
};

}  // namespace eng
