/*
 * Takes a scene's objects and components from creation through per-frame work to teardown. New
 * components go through Register and Wake, which calls Awake once, then Enable, which calls
 * OnEnable and queues Start for the next RunUpdates. Destroy only records a request; EndOfFrame
 * carries it out, and that is also where dead objects are freed. Lists walked while callbacks run
 * keep null slots until EndOfFrame compacts them. A load must call BeginLoad, create and link the
 * objects, then call FinishLoad.
 */
#include "platform/scene.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/registry.h"

namespace eng {

namespace {
// The list is a local static so that it exists at the first call, even when a static initialiser
// in another module registers before this file's own globals would be ready.
std::vector<SceneSystemFactory>& Factories() {
  static std::vector<SceneSystemFactory> f;
  return f;
}
}  // namespace

bool RegisterSceneSystem(SceneSystemFactory factory) {
  Factories().push_back(factory);
  return true;
}

Scene::Scene(Engine& engine, std::string name, int buildIndex, std::string file)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex), file_(std::move(file)) {
  for (auto f : Factories()) systems_.push_back(f(*this));
  // Stable, so systems with an equal order() keep the order in which their factories were
  // registered.
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](const auto& a, const auto& b) { return a->order() < b->order(); });
  components_.reserve(256);
  updaters_.reserve(64);
  subtreeRoom_.reserve(16);
  startQueue_.reserve(64);
  pendingDestroy_.reserve(16);
}

Scene::~Scene() { Unload(); }

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject* obj = objects_.back().get();
  if (parent) {
    obj->parent_ = parent;
    parent->children_.push_back(obj);
  }
  // While loading, a parent may not be linked yet, so activity is left for FinishLoad to work out
  // for the whole tree.
  if (!loading_) obj->RefreshActivity(parent ? parent->activeInHierarchy() : true);
  return obj;
}

GameObject* Scene::CreateLoadedObject(std::string id, std::string name) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject* obj = objects_.back().get();
  obj->id_ = std::move(id);
  return obj;
}

void Scene::Register(Component* c) {
  c->order_ = nextOrder_++;
  components_.push_back(c);
  // A component without type information is treated as having an Update, so it is called rather
  // than missed.
  if (!c->type_ || c->type_->updates) updaters_.push_back(c);
  if (loading_ || unloading_) return;
  if (c->gameObject().activeInHierarchy()) Wake(c);
}

void Scene::Wake(Component* c) {
  GameObject& obj = c->gameObject();
  if (c->destroying_ || !obj.activeInHierarchy()) return;
  if (!c->awoken_) {
    // Set before the call, so an Awake that toggles its own object and comes back here does not
    // run twice.
    c->awoken_ = true;
    c->Awake();
  }
  // Awake may have switched the object off or disabled the component.
  if (c->enabled_ && obj.activeInHierarchy() && !c->destroying_) Enable(c);
}

// OnEnable runs on each switch to enabled, but Start is queued only until it has run once.
// onEnabled_ records that OnEnable was called and not yet paired with OnDisable.
void Scene::Enable(Component* c) {
  if (c->onEnabled_) return;
  c->onEnabled_ = true;
  c->OnEnable();
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    startQueue_.push_back(c);
  }
}

void Scene::Activate(GameObject& obj) {
  if (unloading_) return;
  // Indexed because a callback may add a component to this object and reallocate the list.
  for (size_t i = 0; i < obj.components_.size(); ++i) Wake(obj.components_[i].get());
}

void Scene::Deactivate(GameObject& obj) {
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component* c = obj.components_[i].get();
    if (c->onEnabled_) {
      c->onEnabled_ = false;
      c->OnDisable();
    }
    // Routines stop when the object goes inactive, whether or not the component was enabled.
    // Disabling just the component, in ComponentEnabled, leaves its routines running.
    scheduler_.StopAll(c);
  }
}

void Scene::ComponentEnabled(Component* c, bool enabled) {
  if (loading_ || unloading_ || c->destroying_) return;
  GameObject& obj = c->gameObject();
  if (!obj.activeInHierarchy() || !c->awoken_) return;
  if (enabled) {
    Enable(c);
  } else if (!enabled && c->onEnabled_) {
    c->onEnabled_ = false;
    c->OnDisable();
  }
}

