// The list inventory of collectable item assets, separate from the hand
// inventory: up to `Space` entries, duplicates allowed, listeners told of
// every change. One per scene, reachable through InventoryScript::instance.
#pragma once

#include <functional>
#include <vector>

#include "platform/objects.h"
#include "platform/registry.h"
#include "world/notes/item_script.h"

class InventoryScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<InventoryScript>& t);

  // Listeners of the contents, called with no arguments after every change.
  class OnItemChanged {
   public:
    // Returns a ticket for Unsubscribe.
    int Subscribe(std::function<void()> listener);
    void Unsubscribe(int ticket);
    bool empty() const { return listeners_.empty(); }
    void Invoke() const;

   private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int next_ = 0;
  };

  // The first inventory created that still exists (kept by the engine, so it
  // never points into a scene that has ended), or nullptr.
  static InventoryScript* instance(eng::Engine& engine);

  OnItemChanged onItemChangedCallback;
  int Space = 4;
  std::vector<ItemAsset> items;

  void Awake() override;
  bool Add(ItemAsset item);
  void Remove(const ItemAsset& item);
};
