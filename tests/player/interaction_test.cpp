// The interaction ray and its dispatch, the one-item hand, keys and doors,
// locks, and the message timer.
#include <gtest/gtest.h>

#include <cmath>

#include "flow/game_controll.h"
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
#include "world/notes/note_script.h"

namespace {

// Brings up the level with the player free to act. The constructor runs frames until the player
// controller drops its lock, for at most 5 s, since a locked player does not answer every button.
// Objects are looked up by id on each call, so one that has been destroyed reads as null.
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
    // Body and camera are both turned straight, since yaw sits on the body and pitch on the
    // camera; a tilt left on either would send the ray off the lane.
    pc->transform().SetPositionAndRotation({x, 1, 0}, eng::Quat::Identity());
    pc->cameraTransform->SetLocalRotation(eng::Quat::Identity());
    Frames(1);
  }
  // Takes two frames, 1/32 s in all: one to arrive in the lane and one that carries the press.
  // Checks made straight after it see clips that have only just begun.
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

// World x of each lane. The two door1 lanes reach the same door from different sides: A opens it
// to state 1, B to state 2.
constexpr float kKey = 0, kDoor1A = 3, kDoor1B = 6, kLock1 = 9, kLock2 = 12, kDoor2 = 15, kCrate = 24, kStone = 27,
                kCrowbar = 30, kTrick = 33, kPlain = 36, kNothing = -20;

// The button follows the tag, not whether a press would do something: the plain object shows it,
// yet pressing there has no effect.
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

// A player being caught or dying uses nothing: no getting into the bed once the blow has begun.
TEST(InteractDispatch, APlayerBeingCaughtUsesNothing) {
  Hands h;
  h.pc->locked = true;
  h.Use(18);
  EXPECT_FALSE(h.pc->hidePlace);
  h.pc->locked = false;
  h.Use(18);
  EXPECT_TRUE(h.pc->hidePlace);
}

TEST(InteractDispatch, AnEventHookWinsOverAnItem) {
  Hands h;
  h.Use(kTrick);
  EXPECT_EQ(h.Get<KillCounter>("killer")->counts, 1);
  EXPECT_EQ(h.inv->CurrentItemID, -1);
}

// A held item sits at zero offset under its anchor, with a kinematic body so that it does not fall
// from the hand, and on layer 11; dropping puts it on layer 8.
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
  // Read after Lane() has moved the hand and before the press; Use() would do both and leave no
  // moment to take the position. The 0.5 margin leaves room for the fall during the press frame.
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
  // Sets the hand's rotation apart from the point's, so that the check on forward can tell which
  // of the two the key took.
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

// Id 9 has no table entry, so the item falls back to hand0. Picking it up twice must leave one log
// line in total, as Count() searches the whole trace since the level was built.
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

// One press does one thing: with the key in hand it clears locked and uses up the key, leaving
// state 0 and no clip. The second press comes from side B, hence state 2 and OpenB.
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

// The state remembers the opening side, so closing does not depend on where the player stands. In
// the second row the door opens from B to state 2; pressed from A once the swing is over, it
// returns to 0 with CloseB.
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

// locksCount starts at 2 and each lock takes one off when it opens, so it runs 2, 1, 0. The door
// refuses to open at 1, and its body stays kinematic until the count is 0.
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

// The key and the locks are separate conditions: UnlockDoor() leaves locksCount at 1, and with one
// lock left InteractDoor() keeps the state at 0.
TEST(Locks, AKeyLockedDoorHeldByALockNeedsBoth) {
  Hands h;
  Door* d = h.door1();
  d->locksCount = 1;
  d->UnlockDoor();
  EXPECT_EQ(d->locksCount, 1);
  d->InteractDoor(0);
  EXPECT_EQ(d->state, 0);
}

// A later message replaces the text but does not restart the timer. The second one arrives 3 +
// 2/64 s after the first, so it is seen for only about 0.47 s before the label clears at 3.5 s,
// which is exactly 224 frames.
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
    // The language goes in when the engine is built, so each case needs its own level. French
    // falls back to the English texts.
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

// Both graves open, but only the right one leaves isNormalEnding true. The book stays unopened
// itself; it calls the book ending and switches its Entitys off, which the graves do not.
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
    // The door is set so that its count staying at 2 proves something: an ordinary lock would have
    // taken one off.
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
  // A locked door1 would stay at state 0 even if the press reached it, so it is unlocked to make
  // the check below tell the two outcomes apart.
  h.door1()->locked = false;
  h.Use(kLock2);
  EXPECT_TRUE(h.Get<Lock>("lock2")->isOpen);
  EXPECT_EQ(h.door1()->state, 0);
}

