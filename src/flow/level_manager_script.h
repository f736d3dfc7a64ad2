// Scene changes of the menu and of every gameplay scene: the chapter load
// behind the loading cover, endings, the bad cutscene, the menu, continue and
// new game, quitting, and switching the scene's stalker on and off.
#pragma once

#include <memory>

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class LevelManagerScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<LevelManagerScript>& t);

  eng::Ref<eng::GameObject> Enemy;
  eng::Ref<eng::GameObject> CoverPanel;
  eng::Ref<eng::Slider> slider;
  eng::Ref<eng::Label> loading_value;
  int level = 0;

  void Start() override;

  void LoadLevelBefore();
  void LoadLevel();
  eng::Routine LoadAsync(int i);
  void GoMenu();
  void LoadBadCutscene();
  void LoadLevelEndings(int x);
  void ContinueGame();
  void StartNewGame();
  void Sair();
  void ActivateEnemy();
  void DeactivateEnemy();
};
