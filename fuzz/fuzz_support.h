// Shared pieces of the fuzz targets: a private working directory, files
// written from the input, and an engine that loads a scene and steps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine.h"

namespace fuzz {

// A fresh directory for this process (removed at exit).
const std::string& WorkDir();
// Writes `bytes` to `path` (creating its directory); aborts when it cannot,
// since the target would then test nothing.
void WriteFile(const std::string& path, std::string_view bytes);
// The input as text.
inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}
// Removes every file in `dir` (not the directory itself).
void ClearDir(const std::string& dir);

// A content folder in the working directory with copies of the shipped prefabs, animations and
// sounds (what a scene's prefabs name), made once per process.
const std::string& ContentCopy();

// Engine options for a headless, quiet engine on `content` and `data`.
eng::EngineOptions Options(const std::string& content, const std::string& data);
// Loads the scene file and steps `frames` frames of 20 ms; the scene's
// errors go to the log, never out of the target.
void RunScene(eng::Engine& engine, const std::string& sceneFile, int frames);

// Writes `sceneText` as the scene and the input as `file` in the content
// folder, then runs the scene for `frames` frames in a fresh engine on an
// empty data directory. `setUp` runs before the load, `after` after the frames.
using EngineStep = std::function<void(eng::Engine&)>;
void RunSceneWithFile(const char* sceneText, const char* file, std::string_view input, int frames,
                      const EngineStep& setUp = nullptr, const EngineStep& after = nullptr);

}  // namespace fuzz
