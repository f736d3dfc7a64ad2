// Saving a chapter and continuing it: every saved kind written and restored,
// the lives shown after a restore, failed writes, and damaged files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "tests/platform/test_components.h"
#include "flow/game_controll.h"
#include "flow/object_save_id.h"
#include "flow/save_format.h"
#include "flow/save_game_manager.h"
#include "platform/animation.h"
#include "platform/files.h"
#include "platform/physics.h"
#include "world/doors/door.h"
#include "world/doors/lock.h"
#include "world/puzzles/puzzle_block.h"
#include "world/staging/trigger_events.h"

using testing_eng::TestEngine;

namespace {

std::string ChapterText(const std::string& extraObjects = "") {
  std::string text, err;
  EXPECT_TRUE(eng::Files::ReadText(std::string(HORROR_TEST_FIXTURES) + "/flow/saved_chapter.json", text, err)) << err;
  // The replaced marker is 13 characters long and is put back after the extra objects. The extra
  // text therefore needs commas between its objects, but none at its start or end.
  if (!extraObjects.empty()) text.replace(text.find(R"({"id": "end"})"), 13, extraObjects + R"(, {"id": "end"})");
  return text;
}

struct Chapter {
  static int Counter() {
    static int n = 0;  // a fresh data directory per chapter of a test run
    return ++n;
  }
  // Must stay declared before t: members are built in order, and the engine's options read dir
  // while t is constructed. The process id keeps parallel test runs apart, the counter the
  // chapters within one run.
  std::string dir = ::testing::TempDir() + "/flow_save_" + std::to_string(::getpid()) + "_" + std::to_string(Counter());
  TestEngine t{[this] {
    auto o = TestEngine::Defaults();
    o.dataDir = dir;
    return o;
  }()};
  Chapter() {
    std::string err;
    eng::Files::MakeDirs(dir, err);
    // Saving leads to the MainMenu scene by name, which needs the build list.
    EXPECT_TRUE(t.engine.scenes().LoadBuildList());
  }
  std::string path() const { return dir + "/save.xml"; }
  void Load(const std::string& extra = "") { ASSERT_EQ(t.LoadText(ChapterText(extra)), 0); }
  SaveGameManager* manager() { return t.Get<SaveGameManager>("gc"); }
  GameControll* gc() { return t.Get<GameControll>("gc"); }
  std::string File() {
    std::string text, err;
    eng::Files::ReadText(path(), text, err);
    return text;
  }
  void Write(const std::string& text) {
    std::string err;
    ASSERT_TRUE(eng::Files::WriteTextAtomic(path(), text, err)) << err;
  }
  // A destroyed object is no longer found by its id, so a null lookup means it is gone.
  bool Alive(const char* id) { return t.Obj(id) != nullptr; }
};

// Builds three attributes with a leading space, ready to follow an open tag: the names x, y, z and
// the vector (0.5, 0, 1) give x="0.5" y="0" z="1". The numbers go through FormatFloat, so the
// expected text has the saved form of each value.
std::string Vec(const char* a, const char* b, const char* c, eng::Vec3 v) {
  return std::string(" ") + a + "=\"" + save::FormatFloat(v.x) + "\" " + b + "=\"" + save::FormatFloat(v.y) + "\" " + c +
         "=\"" + save::FormatFloat(v.z) + "\"";
}

// A door restored opened from side B with no locks left, and a lock restored open: both show it.
void ExpectOpenedWayBAndUnlocked(Chapter& c, const char* door, const char* lock) {
  SCOPED_TRACE(std::string(door) + ", " + lock);
  Door* d = c.t.Get<Door>(door);
  EXPECT_FALSE(d->locked);
  EXPECT_EQ(d->state, 2);
  EXPECT_EQ(d->locksCount, 0);
  // State 2 stands for the door opened from side B, so it is the OpenB clip that has to run.
  EXPECT_TRUE(c.t.Get<eng::ClipPlayer>(door)->IsPlaying("OpenB"));
  EXPECT_FALSE(c.t.Get<eng::RigidBody>(door)->isKinematic());
  EXPECT_TRUE(c.t.Get<Lock>(lock)->isOpen);
  EXPECT_TRUE(c.t.Get<eng::ClipPlayer>(lock)->IsPlaying("Unlock"));
  EXPECT_FALSE(c.t.Get<eng::RigidBody>(lock)->isKinematic());
}

// Runs one chapter through a full cycle: change objects of several kinds, save, check the file's
// exact text, then load the scene again with LoadGame set and compare. The expected poses are
// taken from the live objects before the save, so they can be compared with both the file and the
// restored scene.
TEST(SaveGame, SavesEveryKindThenContinuesAsItWas) {
  Chapter c;
  c.Load();
  c.t.Frames(1);
  EXPECT_EQ(c.manager()->path, c.path());
  ASSERT_EQ(c.manager()->objectsToSave.size(), 6u);

  // Play a little: the cup goes into the hand, the door is opened from side
  // B with its padlock off, the plank and the candle are used up.
  eng::GameObject* cup = c.t.Obj("cup");
  cup->SetParent(c.t.Obj("hand"), false);
  cup->transform().SetLocalPosition({0, 0, 0.25f});
  cup->transform().SetLocalEulerAngles({0, 0, 0});
  // Read in world space although the pose was set relative to the hand, because world coordinates
  // are what the file holds.
  eng::Vec3 inHand = cup->transform().position();
  eng::Vec3 inHandRot = cup->transform().eulerAngles();
  Door* door = c.t.Get<Door>("door");
  door->locked = false;
  door->state = 2;
  door->locksCount = 0;
  eng::GameObject* padlock = c.t.Obj("padlock");
  c.t.Get<Lock>("padlock")->isOpen = true;
  padlock->transform().SetPosition({0.5f, 0.1f, 7.25f});
  padlock->transform().SetEulerAngles({0, 45, 90});
  eng::Vec3 padPos = padlock->transform().position(), padRot = padlock->transform().eulerAngles();
  c.t.engine.scene()->Destroy(c.t.Obj("plank"));
  c.t.engine.scene()->Destroy(c.t.Obj("candle"));
  c.gc()->lifeCount = 2;
  // After this frame the two destroyed objects have left objectsToSave, taking it from 6 to 4.
  // They get no element in the file, and that absence is how a later restore knows to remove them.
  c.t.Frames(1);
  EXPECT_EQ(c.manager()->objectsToSave.size(), 4u);

  c.manager()->Save();
  // What follows the id depends on the kind: a pose for the item, lock fields without a pose for
  // the door, both for the padlock. Object 4 has nothing but its presence to record.
  EXPECT_EQ(c.File(), "<gen version=\"2\">\n"
                      "  <instance id=\"1\"" + Vec("x", "y", "z", inHand) + Vec("rx", "ry", "rz", inHandRot) + " />\n"
                      "  <instance id=\"2\" locked=\"false\" state=\"2\" locks=\"0\" />\n"
                      "  <instance id=\"3\" lockState=\"true\"" + Vec("x", "y", "z", padPos) + Vec("rx", "ry", "rz", padRot) + " />\n"
                      "  <instance id=\"4\" />\n"
                      "  <lifes>2</lifes>\n"
                      "</gen>");
  EXPECT_EQ(c.t.engine.prefs().GetInt("HasSaveGame"), 1);
  c.t.Frames(1);
  // A successful save leaves the chapter for the menu. The failed write further down checks the
  // opposite.
  EXPECT_EQ(c.t.engine.scene()->name(), "MainMenu");

  // Continue: a fresh scene, with an object the save never saw.
  c.t.engine.prefs().SetInt("LoadGame", 1);
  // Drops the first session's entries, so the label check below sees just what the continued
  // chapter wrote.
  c.t.trace.clear();
  c.Load(R"({"id": "latecomer", "components": [{"type": "ObjectSaveID", "objectID": 8, "objectType": "switchable"}]})");
  // Restored before any first frame: the lives screen shows the saved count.
  EXPECT_EQ(c.gc()->lifeCount, 2);
  eng::GameObject* cup2 = c.t.Obj("cup");
  // The cup comes back free at its saved world pose, not attached to the hand it was in.
  EXPECT_EQ(cup2->parent(), nullptr);
  EXPECT_LT(eng::Vec3::Distance(cup2->transform().position(), inHand), 1e-5f);
  EXPECT_LT(eng::Vec3::Distance(cup2->transform().eulerAngles(), inHandRot), 1e-3f);
  EXPECT_LT(eng::Vec3::Distance(c.t.Obj("padlock")->transform().position(), padPos), 1e-5f);
  ExpectOpenedWayBAndUnlocked(c, "door", "padlock");

  c.t.Frames(1);
  EXPECT_EQ(c.t.Get<eng::Label>("livesLabel")->text(), "2");
  // The chapter starts with 3 lives. A trace of "3" would mean the label was drawn once before the
  // restored count reached it.
  EXPECT_FALSE(c.t.TraceHas(R"("object":"livesLabel","text":"3")"));
  EXPECT_TRUE(c.Alive("crate"));
  EXPECT_TRUE(c.Alive("cup"));
  // The plank and the candle were destroyed before the save, and the latecomer's id 8 was never in
  // the file. All three lack an element, so they are treated alike.
  for (const char* gone : {"plank", "candle", "latecomer"}) EXPECT_FALSE(c.Alive(gone)) << gone;
}

// Saved objects that start switched off: a door whose saved id comes before its Door (so the
// door's own wake-up runs after the id's), an item under a switched-off shelf, an item used up
// before the save, a lock and a trigger that never wake.
const char* kAsleep = R"(
  {"id": "vault", "active": false, "position": [4, 0, 8], "components": [
    {"type": "ObjectSaveID", "objectID": 11},
    {"type": "ClipPlayer", "clips": [{"name": "OpenA", "length": 1.0, "tracks": []}, {"name": "OpenB", "length": 1.0, "tracks": []}]},
    {"type": "RigidBody", "isKinematic": true},
    {"type": "Door", "animationDoor": "@vault:ClipPlayer", "openNameA": "OpenA", "openNameB": "OpenB", "locked": true,
     "locksCount": 1}]},
  {"id": "shelf", "active": false},
  {"id": "gem", "parent": "shelf", "position": [3, 0, 3], "components": [
    {"type": "ObjectSaveID", "objectID": 12, "objectType": "item"}]},
  {"id": "coin", "active": false, "components": [{"type": "ObjectSaveID", "objectID": 13, "objectType": "item"}]},
  {"id": "seal", "active": false, "components": [
    {"type": "RigidBody", "isKinematic": true},
    {"type": "ClipPlayer", "clips": [{"name": "Unlock", "length": 1.0, "tracks": []}]},
    {"type": "Lock", "needItem": 5, "unlockAnim": "Unlock"},
    {"type": "ObjectSaveID", "objectID": 14, "objectType": "locks"}]},
  {"id": "tripwire", "active": false, "components": [
    {"type": "TriggerEvents"}, {"type": "ObjectSaveID", "objectID": 15, "objectType": "triggerEvent"}]})";