void Scene::FinishLoad() {
  for (auto& o : objects_) {
    if (!o->parent_) {
      // Set the flags quietly first: callbacks below see the whole scene active.
      struct Walk {
        static void Mark(GameObject* g, bool parentActive) {
          g->activeInHierarchy_ = parentActive && g->activeSelf_;
          for (auto* ch : g->children_) Mark(ch, g->activeInHierarchy_);
        }
      };
      Walk::Mark(o.get(), true);
    }
  }
  // Cleared before the callbacks, so objects created in an Awake are activated at once. Their
  // components are appended to the list below and visited again, where the awoken_ and onEnabled_
  // flags make Wake do nothing.
  loading_ = false;
  // Awake and OnEnable in declaration order, for components whose object is
  // (still) active in the scene.
  for (size_t i = 0; i < components_.size(); ++i) {
    if (components_[i]) Wake(components_[i]);
  }
  for (auto& s : systems_) s->OnSceneLoaded();
}

void Scene::RunUpdates() {
  // Start, in the order components became ready, before any frame step.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    // Cleared even when Start is skipped: a component disabled before its turn leaves the queue,
    // and its next Enable can queue it again. The queue may grow during this loop, and additions
    // start in the same frame.
    c->startQueued_ = false;
    if (c->started_ || c->destroying_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    c->Start();
  }
  startQueue_.clear();
  // The length is fixed up front, so components added by an Update wait for the next frame, after
  // their Start.
  for (size_t i = 0, n = updaters_.size(); i < n; ++i) {
    Component* c = updaters_[i];
    if (c && c->started_ && c->enabled_ && !c->destroying_ && c->object_->activeInHierarchy_) c->Update();
  }
}

void Scene::RunRoutines() {
  Time& t = engine_.time();
  scheduler_.ResumeDue(t.frameCount(), t.time());
}

void Scene::RunPhase(FramePhase phase, float dt) {
  for (auto& s : systems_) s->Step(phase, dt);
}

void Scene::Destroy(GameObject* obj, float delay) {
  if (!obj || !obj->alive() || &obj->scene() != this) return;
  double due = engine_.time().time() + (delay > 0 ? delay : 0);
  pendingDestroy_.push_back({obj, true, due, obj->lifeToken()});
  // Without a delay the whole subtree is marked now, so updates, wakes and searches by tag or name
  // skip it for the rest of the frame. With a delay of 2 at time 10 it stays in normal use until
  // the first EndOfFrame at about 12.
  if (delay <= 0) {
    struct Mark {
      static void Down(GameObject* g) {
        g->destroying_ = true;
        for (auto* ch : g->children_) Down(ch);
      }
    };
    Mark::Down(obj);
  }
}

// Unlike the object form, this leaves destroying_ unset, so the component keeps running until
// EndOfFrame reaches it.
void Scene::Destroy(Component* c, float delay) {
  if (!c || !c->alive() || &c->scene() != this) return;
  double due = engine_.time().time() + (delay > 0 ? delay : 0);
  pendingDestroy_.push_back({c, false, due, c->lifeToken()});
}

// Ends the component's life but does not free it: the caller must still remove it from its
// object's list. OnDestroy is called only if Awake was.
void Scene::DestroyComponentNow(Component* c) {
  if (c->onEnabled_) {
    c->onEnabled_ = false;
    c->OnDisable();
  }
  scheduler_.StopAll(c);
  if (c->awoken_) c->OnDestroy();
  c->destroying_ = true;
  c->Expire();
  Forget(c);
  compactNeeded_ = true;
}

void Scene::Forget(Component* c) {
  // Slots are nulled, not erased, so positions in the lists stay put until EndOfFrame compacts
  // them.
  for (auto& slot : components_)
    if (slot == c) slot = nullptr;
  for (auto& slot : updaters_)
    if (slot == c) slot = nullptr;
  // A component made and destroyed within one frame is still waiting for Start.
  startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), c), startQueue_.end());
}

