// The interaction ray and its dispatch, the one-item hand, keys and doors,
// locks, and the message timer.
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "player/interact.h"
#include "player/inventory.h"
#include "player/player_controller.h"
#include "world/doors/door.h"
#include "world/doors/door_siders.h"
#include "world/doors/lock.h"

namespace {

struct Hands : Level {
  PlayerController* pc = nullptr;
  Inventory* inv = nullptr;
  explicit Hands(const LevelOptions& o = {}) : Level(o) {
    pc = Get<PlayerController>("player");
    inv = Get<Inventory>("player");
    Frames(1);
    RunUntil([&] { return !pc->locked; }, 5);
    Run(1.0);  // the respawn lifts the camera by its world height; let it settle back
  }
  // Stands in lane x facing +Z, where that lane's object is two units ahead.
  void Lane(float x) {
    pc->transform().SetPositionAndRotation({x, 1, 0}, eng::Quat::Identity());
    pc->cameraTransform->SetLocalRotation(eng::Quat::Identity());
    Frames(1);
  }
  void Use(float lane) {
    Lane(lane);
    Press("Interact");
  }
  std::string Message() { return Get<eng::Label>("message")->text(); }
  bool ButtonShown() { return Obj("interactButton")->activeSelf(); }
  Door* door1() { return Get<Door>("door1"); }
  Door* door2() { return Get<Door>("door2"); }
  eng::ClipPlayer* Clips(const char* id) { return Get<eng::ClipPlayer>(id); }
  bool Kinematic(const char* id) { return Get<eng::RigidBody>(id)->isKinematic(); }
};

constexpr float kKey = 0, kDoor1A = 3, kDoor1B = 6, kLock1 = 9, kLock2 = 12, kDoor2 = 15, kCrate = 24, kStone = 27,
                kCrowbar = 30, kTrick = 33, kPlain = 36, kNothing = -20;

TEST(InteractRay, ShowsTheButtonOnlyForATaggedFirstHit) {
  struct Case {
    float lane;
    bool shown;
  } cases[] = {{kNothing, false}, {kCrate, false}, {kKey, true}, {kPlain, true}, {kDoor1A, true}};
  Hands h;
  for (const Case& k : cases) {
    h.Lane(k.lane);
    EXPECT_EQ(h.ButtonShown(), k.shown) << "lane " << k.lane;
  }
}

TEST(InteractRay, AnUntaggedObjectHidesATaggedOneBehindIt) {
  Hands h;
  h.Use(kCrate);
  EXPECT_EQ(h.inv->CurrentItemID, -1);
  EXPECT_EQ(h.Obj("doll")->transform().parent(), nullptr);
}

TEST(InteractRay, PressingWithNothingInSightOrOnAPlainObjectDoesNothing) {
  Hands h;
  h.Use(kNothing);
  h.Use(kPlain);
  EXPECT_EQ(h.inv->CurrentItemID, -1);
  EXPECT_EQ(h.Message(), "");
}

TEST(InteractDispatch, AnEventHookWinsOverAnItem) {
  Hands h;
  h.Use(kTrick);
  EXPECT_EQ(h.Get<KillCounter>("killer")->counts, 1);
  EXPECT_EQ(h.inv->CurrentItemID, -1);
}

TEST(Inventory, PickingUpHangsTheItemAtItsAnchorAndNamesIt) {
  Hands h;
  h.Use(kKey);
  eng::GameObject* key = h.Obj("key");
  EXPECT_EQ(h.inv->CurrentItemID, 3);
  EXPECT_EQ(key->transform().parent(), &h.Obj("hand0")->transform());
  EXPECT_EQ(key->transform().localPosition(), eng::Vec3::Zero());
  EXPECT_EQ(key->layer(), 11);
  EXPECT_TRUE(h.Kinematic("key"));
  EXPECT_TRUE(h.Obj("dropButton")->activeSelf());
  EXPECT_EQ(h.Message(), "Rusty key");
}

TEST(Inventory, ASecondItemDropsTheFirstWhereTheHandIs) {
  Hands h;
  h.Use(kKey);
  h.Lane(kCrowbar);
  eng::Vec3 held = h.Obj("key")->transform().position();
  h.Press("Interact");
  eng::GameObject* key = h.Obj("key");
  EXPECT_EQ(key->transform().parent(), nullptr);
  EXPECT_LT(eng::Vec3::Distance(key->transform().position(), held), 0.5f) << "dropped from the hand, not reset";
  EXPECT_EQ(key->layer(), 8);
  EXPECT_FALSE(h.Kinematic("key")) << "a dropped item falls";
  EXPECT_EQ(h.inv->CurrentItemID, 4);
  EXPECT_EQ(h.Obj("crowbar")->transform().parent(), &h.Obj("hand1")->transform());
  EXPECT_EQ(h.Message(), "Crowbar");
}

// A hand inside the player's capsule lets its items go from a point ahead instead, turned as
// that point is, so a dropped item never starts inside the player.
TEST(Inventory, ADropPointLetsTheItemGoThereRatherThanFromTheHand) {
  Hands h;
  eng::Transform& point = h.Obj("hand1")->transform();  // a point of the level away from hand0
  h.inv->dropPoint.Reset(&point);
  h.Use(kKey);
  h.Obj("hand0")->transform().SetLocalRotation(eng::Quat::Euler(10, 20, 0));  // the hand swayed
  h.inv->DropItem();
  eng::Transform& key = h.Obj("key")->transform();
  EXPECT_EQ(key.parent(), nullptr);
  EXPECT_LT(eng::Vec3::Distance(key.position(), point.position()), 1e-4f);
  EXPECT_LT(eng::Vec3::Distance(key.forward(), point.forward()), 1e-3f);
  EXPECT_FALSE(h.Kinematic("key"));
}

TEST(Inventory, DropAndRemoveEmptyTheHand) {
  Hands h;
  h.Use(kKey);
  h.Press("Drop");
  EXPECT_EQ(h.inv->CurrentItemID, -1);
  EXPECT_FALSE(h.Obj("dropButton")->activeSelf());
  EXPECT_EQ(h.Obj("key")->layer(), 8);
  h.inv->DropItem();  // an empty hand: nothing happens
  h.Use(kCrowbar);
  h.inv->RemoveItem();
  h.Frames(1);
  EXPECT_EQ(h.Obj("crowbar"), nullptr) << "a used-up item is destroyed";
  EXPECT_EQ(h.inv->CurrentItemID, -1);
}

TEST(Inventory, AnItemMissingFromTheTableIsHeldOnTheFirstAnchorAndLoggedOnce) {
  Hands h;
  h.Use(kStone);
  EXPECT_EQ(h.inv->CurrentItemID, 9);
  EXPECT_EQ(h.Obj("stone")->transform().parent(), &h.Obj("hand0")->transform());
  h.Press("Drop");
  h.Use(kStone);
  EXPECT_EQ(h.Count("item id 9"), 1);
}

TEST(Doors, AKeyLockedDoorShowsTheHintAndRattlesWithoutItsKey) {
  Hands h;
  h.Use(kDoor1A);
  EXPECT_EQ(h.Message(), "It needs a key.");
  EXPECT_TRUE(h.Clips("door1")->IsPlaying("Rattle"));
  EXPECT_EQ(h.door1()->state, 0);
  EXPECT_TRUE(h.door1()->locked);
}

TEST(Doors, TheKeyUnlocksWithoutOpeningAndTheNextPressOpensFromThatSide) {
  Hands h;
  h.Use(kKey);
  h.Use(kDoor1A);
  h.Frames(1);
  EXPECT_FALSE(h.door1()->locked);
  EXPECT_EQ(h.door1()->state, 0);
  EXPECT_FALSE(h.Clips("door1")->IsPlaying());
  EXPECT_EQ(h.Obj("key"), nullptr) << "the key is used up";
  EXPECT_EQ(h.inv->CurrentItemID, -1);
  h.Use(kDoor1B);
  EXPECT_EQ(h.door1()->state, 2);
  EXPECT_TRUE(h.Clips("door1")->IsPlaying("OpenB"));
}

TEST(Doors, SidesPickTheOpenClipAndTheStatePicksTheCloseClip) {
  struct Case {
    float openFrom, closeFrom;
    int openState;
    const char *openClip, *closeClip;
  } cases[] = {{kDoor1A, kDoor1A, 1, "OpenA", "CloseA"},
               {kDoor1B, kDoor1A, 2, "OpenB", "CloseB"},
               {kDoor1A, kDoor1B, 1, "OpenA", "CloseA"}};
  for (const Case& k : cases) {
    Hands h;
    h.door1()->locked = false;
    h.Use(k.openFrom);
    EXPECT_EQ(h.door1()->state, k.openState);
    EXPECT_TRUE(h.Clips("door1")->IsPlaying(k.openClip));
    h.Use(k.closeFrom);
    EXPECT_EQ(h.door1()->state, k.openState) << "busy while it swings";
    h.Run(1.0);
    h.Use(k.closeFrom);
    EXPECT_EQ(h.door1()->state, 0);
    EXPECT_TRUE(h.Clips("door1")->IsPlaying(k.closeClip));
  }
}

TEST(Doors, DontPlayTryOpenKeepsTheRattleClipOff) {
  Hands h;
  h.door1()->dontPlayTryOpen = true;
  h.Use(kDoor1A);
  EXPECT_FALSE(h.Clips("door1")->IsPlaying());
}

TEST(Locks, TwoLocksHoldADoorUntilBothOpen) {
  Hands h;
  h.Use(kDoor2);
  EXPECT_TRUE(h.Clips("door2")->IsPlaying("Rattle"));
  h.Run(1.0);

  h.Use(kLock2);  // opens by touch
  EXPECT_TRUE(h.Get<Lock>("lock2")->isOpen);
  EXPECT_EQ(h.door2()->locksCount, 1);
  EXPECT_FALSE(h.Kinematic("lock2")) << "an opened lock drops off";
  h.Use(kLock2);
  EXPECT_EQ(h.door2()->locksCount, 1) << "an open lock never counts its door down again";
  h.Use(kDoor2);
  EXPECT_EQ(h.door2()->state, 0);
  EXPECT_TRUE(h.Kinematic("door2"));
  h.Run(1.0);

  h.Use(kLock1);
  EXPECT_EQ(h.Message(), "Something to pry it open.");
  EXPECT_EQ(h.door2()->locksCount, 1);
  h.Use(kCrowbar);
  h.Use(kLock1);
  EXPECT_TRUE(h.Get<Lock>("lock1")->isOpen);
  EXPECT_TRUE(h.Clips("hand1")->IsPlaying("Pry"));
  EXPECT_TRUE(h.Clips("lock1")->IsPlaying("Unlock"));
  EXPECT_EQ(h.inv->CurrentItemID, 4) << "removeAfterOpen is off: the crowbar stays in the hand";
  EXPECT_EQ(h.door2()->locksCount, 0);
  EXPECT_FALSE(h.Kinematic("door2")) << "no lock holds the door's body any more";
  h.Use(kLock1);
  EXPECT_EQ(h.door2()->locksCount, 0);
  h.Use(kDoor2);
  EXPECT_EQ(h.door2()->state, 1);
}

TEST(Locks, RemoveAfterOpenUsesTheItemUp) {
  Hands h;
  h.Get<Lock>("lock1")->removeAfterOpen = true;
  h.Use(kCrowbar);
  h.Use(kLock1);
  h.Frames(1);
  EXPECT_EQ(h.inv->CurrentItemID, -1);
  EXPECT_EQ(h.Obj("crowbar"), nullptr);
}

// An opened lock (a chest, a gate, a grave) has nothing left to ask for: touched again with empty
// hands or the wrong item it stays quiet rather than saying it is still locked.
TEST(Locks, AnOpenLockNoLongerSaysItIsLocked) {
  struct Case {
    bool grave;
    bool holdKey;  // touched again with another item in the hand, or with empty hands
  } cases[] = {{false, false}, {false, true}, {true, false}};
  for (const Case& k : cases) {
    Hands h;
    h.Get<Lock>("lock1")->is_grave = k.grave;
    h.Get<Lock>("lock1")->No_Rigidbody = true;  // it stays where it is, as a chest's does
    h.Use(kLock1);
    EXPECT_EQ(h.Message(), "Something to pry it open.") << "shut, it says what it needs";
    h.Use(kCrowbar);
    h.Use(kLock1);
    ASSERT_TRUE(h.Get<Lock>("lock1")->isOpen);
    h.inv->RemoveItem();
    if (k.holdKey) h.Use(kKey);
    ASSERT_TRUE(h.RunUntil([&] { return h.Message().empty(); }, 5));
    h.Use(kLock1);
    h.Frames(2);
    EXPECT_EQ(h.Message(), "") << (k.grave ? "a dug grave" : "an open lock") << " says nothing more";
  }
}

TEST(Locks, AKeyLockedDoorHeldByALockNeedsBoth) {
  Hands h;
  Door* d = h.door1();
  d->locksCount = 1;
  d->UnlockDoor();
  EXPECT_EQ(d->locksCount, 1);
  d->InteractDoor(0);
  EXPECT_EQ(d->state, 0);
}

TEST(Messages, TheLabelClearsThreeAndAHalfSecondsAfterTheFirstMessage) {
  Hands h;
  h.Use(kDoor1A);
  double first = h.now();
  h.Run(2.0);
  h.Run(1.0);  // the rattle ends
  h.Use(kLock1);
  EXPECT_EQ(h.Message(), "Something to pry it open.");
  ASSERT_TRUE(h.RunUntil([&] { return h.Message().empty(); }, 5));
  EXPECT_NEAR(h.now() - first, 3.5, 1e-9);
}

TEST(Messages, TextsFollowTheSystemLanguage) {
  struct Case {
    const char* lang;
    const char* hint;
    const char* item;
  } cases[] = {{"pt", "Precisa de uma chave.", "Chave enferrujada"},
               {"es", "Necesita una llave.", "Llave oxidada"},
               {"fr", "It needs a key.", "Rusty key"}};
  for (const Case& k : cases) {
    LevelOptions o;
    o.language = k.lang;
    Hands h(o);
    h.Use(kDoor1A);
    EXPECT_EQ(h.Message(), k.hint);
    h.Use(kKey);
    EXPECT_EQ(h.Message(), k.item);
  }
}

}  // namespace

