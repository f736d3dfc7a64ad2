// The scene-file loader (format in docs/scene-format.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/value.h"

namespace eng {

class Scene;
class Log;
class Files;

// A handler for a top-level section of scene files other than "objects"
// ("fog", "navigation", ...). Called after the objects exist, before they wake.
using SceneSectionHandler =
    std::function<void(Scene& scene, const Value& section, const std::string& file, Log& log)>;
bool RegisterSceneSection(std::string name, SceneSectionHandler handler);

// The layout version of scene and prefab files this game reads: their
// "format" key (a file without one is of this version too).
constexpr int kSceneFormat = 1;
// The most objects one scene expands to, counting each object and each
// prefab use at every level of prefabs: the one that would cross it is a
// configuration error and is left out, with every object after it.
constexpr size_t kMaxSceneObjects = 100000;
// The most bytes of prefab files one scene expands, each file counted at
// every use (at every level): the use that would cross it is left out too.
// Parsed values take tens of times their text, so this keeps what a scene
// can make of a few small files within about a hundred megabytes (the
// largest chapter expands 0.2 MiB).
constexpr uint64_t kMaxPrefabBytes = uint64_t{2} << 20;
// Empty when `root` carries no "format" or this one; else what is wrong.
std::string CheckSceneFormat(const Value& root);

// Fills `scene` (which must be in its loading state) from a parsed scene file.
// Every error is logged once, naming the file, the object and the field; the
// rest of the scene still loads. Returns false when nothing could be loaded.
bool LoadSceneObjects(Scene& scene, const Value& root, const std::string& file, const Files& files,
                      Log& log);

}  // namespace eng