TEST(SaveGame, SwitchedOffObjectsAreSavedAndComeBackOrGoAsTheyWere) {
  const eng::Vec3 gemAt{2, 0.5f, -1};
  // Lives outside the block, because the first chapter and its engine are gone by the time the
  // second one needs the text.
  std::string first;
  {
    Chapter c;
    c.Load(kAsleep);
    c.t.Frames(1);
    // Six objects from the fixture and five from kAsleep: being switched off doesn't keep an
    // object out of the list.
    EXPECT_EQ(c.manager()->objectsToSave.size(), 11u);
    // Played: the shelf shown and its gem moved, the vault opened and shut away again, the coin
    // shown and used up, the seal opened and hidden; the tripwire never shown.
    c.t.Obj("shelf")->SetActive(true);
    c.t.Obj("gem")->transform().SetPosition(gemAt);
    c.t.Obj("vault")->SetActive(true);
    Door* vault = c.t.Get<Door>("vault");
    // The fields change while the vault is awake and it is switched off again before the save, so
    // the save has to read them from a sleeping object.
    vault->locked = false;
    vault->state = 2;
    vault->locksCount = 0;
    c.t.Obj("vault")->SetActive(false);
    c.t.Obj("coin")->SetActive(true);
    c.t.engine.scene()->Destroy(c.t.Obj("coin"));
    c.t.Obj("seal")->SetActive(true);
    c.t.Get<Lock>("seal")->isOpen = true;
    c.t.Obj("seal")->SetActive(false);
    c.gc()->lifeCount = 2;
    c.t.Frames(1);
    c.manager()->Save();
    first = c.File();
  }
  for (int id : {11, 12, 14, 15}) EXPECT_NE(first.find("id=\"" + std::to_string(id) + "\""), std::string::npos) << id;
  // The used-up coin has no element, while the tripwire, which never woke, has one. This is how
  // the file tells a destroyed object from a sleeping one.
  EXPECT_EQ(first.find("id=\"13\""), std::string::npos);

  Chapter c;
  // Each Chapter has its own data directory, so the first session's file has to be written into
  // this one.
  c.Write(first);
  c.t.engine.prefs().SetInt("LoadGame", 1);
  c.Load(kAsleep);
  c.t.Frames(1);
  EXPECT_FALSE(c.Alive("coin"));
  for (const char* kept : {"vault", "gem", "seal", "tripwire"}) EXPECT_TRUE(c.Alive(kept)) << kept;
  // Still asleep, they save what they were restored to.
  EXPECT_EQ(c.manager()->SaveText(), first);

  // Waking runs the objects' own start-up code after the restore. The restored door, lock and gem
  // must come through it unchanged, and the second text comparison shows that they do.
  for (const char* id : {"shelf", "vault", "seal"}) c.t.Obj(id)->SetActive(true);
  c.t.Frames(1);
  EXPECT_LT(eng::Vec3::Distance(c.t.Obj("gem")->transform().position(), gemAt), 1e-5f);
  ExpectOpenedWayBAndUnlocked(c, "vault", "seal");
  EXPECT_EQ(c.manager()->SaveText(), first);
}