namespace {

TEST(Locks, GravesAndTheBookDriveTheEnding) {
  struct Case {
    bool grave, rightGrave, book;
    bool normalEnding, open, particles;
    int bookEndings;
  } cases[] = {{true, true, false, true, true, true, 0},
               {true, false, false, false, true, true, 0},
               {false, false, true, true, false, true, 1}};
  for (const Case& k : cases) {
    Hands h;
    auto* ending = h.Get<KillCounter>("killer");
    eng::GameObject* effect = h.Obj("tips");  // any object switched off at the start
    eng::GameObject* obj = h.scene().CreateObject("grave");
    auto* lock = obj->AddComponent<Lock>();
    lock->is_grave = k.grave;
    lock->is_right_grave = k.rightGrave;
    lock->is_book = k.book;
    lock->door = h.door2();
    lock->Control_Ending.Reset(ending);
    lock->Grave_ParticleSystem.Reset(effect);
    lock->FlamingBook_Particles.Reset(effect);
    lock->Entitys = {h.Obj("crate"), h.Obj("plain")};
    lock->UnlockLock();
    EXPECT_EQ(ending->isNormalEnding, k.normalEnding);
    EXPECT_EQ(lock->isOpen, k.open);
    EXPECT_EQ(effect->activeSelf(), k.particles);
    EXPECT_EQ(ending->bookEndings, k.bookEndings);
    EXPECT_EQ(h.Obj("crate")->activeSelf(), !k.book);
    EXPECT_EQ(h.door2()->locksCount, 2) << "graves and books leave their door alone";
  }
}

TEST(InteractDispatch, ALockWinsOverADoorSideOnTheSameObject) {
  Hands h;
  auto* side = h.Obj("lock2")->AddComponent<DoorSiders>();
  side->genDoor = h.door1();
  h.door1()->locked = false;
  h.Use(kLock2);
  EXPECT_TRUE(h.Get<Lock>("lock2")->isOpen);
  EXPECT_EQ(h.door1()->state, 0);
}

}  // namespace