void Scene::DestroyNow(GameObject* root) {
  engine_.trace().Begin("destroy").Str("object", root->traceName()).End();
  // Collect the subtree, parents before children (in the room kept from the
  // last destruction; one made by a callback below takes its own).
  std::vector<GameObject*> subtree;
  subtree.swap(subtreeRoom_);
  subtree.push_back(root);
  // The list grows while it is read, which gives level order: A with children B and C, and D under
  // B, yields A, B, C, D.
  for (size_t i = 0; i < subtree.size(); ++i)
    for (auto* ch : subtree[i]->children_) subtree.push_back(ch);
  for (GameObject* g : subtree) {
    g->destroying_ = true;
    for (auto& c : g->components_) {
      if (c->onEnabled_) {
        c->onEnabled_ = false;
        c->OnDisable();
      }
      scheduler_.StopAll(c.get());
    }
  }
  // A second pass, so the whole subtree is disabled before the first OnDestroy runs.
  for (GameObject* g : subtree) {
    for (auto& c : g->components_) {
      if (c->awoken_ && !c->destroying_) c->OnDestroy();
      c->destroying_ = true;
      c->Expire();
      Forget(c.get());
    }
    g->Expire();
  }
  // Only the root is unlinked, since its descendants go with it. Left in place, the parent would
  // keep a pointer to an object that compaction frees.
  if (root->parent_) {
    auto& sib = root->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), root), sib.end());
    root->parent_ = nullptr;
  }
  compactNeeded_ = true;
  subtree.clear();
  if (subtree.capacity() > subtreeRoom_.capacity()) subtreeRoom_.swap(subtree);
}

void Scene::EndOfFrame() {
  double now = engine_.time().time();
  // Destructions due now; ones asked for during this pass wait for the next frame.
  size_t n = pendingDestroy_.size();
  for (size_t i = 0; i < n; ++i) {
    // A copy, because a callback may call Destroy and reallocate the list. An expired token means
    // the target has already gone, for example through a duplicate request or its parent's
    // destruction.
    Pending p = pendingDestroy_[i];
    if (p.token.expired() || p.due > now + 1e-6) continue;
    if (p.isObject) {
      DestroyNow(static_cast<GameObject*>(p.target));
    } else {
      auto* c = static_cast<Component*>(p.target);
      DestroyComponentNow(c);
      // This erase frees the component, so its object has to be looked up first.
      auto& list = c->gameObject().components_;
      list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& u) { return u.get() == c; }),
                 list.end());
    }
  }
  pendingDestroy_.erase(std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(),
                                       [](const Pending& p) { return p.token.expired(); }),
                        pendingDestroy_.end());
  if (compactNeeded_) {
    compactNeeded_ = false;
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    updaters_.erase(std::remove(updaters_.begin(), updaters_.end(), nullptr), updaters_.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const auto& o) { return !o->alive(); }),
                   objects_.end());
  }
}

void Scene::Unload() {
  // The destructor calls this again after an explicit Unload. The flag also keeps Register,
  // Activate and ComponentEnabled from calling back during teardown.
  if (unloading_) return;
  unloading_ = true;
  scheduler_.Clear();
  for (Component* c : components_) {
    if (c && c->onEnabled_) {
      c->onEnabled_ = false;
      c->OnDisable();
    }
  }
  for (Component* c : components_) {
    if (c && c->awoken_ && !c->destroying_) {
      c->destroying_ = true;
      c->OnDestroy();
    }
  }
  scheduler_.Clear();  // routines a teardown callback may have started
  // Life tokens expire for everything before anything is freed, and objects are freed while the
  // systems still exist.
  for (Component* c : components_)
    if (c) c->Expire();
  for (auto& o : objects_) o->Expire();
  components_.clear();
  updaters_.clear();
  startQueue_.clear();
  pendingDestroy_.clear();
  objects_.clear();
  systems_.clear();
  // These cached pointers refer to the systems just freed.
  found_ = {};
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o->alive() && !o->destroying_ && o->activeInHierarchy() && o->tag() == tag) return o.get();
  return nullptr;
}

void Scene::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  out.clear();
  for (const auto& o : objects_)
    if (o->alive() && !o->destroying_ && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
}

// Also returns inactive objects and ones already marked for destruction, unlike the tag searches.
GameObject* Scene::FindById(std::string_view id) const {
  for (const auto& o : objects_)
    if (o->alive() && o->id() == id) return o.get();
  return nullptr;
}

GameObject* Scene::FindByName(std::string_view name) const {
  for (const auto& o : objects_)
    if (o->alive() && !o->destroying_ && o->name() == name) return o.get();
  return nullptr;
}

}  // namespace eng