// A press forgives a near miss: the key two units ahead (its box covers about 5.7 degrees
// each way) is taken at the first press from a few degrees past its edge, in any direction;
// well off, nothing is. The on-screen button follows the ray alone, so a finger presses
// only what the ray finds. The aim state says what a press would use.
TEST(InteractNearMiss, AKeyIsTakenAtTheFirstPressFromAnAngleNearIt) {
  struct Case {
    float yaw, pitch;  // degrees off the key's centre (pitch > 0 looks down)
    bool taken, button;
  } cases[] = {
      {0, 0, true, true},    {4, 0, true, true},     {7, 0, true, false},  {-7, 0, true, false},
      {0, 7, true, false},   {0, -7, true, false},   {7, 3, true, false},  {-3, -7, true, false},
      {7.5f, 0, true, false}, {12, 0, false, false}, {0, 14, false, false}, {-10, 9, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "yaw " << k.yaw << " pitch " << k.pitch);
    Hands h;
    h.Lane(kKey);
    h.pc->transform().SetRotation(eng::Quat::Euler(0, k.yaw, 0));
    h.pc->cameraTransform->SetLocalRotation(eng::Quat::Euler(k.pitch, 0, 0));
    h.Frames(1);
    auto* ray = h.Get<Interact>("cam");
    EXPECT_EQ(h.ButtonShown(), k.button);
    EXPECT_EQ(ray->aimingAtUsable, k.taken);
    EXPECT_EQ(h.engine().device().aimOverUsable(), k.taken);
    EXPECT_TRUE(h.engine().device().aiming());
    h.Press("Interact");
    EXPECT_EQ(h.inv->CurrentItemID, k.taken ? 3 : -1);
  }
}

// A near miss is never taken through something in the way, and the aim is off while
// the player is locked or a panel is open.
TEST(InteractNearMiss, NothingBehindAnObstacleAndNoAimWhileLockedOrUnderAPanel) {
  Hands h;
  for (float yaw : {0.0f, 4.0f, -4.0f}) {
    h.Lane(kCrate);
    h.pc->transform().SetRotation(eng::Quat::Euler(0, yaw, 0));
    h.Frames(1);
    EXPECT_FALSE(h.Get<Interact>("cam")->aimingAtUsable) << yaw;
    h.Press("Interact");
    EXPECT_EQ(h.inv->CurrentItemID, -1) << yaw;
  }
  h.Lane(kKey);
  EXPECT_TRUE(h.engine().device().aimOverUsable());
  h.pc->locked = true;
  h.Frames(1);
  EXPECT_FALSE(h.engine().device().aiming());
  EXPECT_FALSE(h.Get<Interact>("cam")->aimingAtUsable);
  h.pc->locked = false;
  h.Get<GameControll>("gc")->ShowNoteGC("Day 3", "They moved the beds again.");
  h.Frames(1);
  EXPECT_FALSE(h.engine().device().aiming());
  h.Press("Interact");
  EXPECT_EQ(h.inv->CurrentItemID, -1) << "the press closed the note and took nothing";
  EXPECT_FALSE(h.Obj("note")->activeSelf());
  h.Frames(1);
  EXPECT_TRUE(h.engine().device().aimOverUsable());
}

// A page lying flat on a table is read from a near miss too: the dot on the table beside it,
// before or past it, or to either side, a few degrees off. The table the page lies on does not
// hide the page from the eye: neither a thin sheet on the top nor one sunk into it, whose centre
// lies just under the top. Nor does a cot it lies on, a tagged hiding place whose volume to
// crawl into stands round the page: the page is used, not the cot.
TEST(InteractNearMiss, APageLyingOnATableIsReadFromANearMissBesideIt) {
  struct Case {
    float yaw, pitch;  // degrees off the page's centre (pitch > 0 looks down)
  } cases[] = {{0, 0}, {3, 0}, {-3, 0}, {5, 0}, {-6, 0}, {0, 3}, {0, 5}, {0, -4}, {0, -6}, {4, 4}, {-5, -3}};
  for (float lane : {42.0f, 45.0f, 48.0f}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "lane " << lane << " yaw " << k.yaw << " pitch " << k.pitch);
      Hands h;
      h.Lane(lane);
      const eng::Vec3 eye = h.Get<Interact>("cam")->transform().position();
      const eng::Vec3 page = h.Obj(lane == 42.0f ? "page" : lane == 45.0f ? "page2" : "page3")->transform().position();
      const float down = std::atan2(eye.y - page.y, page.z - eye.z) * eng::kRad2Deg;
      h.pc->transform().SetRotation(eng::Quat::Euler(0, k.yaw, 0));
      h.pc->cameraTransform->SetLocalRotation(eng::Quat::Euler(down + k.pitch, 0, 0));
      h.Frames(1);
      EXPECT_TRUE(h.Get<Interact>("cam")->aimingAtUsable);
      h.Press("Interact");
      EXPECT_TRUE(h.Obj("note")->activeSelf());
    }
  }
}

