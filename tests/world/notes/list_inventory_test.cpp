// The list inventory: capacity, duplicates, listeners, the shared instance
// across scenes, and pickups that disappear only when taken.
#include <gtest/gtest.h>

#include "tests/flow/menu_fixture.h"
#include "platform/files.h"
#include "world/notes/interactable_script.h"
#include "world/notes/inventory_script.h"
#include "world/notes/item_pick_up.h"

using flow_test::Fixture;
using testing_eng::TestEngine;

namespace {

// Each test gets its own engine and a fresh load of the scene, so items and listeners never leak
// between tests. A load that reports errors stops the test in SetUp. Use calls Interact directly,
// with no player or ray involved.
struct Pickups : ::testing::Test {
  TestEngine t{flow_test::Options()};
  void SetUp() override { ASSERT_EQ(t.LoadText(Fixture("pickups.json")), 0); }
  InventoryScript* inv() { return t.Get<InventoryScript>("inv"); }
  void Use(const char* id) { t.Get<ItemPickUp>(id)->Interact(); }
};

TEST_F(Pickups, AssetsAndDefaults) {
  ItemScript fresh;
  EXPECT_EQ(fresh.name, "New Item");
  EXPECT_EQ(fresh.description, "");
  EXPECT_FALSE(fresh.isKey);
  InventoryScript bare;
  EXPECT_EQ(bare.Space, 4);
  EXPECT_TRUE(bare.items.empty());
  EXPECT_EQ(InteractableScript().radius, 3);
  EXPECT_EQ(ItemPickUp().radius, 3);
  // The scene's own value replaces the default of 3.
  EXPECT_EQ(t.Get<ItemPickUp>("inline")->radius, 1.5f);

  // One file, one asset.
  auto* k1 = t.Get<ItemPickUp>("key1");
  auto* k2 = t.Get<ItemPickUp>("key2");
  ASSERT_TRUE(k1->item);
  // Compares the handles, not the contents: both keys name the same file and have to share one
  // loaded asset. The duplicate check in the next test relies on this.
  EXPECT_EQ(k1->item, k2->item);
  EXPECT_EQ(k1->item->name, "Old key");
  EXPECT_TRUE(k1->item->isKey);
  EXPECT_EQ(k1->item->icon, "ui/old_key.png");
  EXPECT_EQ(t.Get<ItemPickUp>("inline")->item->name, "Torn page");
}

TEST_F(Pickups, CapacityDuplicatesAndTheObjectsLeft) {
  int calls = 0;
  inv()->onItemChangedCallback.Subscribe([&] { ++calls; });
  // These references are taken while the objects exist and turn false once they are destroyed, so
  // they can still be tested after the pickup is gone.
  eng::Ref<eng::GameObject> key1(t.Obj("key1")), key2(t.Obj("key2")), candle(t.Obj("candle"));

  Use("key1");
  Use("key2");  // the same asset again is allowed
  // A taken pickup is checked after a frame has run, which gives its destruction time to take
  // effect.
  t.Frames(1);
  EXPECT_FALSE(key1);
  EXPECT_FALSE(key2);
  ASSERT_EQ(inv()->items.size(), 2u);
  EXPECT_EQ(inv()->items[0], inv()->items[1]);
  EXPECT_EQ(calls, 2);

  // This inventory refuses a third item, so the scene gives it less room than the default Space of
  // 4.
  Use("candle");  // full: refused, stays in the world, nobody told
  t.Frames(1);
  EXPECT_TRUE(candle);
  EXPECT_EQ(inv()->items.size(), 2u);
  EXPECT_EQ(calls, 2);
  // A refused pickup still logs the attempt: both messages come before the refusal.
  EXPECT_TRUE(t.TraceHas(R"("text":"Interacting with Candle")"));
  EXPECT_TRUE(t.TraceHas(R"("text":"Picking Candle")"));
  EXPECT_TRUE(t.TraceHas(R"("text":"Not enough room.")"));

  // Removing takes out the first occurrence only; removing something absent
  // still tells the listeners.
  auto key = inv()->items[0];
  // The list holds the same key twice, so one removal leaves one entry and takes the call count
  // from 2 to 3. Removing the candle, which was never added, leaves the size at 1 but raises the
  // count to 4.
  inv()->Remove(key);
  EXPECT_EQ(inv()->items.size(), 1u);
  EXPECT_EQ(calls, 3);
  inv()->Remove(t.Get<ItemPickUp>("candle")->item);
  EXPECT_EQ(inv()->items.size(), 1u);
  EXPECT_EQ(calls, 4);

  Use("candle");  // room again
  t.Frames(1);
  EXPECT_FALSE(candle);
  EXPECT_EQ(inv()->items.back()->name, "Candle");
}

// Subscribe returns the number that Unsubscribe needs. Adding reaches both listeners in the order
// they subscribed, giving a, b; after the first has left, removing reaches only b.
TEST_F(Pickups, ListenersCanLeave) {
  std::vector<std::string> heard;
  int a = inv()->onItemChangedCallback.Subscribe([&] { heard.push_back("a"); });
  inv()->onItemChangedCallback.Subscribe([&] { heard.push_back("b"); });
  inv()->Add(t.Get<ItemPickUp>("inline")->item);
  inv()->onItemChangedCallback.Unsubscribe(a);
  inv()->Remove(t.Get<ItemPickUp>("inline")->item);
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "b"}));
}

