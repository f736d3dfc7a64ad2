/*
 * Moves a single item between the world and the player's hand, and words the message for an item
 * lost at a death. AddItem takes the item out of physics, hangs it on the anchor its table row
 * names and shrinks it; DropItem undoes this, so the two must stay mirror images. LoseItem builds
 * on DropItem and then sends the item home. The line it composes waits in lostLine_ until
 * ForgetLost moves it to the message line, where a routine clears it after a deadline.
 */
#include "player/inventory.h"

#include <algorithm>
#include <cmath>

#include "common/script_calls.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/engine.h"
#include "player/item.h"
#include "player/items_database.h"

void Inventory::Reflect(eng::TypeBuilder<Inventory>& t) {
  t.field("handsPos", &Inventory::handsPos)
      .field("database", &Inventory::database)
      .field("CurrentItemID", &Inventory::CurrentItemID).state()
      .field("itemCameraLayerID", &Inventory::itemCameraLayerID)
      .field("itemLayerID", &Inventory::itemLayerID)
      .field("DropButton", &Inventory::DropButton)
      .field("dropPoint", &Inventory::dropPoint)
      .field("lostLabel", &Inventory::lostLabel)
      .field("lostText", &Inventory::lostText)
      .field("lostText_pt", &Inventory::lostText_pt)
      .field("lostText_es", &Inventory::lostText_es)
      .field("lostMessage", &Inventory::lostMessage)
      .field("lostMessageSeconds", &Inventory::lostMessageSeconds).unit("s");
  t.op("DropItem", &Inventory::DropItem)
      .op("RemoveItem", &Inventory::RemoveItem)
      .op("PlayItemAnim", &Inventory::PlayItemAnim)
      .op("AddItem", &Inventory::AddItem);
}
ENG_REGISTER_COMPONENT(Inventory);

namespace {
void SetKinematic(eng::GameObject& o, bool k) {
  if (auto* rb = o.GetComponent<eng::RigidBody>()) rb->SetKinematic(k);
}

// A held item's volumes are out of the world: the player's capsule would
// otherwise run into the item it carries.
void SetVolumes(eng::GameObject& o, bool on) {
  for (const auto& c : o.components())
    if (auto* col = dynamic_cast<eng::Collider*>(c.get())) col->SetEnabled(on);
  // Children are walked too, since an item's colliders may sit on parts below its root.
  for (eng::GameObject* child : o.children()) SetVolumes(*child, on);
}
}  // namespace

namespace {
constexpr std::string_view kItemMark = "{item}";
constexpr size_t kLostRoom = 256;  // the longest line and item name there is, with room to spare
}  // namespace

void Inventory::Awake() {
  if (DropButton) DropButton->SetActive(false);
  CurrentItemID = -1;
  lostLine_.reserve(kLostRoom);
  if (lostLabel) lostLabel->ReserveText(kLostRoom);
  if (lostMessage) lostMessage->ReserveText(kLostRoom);
  shownLost_.reserve(kLostRoom);
}

// The pointer is taken before DropItem, which empties CurrentItem. DropItem must also come before
// ReturnHome: it gives back scale, volumes and the world layer, and the home pose and layer then
// overwrite the drop point's.
eng::GameObject* Inventory::LoseItem() {
  eng::GameObject* item = CurrentItem.get();
  if (!item) return nullptr;
  DropItem();
  Item* it = item->GetComponent<Item>();
  if (it) it->ReturnHome();
  const std::string& line = game::LocalizedText(engine(), lostText, lostText_pt, lostText_es);
  const std::string& name = it ? it->getItemName() : item->traceName();
  // A translation that comes back empty falls back to lostText.
  lostLine_.assign(line.empty() ? lostText : line);
  // Only the first mark is replaced. "You dropped the {item}" with the name "Shovel" has its mark
  // at 16; the name goes in there and its "S" becomes "s".
  if (size_t at = lostLine_.find(kItemMark); at != std::string::npos) {
    lostLine_.replace(at, kItemMark.size(), name);
    // "the shovel": the name as a word in the sentence (a letter of plain ASCII only).
    if (at < lostLine_.size() && lostLine_[at] >= 'A' && lostLine_[at] <= 'Z') lostLine_[at] = static_cast<char>(lostLine_[at] - 'A' + 'a');
  }
  if (lostLabel) lostLabel->SetText(lostLine_);
  engine().trace().Begin("lostitem").Str("object", item->traceName()).Str("text", lostLine_).End();
  return item;
}

// Clearing lostLine_ at the end makes a second call do nothing until another item is lost.
void Inventory::ForgetLost() {
  if (lostLine_.empty()) return;
  // The lives screen goes by in a few seconds: the line stays on the message line a while after it.
  if (lostMessage && lostMessageSeconds > 0) {
    shownLost_.assign(lostLine_);
    lostMessage->SetText(shownLost_);
    // Read before the deadline moves. A routine still waiting picks up the later deadline by
    // itself, so a second one is started only when the old deadline has passed.
    const bool running = lostMessageUntil_ > engine().time().time();
    lostMessageUntil_ = engine().time().time() + static_cast<double>(lostMessageSeconds);
    if (!running) StartRoutine(ShowLostMessage());
  }
  lostLine_.clear();
  if (lostLabel) lostLabel->SetText(lostLine_);
}

