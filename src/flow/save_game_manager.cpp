#include "flow/save_game_manager.h"

#include <algorithm>
#include <climits>

#include "common/prefs_keys.h"
#include "flow/game_controll.h"
#include "flow/object_save_id.h"
#include "flow/save_format.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/scene.h"

namespace {

// Runs the restore once every object of the loaded scene is awake and
// registered, before any component's first frame.
class SaveRestoreSystem : public eng::SceneSystem {
 public:
  explicit SaveRestoreSystem(eng::Scene& scene) : eng::SceneSystem(scene) {}
  void OnSceneLoaded() override {
    if (auto* m = scene().FindComponent<SaveGameManager>()) m->RestoreAtSceneStart();
  }
};

const bool kRestoreSystem = eng::RegisterSceneSystem(
    [](eng::Scene& s) -> std::unique_ptr<eng::SceneSystem> { return std::make_unique<SaveRestoreSystem>(s); });

// The scene's saved objects as the restore pass sees them.
class SceneTarget : public save::RestoreTarget {
 public:
  explicit SceneTarget(SaveGameManager& m) : m_(m), count_(m.objectsToSave.size()) {}
  void SetLives(int lives) override {
    if (m_.gameControll) m_.gameControll->lifeCount = lives;
  }
  size_t ObjectCount() const override { return count_; }
  int ObjectID(size_t i) const override {
    ObjectSaveID* o = At(i);
    return o ? o->objectID : INT_MIN;
  }
  void Remove(size_t i) override {
    // Takes effect at the end of the frame: the pass still sees every entry.
    if (ObjectSaveID* o = At(i)) o->scene().Destroy(&o->gameObject());
  }
  bool Apply(size_t i, const save::Attributes& e) override {
    ObjectSaveID* o = At(i);
    return !o || o->ApplyElement(e);
  }

 private:
  ObjectSaveID* At(size_t i) const { return i < m_.objectsToSave.size() ? m_.objectsToSave[i].get() : nullptr; }
  SaveGameManager& m_;
  size_t count_;
};

}  // namespace

void SaveGameManager::Reflect(eng::TypeBuilder<SaveGameManager>& t) {
  t.field("path", &SaveGameManager::path).state();
  t.op("Save", &SaveGameManager::Save).op("Load", &SaveGameManager::Load);
}

void SaveGameManager::Awake() {
  (void)kRestoreSystem;
  gameControll.Reset(gameObject().GetComponent<GameControll>());
  path = engine().files().dataDir() + "/save.xml";
}

void SaveGameManager::Start() { RestoreAtSceneStart(); }

void SaveGameManager::RestoreAtSceneStart() {
  if (startChecked_) return;
  startChecked_ = true;
  eng::Prefs& prefs = engine().prefs();
  if (game::keys::Get(prefs, game::keys::kLoadGame) == 1 && eng::Files::Exists(path)) Load();
}

void SaveGameManager::Register(ObjectSaveID* o) { objectsToSave.emplace_back(o); }

void SaveGameManager::Unregister(ObjectSaveID* o) {
  auto it = std::find_if(objectsToSave.begin(), objectsToSave.end(), [o](const auto& r) { return r.raw() == o; });
  if (it != objectsToSave.end()) objectsToSave.erase(it);
}

std::string SaveGameManager::SaveText() const {
  save::Writer w;
  for (const auto& ref : objectsToSave) {
    ObjectSaveID* o = ref.get();
    if (!o) continue;
    if (auto e = o->GetElement()) w.Instance(*e);
  }
  return w.Finish(gameControll ? gameControll->lifeCount : 0);
}

void SaveGameManager::Save() {
  std::string text = SaveText();
  std::string error;
  if (!eng::Files::WriteTextAtomic(path, text, error)) {
    // The previous save is intact; the player stays in the chapter and the
    // menu's continue button is not turned on for a file that is not there.
    engine().log().Info("The game was not saved: " + error);
    return;
  }
  if (eng::Scene* scene = engine().scene()) game::keys::Set(engine().prefs(), game::keys::kSavedScene, scene->name());
  if (gameControll) gameControll->MainMenuExit(1);
}

void SaveGameManager::Load() {
  if (!eng::Files::Exists(path)) {
    engine().log().Info("Save file not found!");
    return;
  }
  std::string text, error;
  if (!eng::Files::ReadText(path, text, error, eng::file_kinds::kSave)) {
    engine().log().Info("Saved game not restored: " + error);
    return;
  }
  LoadSceneData(text);
}

bool SaveGameManager::LoadSceneData(std::string_view text) {
  SceneTarget target(*this);
  save::RestoreResult r = save::Restore(text, target);
  if (!r.ok) engine().log().Info(path + ": saved game restored only in part: " + r.error);
  return r.ok;
}

ENG_REGISTER_COMPONENT(SaveGameManager);
