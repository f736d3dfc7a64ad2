// The woods fixture with its chainsaw stalker, preferences set before loading.
#pragma once

#include "tests/world/puzzles/puzzle_rig.h"
#include "enemies/chainsaw_man_script.h"

struct ChainsawRig : PuzzleRig {
  explicit ChainsawRig(int difficulty = 1, int ghost = 0, int music = 1, uint64_t seed = 1) : PuzzleRig(seed) {
    engine.prefs().SetInt("Dificuldade", difficulty);
    engine.prefs().SetInt("GhostMode", ghost);
    engine.prefs().SetInt("chaseMusic", music);
    Load("woods_chase.json");
    Frames(1);
  }
  ChainsawManScript& cs() { return Get<ChainsawManScript>("chainsaw"); }
  eng::Transform& stalker() { return Obj("chainsaw").transform(); }
  void PutPlayer(eng::Vec3 p) { Obj("player").transform().SetPosition(p); }
  // Faces the stalker along +Z at the origin, looking at a point far ahead.
  void FaceAhead() {
    stalker().SetPosition({0, stalker().position().y, 0});
    stalker().SetRotation(eng::Quat::Identity());
    cs().Destination = {0, 0, 40};
  }
};

// Helpers on top of the rig.
namespace chainsaw_test {

inline eng::Vec3 AtStalkerHeight(ChainsawRig& r, float x, float z) {
  return {x, r.stalker().position().y, z};
}

// Faces the stalker ahead, puts the player at (x, z) level with it, runs one
// frame and tells whether a chase began.
inline bool SeesPlayerAt(ChainsawRig& r, float x, float z) {
  r.FaceAhead();
  r.stalker().SetPosition({0, r.stalker().position().y, 0});
  r.PutPlayer(AtStalkerHeight(r, x, z));
  r.Frames(1);
  return r.cs().Chasing;
}

}  // namespace chainsaw_test