// Files written before switched-off objects were saved lack every object that had not woken
// in that session: a switched-off object such a file lacks stays as the scene has it.
TEST(SaveGame, AnOlderFileKeepsTheSwitchedOffObjectsItLacks) {
  struct Case {
    const char* root;
    bool kept;
  } cases[] = {{"<gen>", true}, {"<gen version=\"2\">", false}};
  // Both files hold just the gem, id 12, and differ in the root's version. Without a version, a
  // missing element says nothing about a sleeping object, so it stays. With version 2 it means the
  // object was gone, so it is removed.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.root);
    Chapter c;
    c.Write(std::string(k.root) + R"(<instance id="12" x="2" y="0.5" z="-1" rx="0" ry="0" rz="0" /><lifes>1</lifes></gen>)");
    c.t.engine.prefs().SetInt("LoadGame", 1);
    c.Load(kAsleep);
    c.t.Frames(1);
    // These are awake in the scene, so their absence from the file removes them whatever the
    // version.
    for (const char* awake : {"cup", "door", "crate"}) EXPECT_FALSE(c.Alive(awake)) << awake;
    for (const char* asleep : {"vault", "coin", "seal", "tripwire"}) EXPECT_EQ(c.Alive(asleep), k.kept) << asleep;
    // The gem sleeps through its parent. It has an element in both files, so it takes the saved
    // position in either case.
    c.t.Obj("shelf")->SetActive(true);
    c.t.Frames(1);
    EXPECT_LT(eng::Vec3::Distance(c.t.Obj("gem")->transform().position(), {2, 0.5f, -1}), 1e-5f);
  }
}

