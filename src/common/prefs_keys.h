// Every key the game keeps in the preferences store, with its type and the
// value a read gives while the key is absent. Components read and write the
// store through these, so a key is spelt once and every reader of it agrees
// on its default.
//
// The main menu's start writes the defaults of the option keys the first time
// (WriteDefault); everywhere else an absent key reads as its default without
// being written.
#pragma once

#include <string>

#include "platform/prefs.h"

namespace game::keys {

struct IntKey {
  const char* name;
  int fallback;
};
struct FloatKey {
  const char* name;
  float fallback;
};
struct StringKey {
  const char* name;
};

// Options of the main menu (written with their defaults at its start).
inline constexpr IntKey kDifficulty{"Dificuldade", 0};         // see common/difficulty.h
inline constexpr IntKey kGhostMode{"GhostMode", 0};            // 1: the threats perceive nobody
inline constexpr IntKey kChaseMusic{"chaseMusic", 0};          // 1: chase music on
inline constexpr IntKey kFlashlightWakeUp{"Flashlight_WakeUp", 1};  // 1: the flashlight starts lit
inline constexpr IntKey kFps{"MY_FPS", 0};                     // 0: 30 frames per second, else 60
inline constexpr IntKey kShownMainMessage{"ShownMainMessage", 0};
inline constexpr IntKey kShownDevMessage{"ShownDevMessage2", 0};

// Progress between scenes (never given a default in the store).
inline constexpr IntKey kHasSaveGame{"HasSaveGame", 0};  // 1: the menu may continue a saved game
inline constexpr IntKey kLoadGame{"LoadGame", 0};        // 1: the next gameplay scene restores the save
inline constexpr StringKey kSceneName{"SceneName"};      // what the loading scene loads next
// The scene the saved game was written in, so that continuing opens that chapter
// and not always the one named "Game" (absent: "Game", as saves made before it).
inline constexpr StringKey kSavedScene{"SavedScene"};
inline constexpr IntKey kWokeAfterLostRun{"WokeAfterLostRun", 0};  // 1: a lost run's game over led to this scene
// What killed the player in the death that ended the game (game::kCause... of
// common/game_screen.h), for the scene the game over leads to; empty otherwise.
inline constexpr StringKey kDeathCause{"DeathCause"};

// Settings of the pause menu (absent until the player applies them).
inline constexpr FloatKey kVolume{"Volume", 1.0f};         // master volume, 0 to 1
inline constexpr FloatKey kSensitivity{"Sensitivity", 50.0f};  // the player's look sensitivity

// Options of the menu's settings and the pause menu (written by their toggles;
// a `PrefToggle` names its key in the scene).
inline constexpr IntKey kCaptions{"Captions", 1};  // 1 (the default): the sounds that matter are captioned
inline constexpr IntKey kInvertLook{"InvertLook", 0};  // 1: moving the view up (mouse, stick, drag) looks down

// Each chapter's `ChapterGoal` names its own key in the scene ("ShownGoal_Game",
// "ShownGoal_Woods"): 1 once the chapter's goal has been shown.

inline int Get(const eng::Prefs& p, IntKey k) { return p.GetInt(k.name, k.fallback); }
inline float Get(const eng::Prefs& p, FloatKey k) { return p.GetFloat(k.name, k.fallback); }
inline std::string Get(const eng::Prefs& p, StringKey k) { return p.GetString(k.name); }
inline bool Has(const eng::Prefs& p, IntKey k) { return p.HasKey(k.name); }
inline bool Has(const eng::Prefs& p, FloatKey k) { return p.HasKey(k.name); }
inline void Set(eng::Prefs& p, IntKey k, int v) { p.SetInt(k.name, v); }
inline void Set(eng::Prefs& p, FloatKey k, float v) { p.SetFloat(k.name, v); }
inline void Set(eng::Prefs& p, StringKey k, const std::string& v) { p.SetString(k.name, v); }

// Reads `k`, first writing its default when the key is absent.
inline int WriteDefault(eng::Prefs& p, IntKey k) {
  if (!p.HasKey(k.name)) p.SetInt(k.name, k.fallback);
  return p.GetInt(k.name);
}
inline float WriteDefault(eng::Prefs& p, FloatKey k) {
  if (!p.HasKey(k.name)) p.SetFloat(k.name, k.fallback);
  return p.GetFloat(k.name);
}

}  // namespace game::keys
