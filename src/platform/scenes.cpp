/*
 * Keeps the list of scenes that can be loaded and owns the one that is current. A request to
 * change scene only records an entry, in pending_ for a plain load or in async_ for a gradual one,
 * and EndOfFrame carries it out, so the running scene is not torn down in the middle of a frame.
 * LoadNow skips that wait. Both routes end in Activate, which replaces the current scene only
 * after the new file has been read and parsed. Lookups by index or name find nothing until
 * LoadBuildList has filled the list.
 */
#include "platform/scenes.h"

#include "platform/engine.h"
#include "platform/loader.h"
#include "platform/scene.h"

namespace eng {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

SceneManager::~SceneManager() { UnloadCurrent(); }

bool SceneManager::LoadBuildList() {
  const std::string path = engine_.files().ContentPath("build.json");
  std::string text, error;
  Log& log = engine_.log();
  if (!Files::ReadText(path, text, error, file_kinds::kScene)) {
    log.ConfigError(path, "", "", error);
    return false;
  }
  Value root;
  if (!ParseJson(text, root, error)) {
    log.ConfigError(path, "", "", error);
    return false;
  }
  const Value* scenes = root.Find("scenes");
  if (!scenes || !scenes->IsArray()) {
    log.ConfigError(path, "", "scenes", "expected a list of scenes");
    return false;
  }
  // Cleared only after the new list has proved usable, so a missing or malformed file leaves the
  // earlier entries in place.
  build_.clear();
  for (size_t i = 0; i < scenes->size(); ++i) {
    const Value& e = scenes->AsArray()[i];
    const Value* idx = e.Find("index");
    const Value* name = e.Find("name");
    const Value* file = e.Find("file");
    if (!idx || !idx->IsInt() || !name || !name->IsString() || !file || !file->IsString()) {
      log.ConfigError(path, "", "scenes[" + std::to_string(i) + "]",
                      "each scene needs an integer \"index\", a \"name\" and a \"file\"");
      // One bad entry is logged and skipped; the rest still load and the result is still true.
      continue;
    }
    build_.push_back({static_cast<int>(idx->AsInt()), name->AsString(), file->AsString()});
  }
  return true;
}

// On a duplicate index the first entry wins. The pointer leads into build_, so it is good only
// until the list is loaded again; callers that keep an entry copy it.
const BuildEntry* SceneManager::FindByIndex(int index) const {
  for (const auto& e : build_)
    if (e.index == index) return &e;
  return nullptr;
}

const BuildEntry* SceneManager::FindByName(std::string_view name) const {
  for (const auto& e : build_)
    if (e.name == name) return &e;
  return nullptr;
}

void SceneManager::LoadScene(int index) {
  const BuildEntry* e = FindByIndex(index);
  if (!e) {
    engine_.log().Info("scene " + std::to_string(index) + " is not in the build list");
    return;
  }
  // A later request in the same frame overwrites this one, so the last call wins.
  pending_ = true;
  pendingEntry_ = *e;
}

void SceneManager::LoadScene(std::string_view name) {
  const BuildEntry* e = FindByName(name);
  if (!e) {
    engine_.log().Info("scene \"" + std::string(name) + "\" is not in the build list");
    return;
  }
  pending_ = true;
  pendingEntry_ = *e;
}

void SceneManager::LoadSceneFile(const std::string& path, int index, std::string name) {
  pending_ = true;
  pendingEntry_ = {index, std::move(name), path};
}

// Reads and parses the file during this call; only the activation is spread over later frames. An
// unknown scene gives back an operation that is already done, so a caller waiting on isDone() does
// not hang.
std::shared_ptr<AsyncLoad> SceneManager::StartAsync(const BuildEntry* entry, std::string_view what) {
  auto op = std::make_shared<AsyncLoad>();
  if (!entry) {
    engine_.log().Info("scene " + std::string(what) + " is not in the build list");
    op->done_ = true;
    op->progress_ = 1;
    return op;
  }
  op->entry_ = *entry;
  std::string text;
  const std::string path = engine_.files().ContentPath(entry->file);
  // A failure is not reported yet: the text stays in parseError_ until Activate logs it.
  op->parsedOk_ = Files::ReadText(path, text, op->parseError_, file_kinds::kScene) && ParseJson(text, op->parsed_, op->parseError_);
  op->framesLeft_ = asyncFrames_ > 0 ? asyncFrames_ : 1;
  async_ = op;
  return op;
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(int index) {
  return StartAsync(FindByIndex(index), std::to_string(index));
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(std::string_view name) {
  return StartAsync(FindByName(name), "\"" + std::string(name) + "\"");
}

bool SceneManager::LoadNow(const BuildEntry& entry) {
  std::string text, error;
  Value parsed;
  const std::string path = engine_.files().ContentPath(entry.file);
  bool ok = Files::ReadText(path, text, error, file_kinds::kScene) && ParseJson(text, parsed, error);
  return Activate(entry, &parsed, error, ok);
}

bool SceneManager::LoadFileNow(const std::string& path) {
  const BuildEntry* known = nullptr;
  // There is no early exit, so the last matching entry wins. Without a match the index is -1 and
  // the empty name makes Activate take the scene file's own "name".
  for (const auto& e : build_)
    if (engine_.files().ContentPath(e.file) == path || e.file == path) known = &e;
  BuildEntry entry = known ? *known : BuildEntry{-1, "", path};
  return LoadNow(entry);
}

bool SceneManager::Activate(const BuildEntry& entry, const Value* parsed, const std::string& parseError,
                            bool parsedOk) {
  const std::string path = engine_.files().ContentPath(entry.file);
  if (!parsedOk) {
    engine_.log().ConfigError(path, "", "", parseError);
    return false;
  }
  // Comes after the parse check, so an unreadable file leaves the current scene running.
  UnloadCurrent();
  std::string name = entry.name;
  if (name.empty()) {
    if (const Value* n = parsed->Find("name"); n && n->IsString()) name = n->AsString();
  }
  current_ = std::make_unique<Scene>(engine_, name, entry.index, path);
  engine_.trace().Begin("scene").Int("index", entry.index).Str("name", name).End();
  // Every scene starts with the pointer shown and free (a menu wants clicks);
  // a chapter's controller holds it while the player looks around.
  engine_.device().SetCursor(true, false);
  current_->BeginLoad();
  // A false result does not undo the change: the new scene is already current and is still
  // finished below.
  bool ok = LoadSceneObjects(*current_, *parsed, path, engine_.files(), engine_.log());
  current_->scheduler().SetClock(engine_.time().frameCount(), engine_.time().time());
  current_->FinishLoad();
  return ok;
}

void SceneManager::UnloadCurrent() {
  if (!current_) return;
  // current_ still points at the scene while it unloads; it is destroyed only afterwards.
  current_->Unload();
  current_.reset();
}

void SceneManager::EndOfFrame() {
  if (pending_) {
    // Lowered before loading, so a request made during the load survives until the next frame end.
    pending_ = false;
    // A plain load overrides an asynchronous one, which is marked done without its scene ever
    // activating.
    if (async_) {
      async_->done_ = true;
      async_.reset();
    }
    // A copy, because LoadNow holds a reference and a new request during the load would overwrite
    // pendingEntry_.
    BuildEntry e = pendingEntry_;
    LoadNow(e);
    return;
  }
  if (async_) {
    auto op = async_;
    if (op->framesLeft_ > 0) {
      --op->framesLeft_;
      // With 4 frames progress goes 0.225, 0.45, 0.675, 0.9, and the fifth call activates the
      // scene.
      int total = asyncFrames_ > 0 ? asyncFrames_ : 1;
      // In double, so the last step is exactly 0.9f (in float it lands a hair below).
      op->progress_ = static_cast<float>(0.9 * (total - op->framesLeft_) / total);
      return;
    }
    // Released before activation, so that a load started by the new scene is not wiped out. The
    // local op keeps this one alive.
    async_.reset();
    Activate(op->entry_, &op->parsed_, op->parseError_, op->parsedOk_);
    op->progress_ = 1.0f;
    op->done_ = true;
  }
}

}  // namespace eng