eng::Routine Inventory::ShowLostMessage() {
  // The deadline can move during the wait, hence the loop: set to 7 and moved to 12 meanwhile, the
  // routine wakes at 7, sees 5 s left and waits again.
  while (engine().time().time() < lostMessageUntil_)
    co_await eng::WaitSeconds(static_cast<float>(lostMessageUntil_ - engine().time().time()));
  // Cleared unless something else has been said there since.
  if (lostMessage && lostMessage->text() == shownLost_) lostMessage->SetText("");
}

// Gives the row's index, not its id; -1 without a table or a match. Of rows sharing an id the
// first wins.
int Inventory::GetDatabaseID(int id) const {
  if (!database) return -1;
  const auto& rows = database->Items;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id == id) return static_cast<int>(i);
  return -1;
}

void Inventory::AddItem(int ID, eng::GameObject* ItemGO) {
  if (!ItemGO) return;
  // The hand holds one item, and worldScale_ remembers one size, so the old item must be let go
  // before the new one is measured.
  if (CurrentItem) DropItem();
  // Must run before the body, parent and layer are changed below, because the item records exactly
  // those as its home.
  if (Item* it = ItemGO->GetComponent<Item>()) it->TakenFromHome();
  CurrentItemID = ID;
  CurrentItem.Reset(ItemGO);
  SetKinematic(*ItemGO, true);
  SetVolumes(*ItemGO, false);

  int row = GetDatabaseID(CurrentItemID);
  float handScale = 1;
  // Measured before the item is parented and shrunk; RestoreScale gives this size back.
  worldScale_ = ItemGO->transform().lossyScale();
  if (row >= 0) {
    currentHandPos = database->Items[static_cast<size_t>(row)].handPosID;
    const float s = database->Items[static_cast<size_t>(row)].handScale;
    // A NaN would slip through the clamp, so anything not finite counts as full size. 0.01 becomes
    // 0.05 and 2 becomes 1.
    handScale = std::isfinite(s) ? std::clamp(s, 0.05f, 1.0f) : 1.0f;
  } else {
    // An item missing from the table is still held, on the first anchor.
    currentHandPos = 0;
    // Each missing id is reported once per inventory, however often the item is picked up.
    if (std::find(unlistedReported_.begin(), unlistedReported_.end(), ID) == unlistedReported_.end()) {
      unlistedReported_.push_back(ID);
      game::LogContentProblem(*this, "database",
                              "item id " + std::to_string(ID) + " (object \"" + ItemGO->traceName() +
                                  "\") has no row in the item table; it is held on the first hand anchor");
    }
  }

  // The sign is tested before the cast, as a negative index would turn into a huge unsigned one.
  if (currentHandPos >= 0 && static_cast<size_t>(currentHandPos) < handsPos.size() &&
      handsPos[static_cast<size_t>(currentHandPos)]) {
    eng::Transform& anchor = *handsPos[static_cast<size_t>(currentHandPos)];
    ItemGO->transform().SetParent(&anchor, true);
    ItemGO->transform().SetLocalPosition(eng::Vec3::Zero());
    ItemGO->transform().SetRotation(anchor.rotation());
    // Multiplies the local scale the item has under the anchor, so it follows SetParent: a local
    // scale of 2 with a handScale of 0.5 gives 1.
    ItemGO->transform().SetLocalScale(ItemGO->transform().localScale() * handScale);
  } else {
    // Without an anchor the item still counts as held, with its volumes off, but keeps its parent
    // and pose.
    game::LogContentProblem(*this, "handsPos",
                            "no hand anchor " + std::to_string(currentHandPos) + " for item id " + std::to_string(ID));
  }
  ItemGO->SetLayer(itemCameraLayerID);
  if (DropButton) DropButton->SetActive(true);
}

void Inventory::DropItem() {
  eng::GameObject* item = CurrentItem.get();
  if (!item) return;
  item->SetLayer(itemLayerID);
  CurrentItemID = -1;
  // The parent goes first, since RestoreScale writes a world size as a local scale.
  item->transform().SetParent(nullptr, true);
  RestoreScale(*item);
  if (dropPoint) item->transform().SetPositionAndRotation(dropPoint->position(), dropPoint->rotation());
  // It falls from rest where the hand let it go, not with the speed the hand had.
  SetKinematic(*item, false);
  if (auto* rb = item->GetComponent<eng::RigidBody>()) rb->SetVelocity(eng::Vec3::Zero());
  // Volumes return only after the move, so with a dropPoint set they never wake inside the
  // player's capsule.
  SetVolumes(*item, true);
  if (DropButton) DropButton->SetActive(false);
  CurrentItem.Reset();
}

void Inventory::RestoreScale(eng::GameObject& item) {
  // Out of the hand the item has no parent: its local scale is its world scale.
  item.transform().SetLocalScale(worldScale_);
}

void Inventory::RemoveItem() {
  eng::GameObject* item = CurrentItem.get();
  if (!item) return;
  scene().Destroy(item);
  CurrentItemID = -1;
  if (DropButton) DropButton->SetActive(false);
  CurrentItem.Reset();
}

// The clip belongs to the hand anchor, not to the item, and currentHandPos outlives a drop, so the
// last anchor used is the one that plays.
void Inventory::PlayItemAnim(std::string animName) {
  if (currentHandPos < 0 || static_cast<size_t>(currentHandPos) >= handsPos.size()) return;
  const auto& anchor = handsPos[static_cast<size_t>(currentHandPos)];
  if (!anchor) return;
  if (auto* clips = anchor->gameObject().GetComponent<eng::ClipPlayer>()) clips->Play(animName);
}
