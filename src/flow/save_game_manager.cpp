#include "flow/save_game_manager.h"

#include <algorithm>
#include <climits>

#include "common/prefs_keys.h"
#include "flow/game_controll.h"
#include "flow/object_save_id.h"
#include "flow/objective.h"
#include "flow/save_format.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/scene.h"

namespace {

// Lists the saved objects and runs the restore once every object of the
// loaded scene that is active is awake, before any component's first frame.
class SaveRestoreSystem : public eng::SceneSystem {
 public:
  explicit SaveRestoreSystem(eng::Scene& scene) : eng::SceneSystem(scene) {}
  void OnSceneLoaded() override {
    if (auto* m = scene().FindComponent<SaveGameManager>()) {
      m->RegisterSceneObjects();
      m->RestoreAtSceneStart();
    }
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
  // The chapter's lives as the scene starts them (a restore runs before any is lost).
  int MaxLives() const override { return m_.gameControll ? m_.gameControll->lifeCount : INT_MAX; }
  void SetFileVersion(int version) override { version_ = version; }
  void SetObjective(int step) override {
    if (m_.gameControll && m_.gameControll->objective) m_.gameControll->objective->Restore(step);
  }
  size_t ObjectCount() const override { return count_; }
  int ObjectID(size_t i) const override {
    ObjectSaveID* o = At(i);
    return o ? o->objectID : INT_MIN;
  }
  void Remove(size_t i) override {
    ObjectSaveID* o = At(i);
    if (!o) return;
    // An older file left out what had not woken when it was written: an
    // object still asleep may have been asleep then, so it stays.
    if (version_ < save::kFileVersion && !o->awake()) return;
    // Takes effect at the end of the frame: the pass still sees every entry.
    o->scene().Destroy(&o->gameObject());
  }
  bool Apply(size_t i, const save::Attributes& e) override {
    ObjectSaveID* o = At(i);
    return !o || o->Restore(e);
  }

 private:
  ObjectSaveID* At(size_t i) const { return i < m_.objectsToSave.size() ? m_.objectsToSave[i].get() : nullptr; }
  SaveGameManager& m_;
  size_t count_;
  int version_ = 1;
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

void SaveGameManager::Start() {
  if (!startChecked_) RegisterSceneObjects();
  RestoreAtSceneStart();
}

void SaveGameManager::RestoreAtSceneStart() {
  if (startChecked_) return;
  startChecked_ = true;
  eng::Prefs& prefs = engine().prefs();
  if (game::keys::Get(prefs, game::keys::kLoadGame) != 1 || !eng::Files::Exists(path)) return;
  // The file is shared by every chapter and its ids are only unique within
  // one: another chapter's save would be applied to whatever objects here
  // happen to carry the same ids (a lost hospital run waking in the prison
  // read the hospital's doors onto the prison's). A save of another chapter
  // is left alone; this one starts as the scene has it.
  if (prefs.HasKey(game::keys::kSavedScene.name)) {
    const std::string saved = game::keys::Get(prefs, game::keys::kSavedScene);
    if (saved != scene().name()) {
      engine().log().Info("Saved game of \"" + saved + "\" not restored in \"" + scene().name() + "\"");
      return;
    }
  }
  Load();
}

void SaveGameManager::RegisterSceneObjects() {
  std::vector<eng::Ref<ObjectSaveID>> listed;
  for (eng::Component* c : scene().components()) {
    auto* o = dynamic_cast<ObjectSaveID*>(c);
    if (!o || o->destroying()) continue;
    o->saveManager.Reset(this);
    listed.emplace_back(o);
  }
  objectsToSave = std::move(listed);
}

void SaveGameManager::Register(ObjectSaveID* o) {
  // An object destroyed before it ever woke leaves an empty entry behind.
  std::erase_if(objectsToSave, [](const auto& r) { return !r; });
  for (const auto& r : objectsToSave)
    if (r.raw() == o) return;
  objectsToSave.emplace_back(o);
}

void SaveGameManager::Unregister(ObjectSaveID* o) {
  std::erase_if(objectsToSave, [o](const auto& r) { return !r || r.raw() == o; });
}

std::string SaveGameManager::SaveText() const {
  save::Writer w;
  for (const auto& ref : objectsToSave) {
    ObjectSaveID* o = ref.get();
    if (!o) continue;
    if (auto e = o->GetElement()) w.Instance(*e);
  }
  const Objective* objective = gameControll ? gameControll->objective.get() : nullptr;
  return w.Finish(gameControll ? gameControll->lifeCount : 0, objective ? objective->step : -1);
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
  handClaim_ = nullptr;
  save::RestoreResult r = save::Restore(text, target);
  for (const std::string& note : r.notes) engine().log().Info(path + ": saved game: " + note);
  if (r.refused) engine().log().Info(path + ": saved game not restored: " + r.error);
  else if (!r.ok) engine().log().Info(path + ": saved game restored only in part: " + r.error);
  return r.ok;
}

bool SaveGameManager::ClaimHand(ObjectSaveID* o) {
  if (handClaim_ && handClaim_.raw() != o) return false;
  handClaim_.Reset(o);
  return true;
}

ENG_REGISTER_COMPONENT(SaveGameManager);
