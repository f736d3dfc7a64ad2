// A loaded scene: its objects, its components in declaration order, its
// routines and its per-scene systems (physics, navigation, animation, audio,
// user interface), and the frame steps that run them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/objects.h"
#include "platform/routines.h"

namespace eng {

class Engine;
class Scene;

// Where in a frame a system runs (see Scene::Frame).
enum class FramePhase {
  AfterUpdate,    // after every component's frame step
  AfterRoutines,  // after routines resumed (animation evaluates here)
  Physics,        // the physics step: bodies, agents, movers, then triggers and contacts
  Interface,      // user-interface pointer events
  EndOfFrame,     // before pending destructions
};

// A per-scene service. Modules register a factory; every scene makes one of
// each and steps it at the phases it asks for.
class SceneSystem {
 public:
  explicit SceneSystem(Scene& scene) : scene_(scene) {}
  virtual ~SceneSystem() = default;
  Scene& scene() const { return scene_; }
  // After the scene file's objects exist and are awake, before the first frame.
  virtual void OnSceneLoaded() {}
  virtual void Step(FramePhase /*phase*/, float /*dt*/) {}
  // Lower runs first within a phase.
  virtual int order() const { return 0; }

 private:
  Scene& scene_;
};

using SceneSystemFactory = std::unique_ptr<SceneSystem> (*)(Scene&);
// Registers a factory (call from a static initialiser of the module).
bool RegisterSceneSystem(SceneSystemFactory factory);

class Scene {
 public:
  Scene(Engine& engine, std::string name, int buildIndex, std::string file);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return engine_; }
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  const std::string& file() const { return file_; }
  Scheduler& scheduler() { return scheduler_; }

  // A new empty object at the origin, active, named `name`.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Destroys at the end of this frame, or after `delay` seconds of scaled time.
  void Destroy(GameObject* obj, float delay = 0);
  void Destroy(Component* c, float delay = 0);

  // The first object with the tag that is active in the scene, or nullptr.
  GameObject* FindWithTag(std::string_view tag) const;
  // Every active object with the tag, in creation order.
  void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  GameObject* FindById(std::string_view id) const;
  GameObject* FindByName(std::string_view name) const;
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  // Components in declaration order (entries may be null until compacted).
  const std::vector<Component*>& components() const { return components_; }
  template <class T>
  T* FindComponent() const {
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c); t && c->isActiveAndEnabled()) return t;
    return nullptr;
  }

  // Found once per type by its kind, then read from a short list of the
  // types already asked for (queries ask for physics many times a frame).
  template <class S>
  S* GetSystem() const {
    const std::type_info* want = &typeid(S);
    for (const auto& f : found_)
      if (f.type == want) return static_cast<S*>(f.system);
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<S*>(s.get())) {
        Remember(want, t);
        return t;
      }
    return nullptr;
  }

  // The clocks of its transforms' change stamps (objects.h): every change,
  // and every change of a watched transform.
  uint64_t transformClock() const { return transformClock_; }
  uint64_t watchedClock() const { return watchedClock_; }

  // ---- engine side ----
  // While loading, new objects stay asleep; FinishLoad wakes them in
  // declaration order and tells the systems.
  void BeginLoad() { loading_ = true; }
  void FinishLoad();
  bool loading() const { return loading_; }
  GameObject* CreateLoadedObject(std::string id, std::string name);
  void RunUpdates();
  void RunRoutines();
  void RunPhase(FramePhase phase, float dt);
  void EndOfFrame();
  // Destroys everything (scene change).
  void Unload();

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  void Register(Component* c);
  void Wake(Component* c);    // Awake once, then OnEnable if enabled
  void Enable(Component* c);  // OnEnable and a queued Start
  void Activate(GameObject& obj);     // becomes active in the scene
  void Deactivate(GameObject& obj);   // stops being active in the scene
  void DestroyNow(GameObject* obj);
  void DestroyComponentNow(Component* c);
  void Forget(Component* c);  // drops a destroyed component from the frame lists
  void ComponentEnabled(Component* c, bool enabled);

  Engine& engine_;
  std::string name_;
  int buildIndex_;
  std::string file_;
  Scheduler scheduler_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  std::vector<Component*> updaters_;  // the components whose type has its own Update, in the same order
  std::vector<Component*> startQueue_;
  std::vector<GameObject*> subtreeRoom_;  // DestroyNow's list, kept between destructions
  std::vector<std::unique_ptr<SceneSystem>> systems_;
  struct Found {
    const std::type_info* type = nullptr;
    void* system = nullptr;  // the system as the type asked for
  };
  mutable std::array<Found, 8> found_{};
  void Remember(const std::type_info* type, void* system) const {
    for (auto& f : found_)
      if (!f.type) {
        f = {type, system};
        return;
      }
  }
  struct Pending {
    Tracked* target;
    bool isObject;
    double due;
    std::weak_ptr<char> token;
  };
  std::vector<Pending> pendingDestroy_;
  uint64_t nextOrder_ = 0;
  uint64_t transformClock_ = 0, watchedClock_ = 0;
  bool loading_ = false;
  bool compactNeeded_ = false;
  bool unloading_ = false;
};

}  // namespace eng