// An item saved in the hand where the chapter has no hand to take it falls from where the
// hand held it instead of hanging there; an unreadable flag is a fault like any other.
TEST(SaveGame, AHeldItemWithNoHandToTakeItFalls) {
  // A missing flag counts as not held, and letter case doesn't matter. The unreadable "maybe"
  // stops the object before its pose is applied, so the cup neither moves nor falls.
  struct Case {
    const char* held;
    bool restored, falls;
  } cases[] = {{" held=\"true\"", true, true}, {" held=\"FALSE\"", true, false}, {"", true, false},
               {" held=\"maybe\"", false, false}};
  for (const Case& k : cases) {
    Chapter c;
    c.t.engine.prefs().SetInt("LoadGame", 1);
    c.Write(std::string("<gen>\n  <instance id=\"1\" x=\"1\" y=\"1.5\" z=\"0.5\" rx=\"0\" ry=\"0\" rz=\"0\"") + k.held +
            " />\n  <lifes>2</lifes>\n</gen>");
    c.Load();
    // Read before any frame runs, so physics has not yet moved a falling cup away from (1, 1.5,
    // 0.5).
    eng::Vec3 at = c.t.Obj("cup")->transform().position();
    EXPECT_EQ(eng::Vec3::Distance(at, {1, 1.5f, 0.5f}) < 1e-5f, k.restored) << k.held;
    // A body that is not kinematic is moved by gravity, and that is what falling means here.
    EXPECT_EQ(!c.t.Get<eng::RigidBody>("cup")->isKinematic(), k.falls) << k.held;
  }
}