// The press that opens a note does not close it again, whichever component steps first;
// the next press does.
TEST(InteractNotes, ThePressThatOpensANoteLeavesItOpenAndTheNextClosesIt) {
  Hands h;
  auto* note = h.Obj("plain")->AddComponent<NoteScript>();
  note->Note_Title = "Day 3";
  note->Note_Text = "They moved the beds again.";
  note->_game = h.Get<GameControll>("gc");
  h.Frames(1);
  h.Use(kPlain);
  EXPECT_TRUE(h.Obj("note")->activeSelf());
  EXPECT_EQ(h.Get<eng::Label>("noteTitle")->text(), "Day 3");
  EXPECT_EQ(h.engine().time().timeScale(), 0.0f);
  h.Frames(3);
  EXPECT_TRUE(h.Obj("note")->activeSelf());
  h.Press("Interact");
  EXPECT_FALSE(h.Obj("note")->activeSelf());
  EXPECT_EQ(h.engine().time().timeScale(), 1.0f);
  h.Frames(1);
  EXPECT_FALSE(h.Obj("note")->activeSelf()) << "closing used the press: the note is not read again";
}

}  // namespace

// A press aimed at something usable a step or two beyond the ray's reach (3 here, the hint out to
// 2.5 past it) uses nothing and says it is too far; in reach the same press uses it; a press at
// nothing usable, or at something farther still, says nothing. Hiding places count as usable.
TEST(InteractReach, APressJustBeyondReachSaysTooFarAndUsesNothing) {
  enum Outcome { kUses, kTooFar, kSilent };
  struct Case {
    const char* what;
    float lane, dx, z;  // the player's place: the lane's object lies at z 2
    Outcome outcome;
  } cases[] = {
      {"the key, in reach", kKey, 0, 0, kUses},
      {"the key, 4 m off", kKey, 0, -2, kTooFar},
      {"the key, 4 m off, aimed a little beside it", kKey, 0.3f, -2, kTooFar},
      {"the key, 8 m off", kKey, 0, -6, kSilent},
      {"a locked door, 4 m off", kDoor1A, 0, -2, kTooFar},
      {"a bed, in reach", 18, 0, 0, kUses},
      {"a bed, 4 m off", 18, 0, -2, kTooFar},
      {"a chest, 4.5 m off", 21, 0, -2.5f, kTooFar},
      {"a page behind a crate, 4 m off", kCrate, 0, -2, kSilent},
      {"a tagged thing with no use, 4 m off", kPlain, 0, -2, kSilent},
      {"nothing", kNothing, 0, -2, kSilent},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Hands h;
    h.pc->transform().SetPositionAndRotation({k.lane + k.dx, 1, k.z}, eng::Quat::Identity());
    h.pc->cameraTransform->SetLocalRotation(eng::Quat::Identity());
    h.Frames(1);
    h.Press("Interact");
    const bool used = h.inv->CurrentItemID != -1 || h.pc->hidePlace || h.Clips("door1")->IsPlaying();
    switch (k.outcome) {
      case kUses:
        EXPECT_TRUE(used);
        EXPECT_NE(h.Message(), "Too far");
        break;
      case kTooFar:
        EXPECT_FALSE(used);
        EXPECT_EQ(h.Message(), "Too far");
        break;
      case kSilent:
        EXPECT_FALSE(used);
        EXPECT_EQ(h.Message(), "");
        break;
    }
  }
}

// The hint is the message line's, in the system language, and clears as any message does.
TEST(InteractReach, TheTooFarHintFollowsTheLanguageAndClears) {
  struct Case {
    const char* language;
    const char* text;
  } cases[] = {{"en", "Too far"}, {"pt", "Longe demais"}, {"es", "Demasiado lejos"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.language);
    LevelOptions o;
    o.language = k.language;
    Hands h(o);
    h.pc->transform().SetPositionAndRotation({kKey, 1, -2}, eng::Quat::Identity());
    h.pc->cameraTransform->SetLocalRotation(eng::Quat::Identity());
    h.Frames(1);
    h.Press("Interact");
    EXPECT_EQ(h.Message(), k.text);
    h.Run(3.6);
    EXPECT_EQ(h.Message(), "");
  }
}
