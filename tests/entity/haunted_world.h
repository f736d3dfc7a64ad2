// The haunted fixture with handles on its parts.
#pragma once

#include <string>
#include <vector>

#include "entity/entity_controller_script.h"
#include "entity/entity_enemy_script.h"
#include "entity_world.h"
#include "platform/audio.h"
#include "platform/lights.h"
#include "platform/scene.h"
#include "world/doors/door.h"

namespace entity_test {

struct Haunted {
  // Loads the fixture with the stored difficulty `dif` unless `prefs` give one.
  explicit Haunted(int dif, std::initializer_list<Pref> prefs = {}, uint64_t seed = 1,
                   const std::string& fixture = "entity/haunted.json")
      : w(fixture, WithDifficulty(prefs, dif), seed) {
    EXPECT_TRUE(w.loaded);
    EXPECT_EQ(w.configErrors, 0);
    ctrl = w.Get<EntityControllerScript>("entity");
    hunter = w.Obj("ghost")->GetComponent<EntityEnemyScript>();
    emf = w.Get<eng::AudioSource>("entity");
    flashlight = w.Get<eng::Light>("flashlight");
  }
  // The scene's difficulty component reads "Dificuldade" at its start.
  static std::vector<Pref> WithDifficulty(std::initializer_list<Pref> prefs, int dif) {
    std::vector<Pref> out(prefs);
    bool given = false;
    for (const Pref& p : out) given |= std::string(p.key) == "Dificuldade";
    if (!given) out.push_back({"Dificuldade", dif});
    return out;
  }
  // Runs one frame (the first one runs every start).
  void Frame() { w.t.Frames(1); }
  size_t Routines() { return w.t.engine.scene()->scheduler().CountOwnedBy(ctrl); }
  eng::GameObject* ghost() { return w.Obj("ghost"); }
  eng::Vec3 playerPos() { return w.Obj("player")->transform().position(); }
  std::vector<double> TimesOf(const std::string& fragment) const {
    std::vector<double> out;
    for (const auto& l : w.t.trace) {
      if (l.find(fragment) == std::string::npos) continue;
      out.push_back(std::stod(l.substr(l.find("\"t\":") + 4)));
    }
    return out;
  }
  World w;
  EntityControllerScript* ctrl = nullptr;
  EntityEnemyScript* hunter = nullptr;
  eng::AudioSource* emf = nullptr;
  eng::Light* flashlight = nullptr;
};

}  // namespace entity_test