TEST(SaveGame, ADoorStillLockedAndClosedKeepsItsBody) {
  Chapter c;
  // State 0 with a lock left is a closed door, so the restore has nothing to show: no clip plays
  // and the body stays kinematic. The capital in "True" is accepted as well.
  c.Write("<gen>\n  <instance id=\"2\" locked=\"True\" state=\"0\" locks=\"1\" />\n  <lifes>1</lifes>\n</gen>");
  c.t.engine.prefs().Seed("LoadGame", 1);
  c.Load();
  EXPECT_TRUE(c.t.Get<Door>("door")->locked);
  EXPECT_TRUE(c.t.Get<eng::RigidBody>("door")->isKinematic());
  EXPECT_FALSE(c.t.Get<eng::ClipPlayer>("door")->IsPlaying());
  EXPECT_EQ(c.gc()->lifeCount, 1);
}

TEST(SaveGame, NoRestoreWithoutTheFlagOrTheFile) {
  const std::pair<int, bool> cases[] = {{0, true}, {1, false}, {-1, true}};  // LoadGame (-1 absent), file present
  for (auto [flag, file] : cases) {
    Chapter c;
    // This file would set the lives to 1 and, having no element for the cup, remove it. Lives
    // still at 3 and a living cup therefore show that no restore took place.
    if (file) c.Write("<gen>\n  <lifes>1</lifes>\n</gen>");
    if (flag >= 0) c.t.engine.prefs().Seed("LoadGame", flag);
    c.Load();
    c.t.Frames(1);
    EXPECT_EQ(c.gc()->lifeCount, 3);
    EXPECT_TRUE(c.Alive("cup"));
  }
  // Calling Load directly skips the flag, so the missing file itself is what gets reported.
  Chapter c;
  c.Load();
  c.manager()->Load();
  EXPECT_TRUE(c.t.TraceHas(R"("text":"Save file not found!")"));
}

TEST(SaveGame, AFailedWriteKeepsThePreviousSaveAndThePlayerInTheChapter) {
  Chapter c;
  const std::string previous = "<gen>\n  <lifes>3</lifes>\n</gen>";
  c.Write(previous);
  c.Load();
  c.t.Frames(1);
  // The temporary file cannot be made (as on a full disk).
  std::string err;
  // A directory takes the exact name that the atomic write gives its temporary file, save.xml.tmp
  // plus the process id. If that naming changes, this path has to follow, or the save will succeed
  // and the test fail.
  ASSERT_TRUE(eng::Files::MakeDirs(c.path() + ".tmp" + std::to_string(::getpid()), err)) << err;
  c.manager()->Save();
  c.t.Frames(1);
  EXPECT_EQ(c.File(), previous);
  EXPECT_FALSE(c.t.engine.prefs().HasKey("HasSaveGame"));
  // A scene loaded from text has an empty name, so this shows the player is still in the chapter
  // and not in MainMenu.
  EXPECT_EQ(c.t.engine.scene()->name(), "");
  EXPECT_TRUE(c.t.TraceHas("The game was not saved"));
}

struct DamagedCase {
  const char* name;
  const char* file;
  // 3 is the scene's own count, so it marks the cases in which nothing was applied at all.
  int lives;
  bool cupMoved;
  bool doorOpen;
  bool crateRemoved;  // the last object: reached only by a pass that got that far
};

