/*
 * Keeps a list of items up to the limit in Space and tells listeners about changes. Awake
 * registers the first inventory in an engine service, where instance looks it up; a later one logs
 * a message and does not replace it while it lives. Add and Remove change the list first, then
 * call the listeners.
 */
#include "world/notes/inventory_script.h"

#include <algorithm>

#include "platform/engine.h"

namespace {

// Holds the instance as a handle: it empties when that inventory is
// destroyed, and the next inventory created takes its place.
struct InventoryInstance : eng::EngineService {
  explicit InventoryInstance(eng::Engine&) {}
  eng::Ref<InventoryScript> current;
};

}  // namespace

void InventoryScript::Reflect(eng::TypeBuilder<InventoryScript>& t) {
  t.field("Space", &InventoryScript::Space).field("items", &InventoryScript::items).state();
}

int InventoryScript::OnItemChanged::Subscribe(std::function<void()> listener) {
  listeners_.emplace_back(next_, std::move(listener));
  // next_ only counts up, so a ticket given back is not handed to another listener.
  return next_++;
}

void InventoryScript::OnItemChanged::Unsubscribe(int ticket) {
  std::erase_if(listeners_, [ticket](const auto& l) { return l.first == ticket; });
}

void InventoryScript::OnItemChanged::Invoke() const {
  // A listener may unsubscribe while it runs: call a copy.
  auto copy = listeners_;
  // A listener removed during this round is still called in it, because the copy holds it.
  for (const auto& l : copy)
    if (l.second) l.second();
}

InventoryScript* InventoryScript::instance(eng::Engine& engine) {
  return engine.service<InventoryInstance>().current.get();
}

void InventoryScript::Awake() {
  auto& current = engine().service<InventoryInstance>().current;
  if (current) {
    engine().log().Info("Warning ! More than one instance.");
    return;
  }
  current.Reset(this);
}

bool InventoryScript::Add(ItemAsset item) {
  if (static_cast<int>(items.size()) >= Space) {
    engine().log().Info("Not enough room.");
    return false;
  }
  items.push_back(std::move(item));
  if (!onItemChangedCallback.empty()) onItemChangedCallback.Invoke();
  return true;
}

// Duplicates go one at a time, as just the first match is erased. Listeners are called even when
// nothing matched.
void InventoryScript::Remove(const ItemAsset& item) {
  auto it = std::find(items.begin(), items.end(), item);
  if (it != items.end()) items.erase(it);
  if (!onItemChangedCallback.empty()) onItemChangedCallback.Invoke();
}

ENG_REGISTER_COMPONENT(InventoryScript);
