// Owns the saved game: writes the scene's saved objects and the lives to
// <data directory>/save.xml and goes back to the menu, and, when a chapter
// starts with "LoadGame" 1, replays that file onto the fresh scene before any
// component's first frame (so the lives screen shows the restored count).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/objects.h"
#include "platform/registry.h"

class GameControll;
class ObjectSaveID;

class SaveGameManager : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<SaveGameManager>& t);

  eng::Ref<GameControll> gameControll;
  std::string path;
  std::vector<eng::Ref<ObjectSaveID>> objectsToSave;

  void Awake() override;
  void Start() override;

  // Writes the file and leaves for the menu. A write that fails keeps the
  // previous file, logs why, and leaves the player in the chapter.
  void Save();
  // The file's text for the scene as it is now.
  std::string SaveText() const;
  // Restores from the file if it exists.
  void Load();
  // Applies a whole file's text to the scene; false when it stopped early.
  bool LoadSceneData(std::string_view text);

  // Lists every saved object of the scene in declaration order, switched
  // off or not, so a save writes and a restore reaches all of them (the
  // scene's loader calls it before the restore; Start covers a manager
  // created later).
  void RegisterSceneObjects();
  // Adds one saved object (once).
  void Register(ObjectSaveID* o);
  void Unregister(ObjectSaveID* o);
  // The restore of the scene start, run once (the scene's loader calls it
  // before the first frame; Start covers a manager created later).
  void RestoreAtSceneStart();
  // During a restore: true for the first item the file holds in the hand
  // (and for that one again), false for any other, which stays in the world.
  bool ClaimHand(ObjectSaveID* o);

 private:
  bool startChecked_ = false;
  eng::Ref<ObjectSaveID> handClaim_;
};