TEST(SaveGame, ADamagedFileStopsWhereTheFaultIsAndKeepsWhatItApplied) {
  const char* cup = R"(<instance id="1" x="1" y="2" z="3" rx="0" ry="0" rz="0" />)";
  const char* door = R"(<instance id="2" locked="false" state="1" locks="0" />)";
  // Has no element for the crate, so a pass that gets to the end removes it. A crate still
  // standing shows that the pass stopped earlier.
  std::string fine = std::string("<gen>") + cup + door + "<lifes>1</lifes></gen>";
  std::string noLocks = std::string("<gen>") + cup + R"(<instance id="2" locked="false" state="1" />)" + "<lifes>1</lifes></gen>";
  // Here state="1" is readable, but "no" is not a boolean. The door must stay shut, so one bad
  // attribute keeps the whole element from taking effect.
  std::string badState = std::string("<gen>") + cup + R"(<instance id="2" locked="no" state="1" locks="0" />)" + "<lifes>1</lifes></gen>";
  std::string noLifes = std::string("<gen>") + cup + "</gen>";
  // The fault sits in the first object. The door's element after it is sound and is still not
  // applied.
  std::string badFloat = std::string("<gen>") + R"(<instance id="1" x="1,5" y="2" z="3" rx="0" ry="0" rz="0" />)" + door + "<lifes>1</lifes></gen>";
  // The table borrows its texts through c_str(), so the strings above have to outlive it. Lives
  // are 1 in each case whose gen and lifes can be read, because they are set before the first
  // object.
  const DamagedCase cases[] = {
      {"sound", fine.c_str(), 1, true, true, true},
      {"not xml", "garbage <<", 3, false, false, false},
      {"no gen", "<save><lifes>1</lifes></save>", 3, false, false, false},
      {"no lifes", noLifes.c_str(), 3, false, false, false},
      {"missing attribute", noLocks.c_str(), 1, true, false, false},
      {"unparsable boolean", badState.c_str(), 1, true, false, false},
      {"unparsable number", badFloat.c_str(), 1, false, false, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Chapter c;
    c.Write(k.file);
    c.t.engine.prefs().Seed("LoadGame", 1);
    c.Load();
    c.t.Frames(1);
    EXPECT_EQ(c.gc()->lifeCount, k.lives);
    EXPECT_EQ(c.t.Obj("cup")->transform().position() == eng::Vec3(1, 2, 3), k.cupMoved);
    EXPECT_EQ(c.t.Get<Door>("door")->state == 1, k.doorOpen);
    EXPECT_EQ(!c.Alive("crate"), k.crateRemoved);
    // The warning is expected in each case but the sound one, including those where nothing could
    // be applied.
    EXPECT_EQ(c.t.TraceHas("restored only in part"), std::string(k.name) != "sound");
  }
}

TEST(SaveGame, TheFirstElementOfAnIdWins) {
  Chapter c;
  // The element for id 4 stands before both elements for id 1, so the lookup has to pass over a
  // foreign id and then stop at the first match, giving (1, 1, 1) and not (9, 9, 9).
  c.Write(R"(<gen><instance id="4" /><instance id="1" x="1" y="1" z="1" rx="0" ry="0" rz="0" />)"
          R"(<instance id="1" x="9" y="9" z="9" rx="0" ry="0" rz="0" /><lifes>2</lifes></gen>)");
  c.t.engine.prefs().Seed("LoadGame", 1);
  c.Load();
  EXPECT_EQ(c.t.Obj("cup")->transform().position(), eng::Vec3(1, 1, 1));
}

TEST(SaveGame, KindsWithoutTheirComponentAreReportedAndNotSaved) {
  Chapter c;
  c.Load(R"({"id": "block", "components": [{"type": "ObjectSaveID", "objectID": 7, "objectType": "puzzle"}]},
            {"id": "trigger", "components": [{"type": "ObjectSaveID", "objectID": 9, "objectType": "triggerEvent"}]},
            {"id": "bare", "components": [{"type": "ObjectSaveID", "objectID": 10}]})");
  // Each object is asked twice but adds one error, so three objects raise the count by 3 and not
  // by 6: a missing component is reported once per object.
  int before = c.t.engine.log().configErrors();
  for (const char* id : {"block", "trigger", "bare"}) {
    EXPECT_FALSE(c.t.Get<ObjectSaveID>(id)->GetElement()) << id;
    EXPECT_FALSE(c.t.Get<ObjectSaveID>(id)->GetElement()) << id;
  }
  EXPECT_EQ(c.t.engine.log().configErrors(), before + 3);
  // The "bare" object names no type and so counts as a door, which is why having no Door makes it
  // fail.
  EXPECT_EQ(ObjectSaveID().objectType, ObjectType::door);
}

}  // namespace

namespace {

TEST(SaveGame, PuzzleBlocksKeepTheirSlotAndPlace) {
  const std::string extra =
      R"({"id": "block", "position": [0, 0, 0], "components": [{"type": "PuzzleBlock", "ID": 3},
           {"type": "ObjectSaveID", "objectID": 7, "objectType": "puzzle"}]})";
  Chapter c;
  c.Load(extra);
  c.t.Frames(1);
  // The scene text always starts the block at ID 3, so finding 5 after the reload proves that it
  // came from the file.
  c.t.Get<PuzzleBlock>("block")->ID = 5;
  c.t.Obj("block")->transform().SetPosition({1, 2, 0.00001f});
  std::string text = c.manager()->SaveText();
  // A puzzle block saves its slot and position but no rotation. The small z checks that the
  // exponent form gets through the file and reads back exactly.
  EXPECT_NE(text.find(R"(<instance id="7" puzzleID="5" x="1" y="2" z="1E-05" />)"), std::string::npos) << text;
  c.manager()->Save();
  c.t.Frames(1);

  c.t.engine.prefs().SetInt("LoadGame", 1);
  c.Load(extra);
  EXPECT_EQ(c.t.Get<PuzzleBlock>("block")->ID, 5);
  EXPECT_EQ(c.t.Obj("block")->transform().position(), eng::Vec3(1, 2, 0.00001f));
}

