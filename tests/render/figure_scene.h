// A scene that shows one skinned figure: its bones as the figure's child
// objects (from the model's bone paths and bind positions, so any skinned
// model file stands as modelled), some of them turned, seen from 3 m in front
// under a spotlight like the player's flashlight (tools/scene_kit.py player()).
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/model_file.h"
#include "platform/prefs.h"
#include "render/window.h"
#include "render_window.h"

namespace testrender {

struct BoneTurn {
  const char* bone;  // the bone object's name ("UpperArmL")
  eng::Vec3 euler;   // its local rotation, degrees [pitch, yaw, roll]
};

// The scene's text; the figure's object is "Body" (id "body"), a bone's id is
// "bone_" and its name. False with `error` when a bone's parent is not a bone.
inline bool FigureSceneJson(const eng::ModelData& model, const std::string& modelFile, const std::vector<BoneTurn>& turns,
                            std::string& out, std::string& error) {
  auto num = [](float f) {
    std::ostringstream s;
    s << f;
    return s.str();
  };
  auto vec = [&](eng::Vec3 v) { return "[" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + "]"; };
  std::ostringstream s;
  // Level with the figure's middle, 3 m in front of it (it faces +Z), looking back at it.
  s << R"({"objects": [
    {"id": "camera", "tag": "Viewpoint", "position": [0, 0.9, 3], "rotation": [0, 180, 0], "components": [
      {"type": "Camera", "fieldOfView": 40, "nearClipPlane": 0.05, "farClipPlane": 30,
       "backgroundColor": [0.01, 0.01, 0.015, 1]}]},
    {"id": "flashlight", "parent": "camera", "position": [0.2, -0.2, 0.1], "components": [
      {"type": "Light", "lightType": "Spot", "color": [1, 0.93, 0.8], "intensity": 3.2, "range": 16, "spotAngle": 46}]},
    {"id": "body", "name": "Body", "components": [{"type": "SkinnedMeshRenderer", "model": ")"
    << modelFile << R"("}]})";
  // Parents before children.
  std::vector<const eng::ModelBone*> bones;
  for (const eng::ModelBone& b : model.bones) bones.push_back(&b);
  std::stable_sort(bones.begin(), bones.end(), [](const eng::ModelBone* a, const eng::ModelBone* b) {
    return std::count(a->path.begin(), a->path.end(), '/') < std::count(b->path.begin(), b->path.end(), '/');
  });
  std::map<std::string, const eng::ModelBone*> byPath;
  for (const eng::ModelBone* b : bones) {
    const size_t slash = b->path.rfind('/');
    const std::string name = b->path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::string parent = "body";
    eng::Vec3 at = b->bindPosition;
    if (slash != std::string::npos) {
      auto up = byPath.find(b->path.substr(0, slash));
      if (up == byPath.end()) {
        error = "bone \"" + b->path + "\" has no parent bone";
        return false;
      }
      const std::string& upPath = up->second->path;
      parent = "bone_" + upPath.substr(upPath.rfind('/') == std::string::npos ? 0 : upPath.rfind('/') + 1);
      at = b->bindPosition - up->second->bindPosition;
    }
    byPath[b->path] = b;
    s << ",\n    {\"id\": \"bone_" << name << "\", \"name\": \"" << name << "\", \"parent\": \"" << parent
      << "\", \"position\": " << vec(at);
    for (const BoneTurn& t : turns)
      if (name == t.bone) s << ", \"rotation\": " << vec(t.euler);
    s << "}";
  }
  s << "\n]}\n";
  out = s.str();
  return true;
}

// A hidden size × size window (SDL's offscreen driver unless one is set).
inline bool OpenSquareWindow(render::GameWindow& window, int size, std::string& error) {
  return testrender::OpenHiddenWindow(window, size, size, error);
}

// An engine for a size × size screen on `content`, drawing at the full render scale.
inline std::unique_ptr<eng::Engine> FigureEngine(int size, const std::string& dataDir, const std::string& content) {
  auto engine = testrender::TestEngine(size, size, dataDir, content);
  engine->prefs().SetInt("RenderScale", 100);
  return engine;
}

}  // namespace testrender
