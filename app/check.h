// horror check: loads scenes headless, runs them a moment so the components'
// own checks at wake and start run, adds the checks below, and reports every
// configuration error as one line naming the scene, the object and the field.
#pragma once

#include <string>
#include <vector>

namespace eng {

class Scene;

// Runs "check [SCENE...] [--content DIR]" (arguments without "check"); the
// process exit status: 0 clean, 2 on any error (or bad arguments).
int RunCheck(const std::vector<std::string>& args);

// The checks the loader and the components leave out: references a component
// cannot work without, lists shorter than it needs, the tags, clips, animator
// states and parameters it plays or looks for. Each problem goes to the
// engine's log as a content problem of the scene's file.
void CheckSceneContent(Scene& scene);

}  // namespace eng