TEST(SaveGame, AFiredTriggerRunsItsRestoreEvent) {
  // Both triggers call the same probe but with different methods, so the event log tells which of
  // them ran.
  const std::string extra =
      R"({"id": "probe", "components": [{"type": "Probe", "label": "restored"}]},
         {"id": "trigger", "components": [{"type": "TriggerEvents",
           "OnSaveEvent": [{"target": "@probe:Probe", "call": "Ping"}]},
           {"type": "ObjectSaveID", "objectID": 9, "objectType": "triggerEvent"}]},
         {"id": "unfired", "components": [{"type": "TriggerEvents",
           "OnSaveEvent": [{"target": "@probe:Probe", "call": "Say", "arg": "unfired"}]},
           {"type": "ObjectSaveID", "objectID": 10, "objectType": "triggerEvent"}]})";
  Chapter c;
  c.Load(extra);
  c.t.Frames(1);
  // Set directly instead of firing the trigger, so a later Ping has to come from the restore.
  c.t.Get<TriggerEvents>("trigger")->activated = true;
  std::string text = c.manager()->SaveText();
  EXPECT_NE(text.find(R"(<instance id="9" state="true" />)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"(<instance id="10" state="false" />)"), std::string::npos) << text;
  c.manager()->Save();
  c.t.Frames(1);

  // The event log is shared and outlives a scene, so it is emptied to count just the calls made
  // while continuing.
  testing_eng::Events().clear();
  c.t.engine.prefs().SetInt("LoadGame", 1);
  c.Load(extra);
  EXPECT_TRUE(c.t.Get<TriggerEvents>("trigger")->activated);
  EXPECT_FALSE(c.t.Get<TriggerEvents>("unfired")->activated);
  const auto& events = testing_eng::Events();
  // Checked right after the load, with no frame run: the fired trigger's OnSaveEvent is called
  // once, during the restore itself. The trigger saved with state="false" stays silent.
  EXPECT_EQ(std::count(events.begin(), events.end(), "restored.Ping"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "restored.Say:unfired"), 0);
}

}  // namespace

namespace {

// A file of the cup (item 1), the door (2) and the padlock (3), any of their
// values replaced, and the lives.
std::string Saved(const std::string& cupXyz, const std::string& doorState, const std::string& padlockRx,
                  const std::string& lifes, const std::string& root = "<gen version=\"2\">") {
  return root + R"(<instance id="1" )" + cupXyz + R"( rx="0" ry="0" rz="0" />)" +
         R"(<instance id="2" locked="false" )" + doorState + R"( />)" +
         R"(<instance id="3" lockState="true" x="0.5" y="1" z="7.9" )" + padlockRx + R"( ry="0" rz="0" />)" +
         R"(<instance id="4" /><instance id="5" /><instance id="6" x="2" y="1" z="2" rx="0" ry="0" rz="0" />)" +
         "<lifes>" + lifes + "</lifes></gen>";
}

}  // namespace