TEST_F(Pickups, APickupWithNothingToGiveIsAContentFaultLoggedOnce) {
  // Compared with a count taken beforehand, so errors logged earlier don't matter. Two uses may
  // add only one.
  int before = t.engine.log().configErrors();
  Use("empty");
  Use("empty");
  t.Frames(1);
  EXPECT_EQ(t.engine.log().configErrors(), before + 1);
  EXPECT_TRUE(t.Obj("empty"));
}

TEST(ListInventoryInstance, FollowsTheInventoriesThatExist) {
  TestEngine t{flow_test::Options()};
  EXPECT_EQ(InventoryScript::instance(t.engine), nullptr);
  ASSERT_EQ(t.LoadText(R"({"objects": [
      {"id": "a", "components": [{"type": "InventoryScript"}]},
      {"id": "b", "components": [{"type": "InventoryScript"}]},
      {"id": "p", "name": "Page", "components": [{"type": "ItemPickUp", "item": {"name": "Page"}}]}]})"), 0);
  // The first inventory to register keeps the role. The second one only causes the warning and
  // does not replace it.
  EXPECT_EQ(InventoryScript::instance(t.engine), t.Get<InventoryScript>("a"));
  EXPECT_TRUE(t.TraceHas(R"("text":"Warning ! More than one instance.")"));

  // The registered one goes away: the reference empties, the pickup cannot
  // reach a destroyed inventory, and the next inventory created takes over.
  t.engine.scene()->Destroy(t.Obj("a"));
  t.Frames(1);
  // Inventory b still exists, yet it does not step in: only a newly created inventory fills the
  // empty reference.
  EXPECT_EQ(InventoryScript::instance(t.engine), nullptr);
  int before = t.engine.log().configErrors();
  t.Get<ItemPickUp>("p")->Interact();
  // With no instance to add to, the pickup reports a content fault instead of following a stale
  // pointer.
  EXPECT_EQ(t.engine.log().configErrors(), before + 1);
  auto* c = t.engine.scene()->CreateObject("late")->AddComponent<InventoryScript>();
  t.Frames(1);
  EXPECT_EQ(InventoryScript::instance(t.engine), c);

  // A new scene: the old inventory is gone with it, the new one is the instance.
  ASSERT_EQ(t.LoadText(R"({"objects": [{"id": "n", "components": [{"type": "InventoryScript"}]}]})"), 0);
  EXPECT_EQ(InventoryScript::instance(t.engine), t.Get<InventoryScript>("n"));
}

TEST(ListInventoryAssets, BadItemFilesAreLoggedNamingTheField) {
  TestEngine t{flow_test::Options()};
  int errors = t.LoadText(R"({"objects": [
      {"id": "x", "components": [{"type": "ItemPickUp", "item": "items/broken.json"}]},
      {"id": "y", "components": [{"type": "ItemPickUp", "item": "items/missing.json"}]}]})");
  // Loading returns the number of errors. The bad item on x does not stop the load, so y is
  // reported as well.
  EXPECT_EQ(errors, 2);
  // The backslashes are part of the searched text: the trace holds the message as an escaped JSON
  // string.
  EXPECT_TRUE(t.TraceHas(R"(object \"x\", field \"ItemPickUp.item\")"));
  EXPECT_TRUE(t.TraceHas("weight"));
  EXPECT_TRUE(t.TraceHas(R"(object \"y\", field \"ItemPickUp.item\")"));
}

}  // namespace