// Every number a file holds is checked against its range: an object with a
// value that cannot be its own stays as the scene has it, with a line naming
// it, and the rest of the file is restored; lives out of range are brought
// into it; a file of a version this game does not know is not restored at
// all and stays as it is.
TEST(SaveGame, ValuesOutOfRangeAreNamedAndTheRestIsRestored) {
  const std::string cup = R"(x="1" y="2" z="3")", door = R"(state="1" locks="0")", padlock = R"(rx="30")";
  struct Case {
    const char* name;
    std::string file;
    int lives;
    bool cupMoved, doorOpen, padlockTurned;
    const char* line;  // the log line's telling part
  };
  const Case cases[] = {
      {"a position not a number", Saved(R"(x="NaN" y="2" z="3")", door, padlock, "2"), 2, false, true, true,
       "object 1 (cup): x=NaN is not a position in the world"},
      {"an infinite position", Saved(R"(x="1" y="Infinity" z="3")", door, padlock, "2"), 2, false, true, true,
       "y=Infinity is not a position in the world"},
      {"a position beyond the world", Saved(R"(x="1" y="2" z="-20000")", door, padlock, "2"), 2, false, true, true,
       "z=-20000 is not a position in the world"},
      {"an angle not a number", Saved(cup, door, R"(rx="NaN")", "2"), 2, true, true, false,
       "object 3 (padlock): rx=NaN is not an angle"},
      {"a door's state out of range", Saved(cup, R"(state="7" locks="0")", padlock, "2"), 2, true, false, true,
       "object 2 (door): state=7 is not a door's"},
      {"locks below zero", Saved(cup, R"(state="1" locks="-3")", padlock, "2"), 2, true, false, true,
       "locks=-3 is below 0"},
      {"lives below one", Saved(cup, door, padlock, "-5"), 1, true, true, true, "lifes -5 is out of range (1 to 3): restored as 1"},
      {"no lives", Saved(cup, door, padlock, "0"), 1, true, true, true, "lifes 0 is out of range"},
      {"more lives than the chapter gives", Saved(cup, door, padlock, "2147483647"), 3, true, true, true,
       "lifes 2147483647 is out of range (1 to 3): restored as 3"},
      {"a later version", Saved(cup, door, padlock, "2", "<gen version=\"999\">"), 3, false, false, false,
       "saved game not restored: the file is version 999, this game reads versions 1 to 2"},
      {"version zero", Saved(cup, door, padlock, "2", "<gen version=\"0\">"), 3, false, false, false,
       "saved game not restored: the file is version 0"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Chapter c;
    c.Write(k.file);
    c.t.engine.prefs().Seed("LoadGame", 1);
    c.Load();
    c.t.Frames(1);
    EXPECT_EQ(c.gc()->lifeCount, k.lives);
    const eng::Vec3 at = c.t.Obj("cup")->transform().position();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    EXPECT_EQ(at == eng::Vec3(1, 2, 3), k.cupMoved);
    EXPECT_EQ(c.t.Get<Door>("door")->state == 1, k.doorOpen);
    EXPECT_EQ(std::fabs(c.t.Obj("padlock")->transform().eulerAngles().x - 30) < 0.01f, k.padlockTurned);
    EXPECT_TRUE(c.t.TraceHas(k.line)) << k.line;
    EXPECT_FALSE(c.t.TraceHas("restored only in part"));
    EXPECT_EQ(c.File(), k.file) << "the file is kept as it is";
  }
}

// Two items saved in the hand: the first takes the hand, the other is put
// where it was saved, with a line naming it.
TEST(SaveGame, OfTwoItemsSavedInTheHandOnlyTheFirstIsHeld) {
  Chapter c;
  c.Write(R"(<gen version="2"><instance id="1" x="1" y="1.5" z="0.5" rx="0" ry="0" rz="0" held="true" />)"
          R"(<instance id="6" x="3" y="1" z="3" rx="0" ry="0" rz="0" held="true" /><lifes>2</lifes></gen>)");
  c.t.engine.prefs().Seed("LoadGame", 1);
  c.Load();
  c.t.Frames(1);
  // The cup had the hand (there is none to take it, so it falls from there).
  EXPECT_FALSE(c.t.Get<eng::RigidBody>("cup")->isKinematic());
  EXPECT_EQ(c.t.Obj("candle")->transform().position(), eng::Vec3(3, 1, 3));
  EXPECT_TRUE(c.t.TraceHas("object 6 (candle): another item is already in the hand"));
  EXPECT_FALSE(c.t.TraceHas("object 1 (cup): another item"));
}

// The file is shared by every chapter: a save another chapter wrote is not
// applied here (its ids would land on whatever objects here carry them), and
// this chapter starts as the scene has it. A file with no chapter recorded
// (older saves) is restored as before.
TEST(SaveGame, AnotherChaptersSaveIsNotApplied) {
  struct Case {
    const char* savedScene;  // nullptr: not recorded
    bool restored;
  } cases[] = {{nullptr, true}, {"", true}, {"Game", false}, {"Prison", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.savedScene ? k.savedScene : "(none)");
    Chapter c;
    c.Write("<gen version=\"2\">\n  <lifes>1</lifes>\n</gen>");
    c.t.engine.prefs().Seed("LoadGame", 1);
    if (k.savedScene) c.t.engine.prefs().SetString("SavedScene", k.savedScene);
    c.Load();
    ASSERT_EQ(c.t.engine.scene()->name(), "") << "the fixture chapter has no name of the build list";
    c.t.Frames(1);
    EXPECT_EQ(c.gc()->lifeCount, k.restored ? 1 : 3);
    // The file lists no cup: restored, the cup is gone; not restored, it stays.
    EXPECT_EQ(c.Alive("cup"), !k.restored);
    EXPECT_EQ(c.t.TraceHas("not restored in"), !k.restored);
  }
}
