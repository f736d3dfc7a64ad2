// The crew's building (build index 4): the entity wakes, works a door, whispers, hunts and
// kills (not in ghost mode); salt thrown in its way destroys the library's ghost, which otherwise
// kills; the stalker upstairs wakes when the player first gets there; the lighter on the book
// ends the chapter with ending 9; leaving by the front door, its keypad code typed, ends it with
// ending 8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content/content_game.h"
#include "entity/entity_controller_script.h"
#include "entity/entity_enemy_script.h"
#include "entity/entity_meter.h"
#include "events/leave_warning.h"
#include "events/turn_jill_script.h"
#include "flow/objective.h"
#include "flow/game_controll.h"
#include "flow/save_game_manager.h"
#include "platform/animation.h"
#include "platform/meshes.h"
#include "player/inventory.h"
#include "player/player_controller.h"
#include "world/doors/door.h"
#include "world/doors/hide_place.h"
#include "world/puzzles/candle_puzzle_script.h"
#include "world/puzzles/lion_check_script.h"
#include "world/puzzles/code_lock_script.h"

namespace {

using contenttest::Game;

constexpr float kUp = 3.2f;  // the upper floor's level

struct Crew : Game {
  explicit Crew(int difficulty, int ghostMode = 0, int captions = 0, uint64_t seed = 11) : Game(difficulty, seed) {
    engine.prefs().SetInt("GhostMode", ghostMode);
    engine.prefs().SetInt("Captions", captions);
    engine.trace().SetSink([this](const std::string& line) { trace.push_back(line); });
  }
  int Count(const std::string& fragment) const {
    int n = 0;
    for (const auto& l : trace)
      if (l.find(fragment) != std::string::npos) ++n;
    return n;
  }
  // The index of the first trace line from `from` on holding `fragment`, or -1.
  int Find(const std::string& fragment, int from = 0) const {
    for (int i = from; i < static_cast<int>(trace.size()); ++i)
      if (trace[static_cast<size_t>(i)].find(fragment) != std::string::npos) return i;
    return -1;
  }
  // Runs until a trace line holds `fragment`, at most `seconds`.
  bool RunUntilTrace(const std::string& fragment, float seconds, int from = 0) {
    for (int i = 0; i < static_cast<int>(seconds / contenttest::kDt); ++i) {
      if (Find(fragment, from) >= 0) return true;
      engine.Frame(contenttest::kDt);
    }
    return Find(fragment, from) >= 0;
  }
  // Puts the scene's item `id` in the player's hand, as picking it up does.
  void Hold(const char* id, int itemID) { Get<Inventory>("player")->AddItem(itemID, Obj(id)); }
  // Runs until the scene of `index` is loaded, at most `seconds`.
  bool RunUntilScene(int index, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / contenttest::kDt); ++i) {
      engine.Frame(contenttest::kDt);
      if (engine.scene() && engine.scene()->buildIndex() == index) return true;
    }
    return false;
  }
  std::vector<std::string> trace;
};

TEST(Crew, TheEntityWakesWorksADoorWhispersAndHuntsKillingOnlyOutsideGhostMode) {
  struct Case {
    int ghostMode;
    bool kills;
  } cases[] = {{0, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ghostMode);
    Crew g(2, c.ghostMode);
    ASSERT_TRUE(g.LoadIndex(4));
    // The player stands at the front door while it wakes, a minute in on hard.
    g.Seconds(200.0f);
    EXPECT_EQ(g.Count(R"("event":"awake")"), 1);
    EXPECT_GE(g.Count(R"("event":"door-worked")"), 1);
    EXPECT_GE(g.Count(R"("event":"whisper")"), 1);
    EXPECT_GE(g.Count(R"("event":"warning")"), 1);
    EXPECT_GE(g.Count(R"("object":"entity_body","event":"hunt")"), 1);
    EXPECT_EQ(g.Count(R"("object":"entity_body","event":"kill")") > 0, c.kills);
    EXPECT_EQ(g.Get<GameControll>("gc")->lifeCount, c.kills ? 2 : 3);
    EXPECT_TRUE(g.Clean("crew"));
  }
}

TEST(Crew, SaltThrownInItsWayDestroysTheLibraryGhostWhichOtherwiseKills) {
  for (bool salt : {true, false}) {
    SCOPED_TRACE(salt);
    Crew g(0);  // no entity: only the library's ghost
    ASSERT_TRUE(g.LoadIndex(4));
    g.Seconds(3.2f);
    if (salt) g.Hold("salt", 1);
    // Into the waking zone, facing the shelves where the ghost waits; the salt thrown down in its way.
    g.Place({-8, kUp + 0.91f, 3.0f}, -37, 0);
    EXPECT_TRUE(g.Obj("library_ghost")->activeSelf());
    if (salt) g.Get<Inventory>("player")->DropItem();
    g.Seconds(8.0f);
    EXPECT_EQ(g.Count(R"("object":"library_ghost","event":"kill")") > 0, !salt);
    EXPECT_EQ(g.Get<GameControll>("gc")->lifeCount, salt ? 3 : 2);
    if (salt) {
      EXPECT_TRUE(g.Obj("library_ghost") == nullptr || !g.Obj("library_ghost")->activeSelf());
      // It does not come back when the player walks in again.
      g.Place({-8, kUp + 0.91f, 1.0f}, 0, 0);
      g.Place({-8, kUp + 0.91f, 3.0f}, -37, 0);
      g.Seconds(3.0f);
      EXPECT_EQ(g.Get<GameControll>("gc")->lifeCount, 3);
    }
    EXPECT_TRUE(g.Clean("crew"));
  }
}

TEST(Crew, TheStalkerUpstairsWakesWhenThePlayerFirstClimbsThereAndCatchesHim) {
  Crew g(1);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(10.0f);
  EXPECT_FALSE(g.Obj("stalker")->activeSelf()) << "off while the player is downstairs";
  g.Place({14.25f, kUp + 0.91f, 1.5f}, -90, 0);  // the top of the stairs
  EXPECT_TRUE(g.Obj("stalker")->activeSelf());
  // Standing in the upper corridor on its round, the player is caught and pays a life.
  g.Place({-10, kUp + 0.91f, 0.5f}, 90, 0);
  g.Seconds(40.0f);
  EXPECT_GE(g.Count(R"("object":"stalker","mode":"catch")"), 1);
  EXPECT_EQ(g.Get<GameControll>("gc")->lifeCount, 2);
  EXPECT_TRUE(g.Clean("crew"));
}

TEST(Crew, WithNoStalkerChosenTheStalkerUpstairsNeverWakes) {
  Crew g(0);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(10.0f);
  g.Place({14.25f, kUp + 0.91f, 1.5f}, -90, 0);  // the top of the stairs
  EXPECT_FALSE(g.Obj("stalker")->activeSelf());
  g.Seconds(2.0f);
  EXPECT_FALSE(g.Obj("stalker")->activeSelf());
  EXPECT_TRUE(g.Clean("crew"));
}

// The lion keys wait switched off in the reliquary and the safe until their puzzles open them.
TEST(Crew, ASavedGameRemovesAUsedLionKeyAndPutsBackOneLeftLyingWhenItsSafeOpensAgain) {
  const eng::Vec3 left{1.5f, kUp + 0.1f, 4.5f};
  std::string saved;
  {
    Crew g(1);
    ASSERT_TRUE(g.LoadIndex(4));
    g.Seconds(3.2f);
    g.Obj("key_lion_a")->SetActive(true);
    g.engine.scene()->Destroy(g.Obj("key_lion_a"));  // turned in the statue's lock
    g.Obj("key_lion_b")->SetActive(true);
    g.Obj("key_lion_b")->SetParent(nullptr, false);
    g.Obj("key_lion_b")->transform().SetPosition(left);
    g.Seconds(0.5f);
    saved = g.Get<SaveGameManager>("gc")->SaveText();
  }
  Crew g(1);
  ASSERT_TRUE(g.LoadIndex(4));
  ASSERT_TRUE(g.Get<SaveGameManager>("gc")->LoadSceneData(saved));
  g.Seconds(0.5f);
  EXPECT_EQ(g.Obj("key_lion_a"), nullptr);
  ASSERT_NE(g.Obj("key_lion_b"), nullptr);
  EXPECT_FALSE(g.Obj("key_lion_b")->activeInHierarchy());
  g.Get<eng::ClipPlayer>("safe")->Play("Open");
  g.Seconds(1.0f);
  EXPECT_TRUE(g.Obj("key_lion_b")->activeInHierarchy());
  EXPECT_LT(eng::Vec3::Distance(g.Obj("key_lion_b")->transform().position(), left), 1e-4f);
  EXPECT_TRUE(g.Clean("crew"));
}

TEST(Crew, TheLighterOnTheBookLoadsTheGoodEnding) {
  Crew g(1);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(3.2f);
  g.Hold("lighter", 4);
  g.Place({-8, kUp + 0.91f, 4.7f}, 0, 30);
  g.Use();
  EXPECT_TRUE(g.Obj("book_fire")->activeSelf());
  EXPECT_FALSE(g.Obj("entity_body")->activeSelf());
  ASSERT_TRUE(g.RunUntilScene(9, 8.0f));
  EXPECT_EQ(g.engine.scene()->name(), "Chapter3Ending");
}

// The captions of what the entity does: each event's line follows it, with the side it is on
// (the warning is the EMF meter in the player's hand: no side); with the option off, none.
TEST(Crew, TheEntitysWhisperWarningAppearanceAndHuntAreCaptionedWithTheirSide) {
  struct Row {
    const char* event;    // the entity's trace line
    const char* caption;  // the caption that follows it
    bool side;
  } rows[] = {{R"("event":"whisper")", R"("ev":"caption","text":"Whispers")", true},
              {R"("event":"warning")", R"("ev":"caption","text":"The EMF meter shrieks: hide in the black chest with yellow bands by a room's door!")", false},
              {R"("event":"appear")", R"("ev":"caption","text":"It appears")", true},
              {R"("object":"entity_body","event":"hunt")", R"("ev":"caption","text":"It is hunting you")", true}};
  for (int captions : {1, 0}) {
    SCOPED_TRACE(captions);
    Crew g(2, 1, captions);
    ASSERT_TRUE(g.LoadIndex(4));
    g.Seconds(200.0f);
    for (const Row& r : rows) {
      SCOPED_TRACE(r.event);
      int at = g.Find(r.event);
      ASSERT_GE(at, 0);
      int line = g.Find(r.caption, at);
      if (!captions) {
        EXPECT_EQ(g.Count(r.caption), 0);
        continue;
      }
      ASSERT_GE(line, 0);
      // Within the same frame or the next.
      EXPECT_LE(line - at, 4) << g.trace[static_cast<size_t>(line)];
      EXPECT_EQ(g.trace[static_cast<size_t>(line)].find(R"("side":)") != std::string::npos, r.side)
          << g.trace[static_cast<size_t>(line)];
    }
  }
}

// The EMF meter on the screen reads honestly: empty while the entity sleeps, green and filled to its
// activity once awake, short of calmTop and never amber below the summon's threshold (whatever the
// draw); amber once a hunt is due; through the warning a steady climb to full at the appearance, with
// "HIDE" blinking only for its last hideLead seconds and through the hunt; and a sinking reading, not
// a drop, when the hunt is over.
TEST(Crew, TheReaderOnTheScreenShowsTheEntitysActivityAndBlinksWhenItComes) {
  Crew g(2, 1);
  ASSERT_TRUE(g.LoadIndex(4));
  auto* meter = g.Get<EntityMeter>("emf_meter");
  auto* ctl = g.Get<EntityControllerScript>("entity");
  auto* fill = g.Get<eng::Image>("emf_fill");
  ASSERT_NE(meter, nullptr);
  g.Seconds(30.0f);
  EXPECT_FALSE(ctl->Entity_Awake);
  EXPECT_EQ(meter->level, 0.0f);
  EXPECT_EQ(fill->fillAmount, 0.0f);
  ASSERT_TRUE(g.RunUntilTrace(R"("event":"awake")", 40.0f));
  g.Seconds(2.0f);
  EXPECT_NEAR(meter->level, meter->calmTop * std::min(1.0f, static_cast<float>(ctl->activity) / ctl->appear_tresh), 1e-4f);
  // Every activity a hunt cannot come of reads green, the top one at calmTop and no further.
  for (int a = 1; a <= ctl->appear_tresh; ++a) {
    SCOPED_TRACE(a);
    ctl->activity = a;  // within the awakening draw's hold (15 s at least): no new draw comes
    g.Seconds(a == 1 ? 2.0f : 0.5f);
    EXPECT_NEAR(meter->level, meter->calmTop * static_cast<float>(a) / ctl->appear_tresh, 1e-4f);
    EXPECT_EQ(meter->phase(), 0);
    EXPECT_GT(fill->color.g, fill->color.r) << "amber with no hunt due";
    EXPECT_FALSE(g.Obj("emf_warning")->activeSelf());
  }
  EXPECT_LT(meter->calmTop, 0.7f);
  // From the top of the calm a low draw sinks the bar over seconds rather than at once.
  ctl->activity = 1;
  g.Seconds(0.5f);
  EXPECT_GT(meter->level, meter->calmTop * 0.5f);
  ASSERT_TRUE(g.RunUntilTrace(R"("event":"warning")", 200.0f));
  const int warned = g.Find(R"("event":"warning")");
  EXPECT_EQ(meter->phase(), 1);
  const float length = ctl->warningRemaining();
  ASSERT_GT(length, meter->hideLead) << "the first warning is longer than the lead of HIDE";
  // The climb: at every moment of the warning the bar stands where the time gone by puts it, amber
  // turning red, and "HIDE" shows (blinking) only in the last hideLead seconds.
  float last = meter->level;
  int shownEarly = 0, shownLate = 0, hiddenLate = 0;
  while (g.Find(R"("event":"appear")", warned) < 0 && ctl->warningRemaining() > 0.05f) {
    g.Seconds(0.02f);
    const float left = ctl->warningRemaining();
    if (left <= 0) break;
    const float want = meter->calmTop + (1.0f - meter->calmTop) * (1.0f - left / length);
    EXPECT_NEAR(meter->level, want, 0.02f) << left << " s before it appears";
    EXPECT_GE(meter->level, last - 1e-5f);
    last = meter->level;
    EXPECT_GE(fill->color.r, fill->color.g) << "not amber in the warning";
    const bool shown = g.Obj("emf_warning")->activeSelf();
    if (left > meter->hideLead + 0.05f) shownEarly += shown;
    else if (left < meter->hideLead - 0.05f) (shown ? shownLate : hiddenLate)++;
  }
  EXPECT_EQ(shownEarly, 0);
  EXPECT_GT(shownLate, 10);
  EXPECT_GT(hiddenLate, 10);
  ASSERT_TRUE(g.RunUntilTrace(R"("event":"appear")", 2.0f, warned));
  g.Seconds(0.1f);
  EXPECT_EQ(meter->phase(), 2);
  EXPECT_EQ(meter->level, 1.0f);
  EXPECT_EQ(fill->fillAmount, 1.0f);
  ASSERT_TRUE(g.RunUntilTrace(R"("object":"entity_body","event":"leave")", 40.0f));
  g.Seconds(0.5f);
  EXPECT_FALSE(g.Obj("emf_warning")->activeSelf());
  EXPECT_LT(meter->level, 1.0f);
  EXPECT_GT(meter->level, meter->calmTop * 0.5f) << "dropped at once";
  EXPECT_GT(fill->color.g, fill->color.r) << "amber after the hunt";
}

// After every spawn the entity starts no hunt for its grace, whatever its activity; a hunt under way
// when another threat takes the player ends at the respawn rather than finding him at the spawn.
TEST(Crew, TheEntityStartsNoHuntInTheGraceAfterARespawn) {
  Crew g(2);
  ASSERT_TRUE(g.LoadIndex(4));
  auto* ctl = g.Get<EntityControllerScript>("entity");
  EXPECT_EQ(ctl->respawnGrace, 30.0f);
  ASSERT_TRUE(g.RunUntilTrace(R"("object":"entity_body","event":"kill")", 300.0f));
  ASSERT_TRUE(g.RunUntilTrace(R"("event":"grace","activity":2)", 10.0f, g.Find(R"("object":"entity_body","event":"kill")")));
  const int respawn = g.Find(R"("event":"grace","activity":2)");
  // Driven to its top activity at once, held there: nothing comes within the grace.
  ctl->Entity_Awake = true;
  ctl->activity = 10;
  ctl->stay_in_this_activity = true;
  ctl->Resting = false;
  g.Seconds(29.0f);
  EXPECT_TRUE(ctl->InGrace());
  EXPECT_LT(g.Find(R"("event":"warning")", respawn), 0);
  EXPECT_EQ(g.Get<GameControll>("gc")->lifeCount, 2);
  // The first check after it summons.
  g.Seconds(7.0f);
  EXPECT_FALSE(ctl->InGrace());
  // That first summon after the entity's own kill only ends the kill's rage, without a shriek.
  EXPECT_GE(g.Find(R"("event":"calm")", respawn), 0);
  EXPECT_GE(g.Find(R"("object":"entity_body","event":"leave")", respawn), 0);
  EXPECT_LT(g.Find(R"("event":"warning")", respawn), 0);

  // A hunt under way while the player dies of something else (the next summon hunts).
  ctl->activity = 10;
  ctl->stay_in_this_activity = true;
  ASSERT_TRUE(g.RunUntilTrace(R"("object":"entity_body","event":"hunt")", 15.0f, respawn));
  EXPECT_TRUE(g.Obj("entity_body")->activeSelf());
  g.engine.prefs().SetInt("GhostMode", 1);
  g.Get<EntityEnemyScript>("entity_body")->_ghostmode = 1;
  const int before = static_cast<int>(g.trace.size());
  auto* pc = g.Get<PlayerController>("player");
  pc->CatchPlayer(kCatchKilled, pc->CameraSpirit);
  g.Get<GameControll>("gc")->StartKillSequence(1.0f);
  ASSERT_TRUE(g.RunUntilTrace(R"("event":"grace")", 10.0f, before));
  const int grace = g.Find(R"("event":"grace")", before);
  ASSERT_GE(grace, 0);
  EXPECT_GE(g.Find(R"("object":"entity_body","event":"leave")", before), 0);
  g.Seconds(0.1f);
  EXPECT_FALSE(g.Obj("entity_body")->activeSelf());
  EXPECT_FALSE(ctl->Appearing);
}

// The objective moves on with the chapter's own events, in order, never back, and never names a code.
TEST(Crew, TheObjectiveFollowsTheWayThroughAndNeverGivesACode) {
  Crew g(1);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(3.2f);
  auto* obj = g.Get<Objective>("objective");
  ASSERT_NE(obj, nullptr);
  ASSERT_EQ(obj->steps.size(), 12u);
  for (const auto& s : obj->steps)
    for (const std::string* t : {&s.text, &s.text_pt, &s.text_es}) {
      EXPECT_FALSE(t->empty());
      for (const char* code : {"0413", "2906", "zero", "two-nine"}) EXPECT_EQ(t->find(code), std::string::npos) << *t;
    }
  EXPECT_EQ(obj->step, 0);
  EXPECT_GE(g.Count(R"("ev":"objective","step":0)"), 1) << "shown at the first spawn";
  // The first note, then the archive's papers.
  g.Place({-7.7f, 0.91f, 5.9f}, -28.6f, 34);
  g.Use();
  EXPECT_EQ(obj->step, 1);
  g.Get<GameControll>("gc")->HideNote();
  g.Place({-8, 0.91f, -2.6f}, 180, 41);
  g.Use();
  EXPECT_EQ(obj->step, 2);
  g.Get<GameControll>("gc")->HideNote();
  // Reading the first note again moves nothing back.
  g.Place({-7.7f, 0.91f, 5.9f}, -28.6f, 34);
  g.Use();
  EXPECT_EQ(obj->step, 2);
  g.Get<GameControll>("gc")->HideNote();
}

// The lines that send the player to a room say where it is, and say it truly: the room named lies
// where the line puts it, and what the line sends him for is inside it (the recorder that knows the
// study's code is in the bedroom upstairs; the chapel is the third door on the base's side).
TEST(Crew, TheObjectiveSaysWhereTheRoomsAreAndTheyAreThere) {
  Crew g(0);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(0.5f);
  auto* obj = g.Get<Objective>("objective");
  ASSERT_NE(obj, nullptr);
  ASSERT_EQ(obj->steps.size(), 12u);
  // A room's floor area: x and z ranges, and whether it is upstairs.
  struct Room {
    float x0, x1, z0, z1;
    bool up;
  };
  auto inside = [&](const char* id, const Room& r) {
    const eng::Vec3 p = g.Obj(id)->transform().position();
    return p.x > r.x0 && p.x < r.x1 && p.z > r.z0 && p.z < r.z1 && (p.y > kUp - 0.1f) == r.up;
  };
  const Room base{-12, -4, 1.5f, 8, false}, archive{-12, -4, -8, -1.5f, false}, chapel{4, 12, 1.5f, 8, false},
      bedroom{4, 12, 1.5f, 8, true};
  struct Case {
    size_t step;
    std::vector<std::string> words;  // in the English line
    const char* thing;               // what the line sends him to
    Room room;
    const char* door;                // the room's door
  } cases[] = {{0, {"first door on your left", "CREW BASE"}, "note_day1", base, "door_g1"},
               {1, {"archive", "across the hall from the base"}, "note_archive", archive, "door_g4"},
               {2, {"chapel", "third door on the base's side"}, "candle1", chapel, "door_g3"},
               {4, {"recorder", "bedroom upstairs"}, "note_rec1", bedroom, "door_u3"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.step);
    const std::string& line = obj->steps[k.step].text;
    for (const std::string& w : k.words) EXPECT_NE(line.find(w), std::string::npos) << w << " in: " << line;
    EXPECT_TRUE(inside(k.thing, k.room)) << k.thing;
    // The room's door opens from the corridor on the room's side, and its sign hangs beside it.
    const eng::Vec3 door = g.Obj(k.door)->transform().position();
    EXPECT_GT(door.z * (k.room.z0 + k.room.z1), 0.0f);
    EXPECT_GT(door.x, k.room.x0);
    EXPECT_LT(door.x, k.room.x1);
    ASSERT_NE(g.Obj(std::string("sign_") + (k.door + 5)), nullptr);
  }
  // The base's side is the left of a player who comes in by the front door (facing east): north.
  EXPECT_GT(g.Obj("door_g1")->transform().position().z, 0.0f);
  // The chapel is the third door on that side, counted from the front door.
  std::vector<float> north;
  for (const char* d : {"door_g1", "door_g2", "door_g3"}) north.push_back(g.Obj(d)->transform().position().x);
  EXPECT_TRUE(std::is_sorted(north.begin(), north.end()));
}

// The front door's way out asks before the bad ending: the porch's gate warns at a first use and
// holds; a second use within its seconds lets the player out to ending 8; a warning that lapsed
// warns again. Once the book burned it opens at once.
TEST(Crew, TheFrontDoorsCodeLetsThePlayerOutToTheBadEnding) {
  Crew g(1);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(3.2f);
  // The keypad by the front door: the wrong code keeps it shut, the crew's opens it.
  g.Place({-11.1f, 0.91f, 1.0f}, -90, 18);
  g.Use();
  EXPECT_TRUE(g.Obj("keypad_front_panel")->activeSelf());
  auto* pad = g.Get<CodeLockScript>("keypad_front");
  for (int k : {1, 2, 3, 4}) pad->RecebeLetraNumero(k);
  EXPECT_TRUE(g.Get<Door>("door_front")->locked);
  for (int k : {0, 4, 1, 3}) pad->RecebeLetraNumero(k);
  EXPECT_FALSE(g.Get<Door>("door_front")->locked);
  g.Seconds(1.0f);
  g.Place({-11.3f, 0.91f, 0}, -90, 0);
  g.Use();
  g.Seconds(1.0f);
  EXPECT_NE(g.Get<Door>("door_front")->state, 0);
  // Straight out: the gate holds the player on the porch.
  g.engine.input().SetAxis("Vertical", 1.0f);
  EXPECT_FALSE(g.RunUntilScene(8, 4.0f));
  g.engine.input().SetAxis("Vertical", 0.0f);
  EXPECT_LT(g.Obj("player")->transform().position().x, -14.5f);
  auto* gate = g.Get<LeaveWarning>("porch_gate");
  auto* message = g.Get<eng::Label>("message");
  // The first use warns; it lapses (time enough to read it and decide); the next use warns again.
  g.Place({-15.1f, 0.91f, 0}, -90, 0);
  g.Use();
  EXPECT_TRUE(gate->warned);
  EXPECT_NE(message->text().find("Leave without the book?"), std::string::npos) << message->text();
  EXPECT_TRUE(g.Obj("porch_gate")->activeSelf());
  g.Seconds(12.0f);
  EXPECT_TRUE(gate->warned) << "a player who read the warning and thought it over still leaves at the next use";
  g.Seconds(gate->seconds - 12.0f + 1.0f);
  EXPECT_FALSE(gate->warned);
  EXPECT_EQ(message->text().find("Leave without the book?"), std::string::npos);
  g.Use();
  EXPECT_TRUE(gate->warned);
  EXPECT_TRUE(g.Obj("porch_gate")->activeSelf());
  // Confirmed: the gate opens onto the way out.
  g.Seconds(1.0f);
  g.Use();
  EXPECT_FALSE(g.Obj("porch_gate")->activeSelf());
  EXPECT_EQ(g.Count(R"("ev":"leave","object":"porch_gate","event":"warned")"), 2);
  g.engine.input().SetAxis("Vertical", 1.0f);
  ASSERT_TRUE(g.RunUntilScene(8, 6.0f));
  EXPECT_EQ(g.engine.scene()->name(), "Chapter3BadEnding");
}

TEST(Crew, WithTheBookBurnedThePorchsGateOpensAtTheFirstUse) {
  Crew g(1);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(3.2f);
  g.Get<TurnJillScript>("ending")->isNormalEnding = true;
  g.Get<LeaveWarning>("porch_gate")->Use();
  EXPECT_FALSE(g.Get<LeaveWarning>("porch_gate")->warned);
  EXPECT_FALSE(g.Obj("porch_gate")->activeSelf());
  EXPECT_EQ(g.Count(R"("event":"warned")"), 0);
}


// The puzzles answer at once: the candles right open the altar's box, light it and move the objective
// on; lighting them again moves nothing back; the lion's two locks turned move it on to its alcove.
TEST(Crew, SolvedPuzzlesSaySoAndMoveTheObjectiveOnAtOnce) {
  Crew g(0);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(3.2f);
  auto* obj = g.Get<Objective>("objective");
  obj->Reach(2);
  auto* candles = g.Get<CandlePuzzleScript>("reliquary");
  candles->LightCandle(0);
  EXPECT_EQ(obj->step, 2) << "one candle is not the pattern";
  candles->LightCandle(2);
  EXPECT_EQ(obj->step, 3);
  EXPECT_NE(obj->text().find("altar"), std::string::npos) << obj->text();
  g.Seconds(1.0f);
  EXPECT_TRUE(g.Obj("reliquary_glow")->activeSelf());
  EXPECT_TRUE(g.Obj("key_lion_a")->activeSelf());
  candles->LightCandle(2);
  candles->LightCandle(2);
  EXPECT_EQ(obj->step, 3);
  obj->Reach(7);
  g.Get<LionCheckScript>("lion_lock_a")->GetFunction();
  EXPECT_EQ(obj->step, 7) << "one lock is not both";
  g.Get<LionCheckScript>("lion_lock_b")->GetFunction();
  EXPECT_EQ(obj->step, 8);
  EXPECT_NE(obj->text().find("alcove"), std::string::npos) << obj->text();
}

// Every room has a chest by its door to hide in, inside the room, its way out in the room too.
TEST(Crew, EveryRoomHasAChestToHideInByItsDoor) {
  Crew g(0);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(0.5f);
  for (const char* room : {"g1", "g2", "g3", "g4", "g5", "g6", "u1", "u2", "u3", "u4", "u5", "u6"}) {
    SCOPED_TRACE(room);
    auto* place = g.Get<HidePlace>(std::string("chest_") + room);
    ASSERT_NE(place, nullptr);
    ASSERT_TRUE(place->outPlace);
    const eng::Vec3 out = place->outPlace->position();
    const eng::Vec3 door = g.Obj(std::string("door_") + room)->transform().position();
    // Out on the room's side of the corridor's wall, within a few steps of the door.
    EXPECT_GT(out.z * door.z, 0.0f);
    EXPECT_GT(std::fabs(out.z), 2.5f);
    EXPECT_LT(eng::Vec3::Distance(out, door), 4.0f);
  }
}

// A lion key held when the entity kills is told on the lives screen and, since that screen goes by
// in three seconds, again on the message line after the respawn, long enough to read; it lies back
// in the chapel's box, to be taken again.
TEST(Crew, ALionKeyLostToTheEntityIsToldOnTheLivesScreenAndAfterTheRespawn) {
  struct Case {
    const char* language;
    const char* told;
  } cases[] = {{"en", "You dropped the lion key (mane). It is back where you found it."},
               {"es", "Se te cayó: llave del león (melena). Ha vuelto a donde estaba."}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.language);
    Crew g(1);
    g.engine.device().SetLanguage(k.language);
    ASSERT_TRUE(g.LoadIndex(4));
    g.Seconds(3.5f);
    g.Obj("key_lion_a")->SetActive(true);
    const eng::Vec3 home = g.Obj("key_lion_a")->transform().position();
    g.Hold("key_lion_a", 2);
    // The body out beside him, as at the end of a hunt.
    eng::GameObject* body = g.Obj("entity_body");
    body->transform().SetPosition(g.Obj("player")->transform().position() + eng::Vec3(1, 0, 0));
    body->SetActive(true);
    g.Seconds(0.1f);
    g.Get<EntityEnemyScript>("entity_body")->KillPlayer();
    g.Seconds(0.1f);
    auto* inv = g.Get<Inventory>("player");
    EXPECT_EQ(inv->currentItem(), nullptr);
    EXPECT_EQ(g.Get<eng::Label>("lives_item")->text(), k.told);
    EXPECT_LT(eng::Vec3::Distance(g.Obj("key_lion_a")->transform().position(), home), 0.05f);
    auto* pc = g.Get<PlayerController>("player");
    float waited = 0;
    while (pc->locked && waited < 15.0f) {
      g.Seconds(0.1f);
      waited += 0.1f;
    }
    ASSERT_FALSE(pc->locked) << "no respawn";
    auto* message = g.Get<eng::Label>("message");
    EXPECT_EQ(g.Get<eng::Label>("lives_item")->text(), "");
    EXPECT_EQ(message->text(), k.told);
    g.Seconds(5.5f);
    EXPECT_EQ(message->text(), k.told) << "gone before it could be read";
    g.Seconds(2.0f);
    EXPECT_EQ(message->text(), "");
  }
}

// One look for the hiding place: every chest or trunk drawn in the house is a hiding chest (no black
// case a player could press E on in vain), and every hiding chest carries the yellow bands that the
// notes and the captions name, on its body and on its lid (so they move with it).
TEST(Crew, EveryChestDrawnIsAHidingChestAndEachHasTheYellowBands) {
  Crew g(0);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(0.5f);
  int chests = 0;
  for (const auto& obj : g.engine.scene()->objects()) {
    auto* r = obj->GetComponent<eng::MeshRenderer>();
    if (!r || (r->model.find("trunk") == std::string::npos && r->model.find("chest") == std::string::npos)) continue;
    SCOPED_TRACE(obj->traceName());
    ++chests;
    EXPECT_NE(obj->GetComponentInParent<HidePlace>(), nullptr) << "a chest to look at that is no hiding place";
  }
  EXPECT_EQ(chests, 12);
  for (const char* room : {"g1", "g2", "g3", "g4", "g5", "g6", "u1", "u2", "u3", "u4", "u5", "u6"}) {
    SCOPED_TRACE(room);
    const std::string chest = std::string("chest_") + room;
    for (const std::string& band : {chest + "_band0", chest + "_band1", chest + "_lid_band0", chest + "_lid_band1"}) {
      eng::GameObject* b = g.Obj(band);
      ASSERT_NE(b, nullptr) << band;
      auto* r = b->GetComponent<eng::MeshRenderer>();
      ASSERT_NE(r, nullptr);
      EXPECT_GT(r->color.r, 0.8f);
      EXPECT_GT(r->color.g, 0.6f);
      EXPECT_LT(r->color.b, 0.3f);
      EXPECT_EQ(b->GetComponentInParent<HidePlace>(), g.Get<HidePlace>(chest));
    }
    EXPECT_EQ(g.Obj(chest + "_lid_cover")->parent(), g.Obj(chest + "/lid"));
  }
}

// Every room's door has its sign beside it, its name drawn on both faces.
TEST(Crew, EveryRoomsDoorHasItsSignBesideIt) {
  Crew g(0);
  ASSERT_TRUE(g.LoadIndex(4));
  g.Seconds(0.5f);
  for (const char* room : {"g1", "g2", "g3", "g4", "g5", "g6", "u1", "u2", "u3", "u4", "u5", "u6"}) {
    SCOPED_TRACE(room);
    eng::GameObject* sign = g.Obj(std::string("sign_") + room);
    ASSERT_NE(sign, nullptr);
    const eng::Vec3 door = g.Obj(std::string("door_") + room)->transform().position();
    const eng::Vec3 at = sign->transform().position();
    // Beside its own door, on the same side of the corridor, above the head.
    EXPECT_LT(std::fabs(at.x - door.x), 1.5f);
    EXPECT_GT(at.z * door.z, 0.0f);
    EXPECT_GT(at.y - door.y, 2.0f);
    // Its name in strokes (the shown language's line), drawn on both faces.
    size_t strokes = 0;
    for (const eng::GameObject* c : sign->children()) {
      if (!c->activeInHierarchy()) continue;
      strokes += c->children().empty() ? 1 : c->children().size();
    }
    EXPECT_GT(strokes, 20u);
  }
}

// The rule the game teaches for the entity: when the EMF meter shrieks, get into the nearest room's
// chest and stay until the meter stops blinking. A player who keeps it, wandering the house between
// hunts, is never killed by the entity on normal or hard (five seeds each); one who stands where the
// shriek finds him is. The walk to the chest takes its length at walking pace, and has to fit in the
// warning, so the hiding happens before the body appears.
TEST(Crew, APlayerWhoHidesInAChestAtTheShriekSurvivesTheEntity) {
  constexpr float kWalk = 2.6f;      // the player's walking speed
  constexpr float kReaction = 1.0f;  // seconds to read the meter and turn
  const std::vector<const char*> rooms = {"g1", "g2", "g3", "g4", "g5", "g6", "u2", "u3", "u4", "u5", "u6"};
  for (int difficulty : {1, 2}) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      for (bool hides : {true, false}) {
        SCOPED_TRACE(testing::Message() << "difficulty " << difficulty << " seed " << seed << (hides ? " hides" : " stands"));
        Crew g(difficulty, 0, 0, seed);
        ASSERT_TRUE(g.LoadIndex(4));
        auto* ctl = g.Get<EntityControllerScript>("entity");
        auto* pc = g.Get<PlayerController>("player");
        g.Seconds(3.0f);
        int warnings = 0, kills = 0;
        size_t next = 0;
        float calm = 0;
        int seen = static_cast<int>(g.trace.size());
        // A game over leaves the chapter, and its objects with it.
        auto left = [&g] { return !g.engine.scene() || g.engine.scene()->buildIndex() != 4; };
        for (float t = 0; t < 1200.0f && !left(); t += contenttest::kDt) {
          const bool shriek = g.Find(R"("event":"warning")", seen) >= 0;
          seen = static_cast<int>(g.trace.size());
          if (shriek) ++warnings;
          if (shriek && hides && !pc->hidePlace && !pc->locked) {
            // The nearest chest by the way there: into the room through its door, or across it.
            const eng::Vec3 at = pc->transform().position();
            HidePlace* best = nullptr;
            float bestWay = 1e9f;
            for (const char* room : {"g1", "g2", "g3", "g4", "g5", "g6", "u1", "u2", "u3", "u4", "u5", "u6"}) {
              auto* place = g.Get<HidePlace>(std::string("chest_") + room);
              const eng::Vec3 out = place->outPlace->position();
              if (std::fabs(out.y - at.y) > 1.5f) continue;
              const eng::Vec3 door = g.Obj(std::string("door_") + room)->transform().position();
              const bool inside = at.z * door.z > 0 && std::fabs(at.z) > 1.5f && std::fabs(at.x - door.x) < 4.0f;
              const float way = inside ? eng::Vec3::Distance(at, out)
                                       : std::fabs(at.x - door.x) + std::fabs(at.z - door.z) + eng::Vec3::Distance(door, out);
              if (way < bestWay) bestWay = way, best = place;
            }
            ASSERT_NE(best, nullptr);
            const float walk = kReaction + bestWay / kWalk;
            ASSERT_LT(walk, ctl->warningLength()) << "no chest in reach of " << at.x << "," << at.y << "," << at.z;
            g.Seconds(walk);
            t += walk;
            if (left()) break;
            best->Interact();
            seen = static_cast<int>(g.trace.size());
            continue;
          }
          if (pc->hidePlace && !ctl->Appearing) {
            g.Seconds(1.0f);  // the meter stopped blinking: out
            t += 1.0f;
            if (left()) break;
            if (pc->hidePlace) pc->hidePlace->ExitHidePlace();
            seen = static_cast<int>(g.trace.size());
            calm = 0;
          }
          // Between hunts the player goes from room to room, a minute in each.
          calm += contenttest::kDt;
          if (!pc->hidePlace && !ctl->Appearing && !pc->locked && calm > 60.0f) {
            calm = 0;
            const eng::Vec3 door = g.Obj(std::string("door_") + rooms[next % rooms.size()])->transform().position();
            ++next;
            g.Place({door.x - 1.5f, door.y + 0.91f, door.z * 2.5f}, 0, 0);
            seen = static_cast<int>(g.trace.size());
            t += 0.1f;
          }
          g.engine.Frame(contenttest::kDt);
        }
        kills = g.Count(R"("object":"entity_body","event":"kill")");
        std::printf("[ rule ] difficulty %d seed %llu %s: %d warnings, %d kills\n", difficulty,
                    static_cast<unsigned long long>(seed), hides ? "hides" : "stands", warnings, kills);
        EXPECT_GE(warnings, 3);
        if (hides) EXPECT_EQ(kills, 0);
        else EXPECT_GE(kills, 1);
      }
    }
  }
}

}  // namespace

namespace {
// The chapter's first hunt, met by a newcomer wherever he may be when the meter first shrieks (the
// corridors' ends, the stairwell, the far corners of rooms, upstairs): he takes a couple of seconds
// to read the caption, walks at the game's own pace (the stick, turned towards each point) out into
// the corridor, through the nearest room's door to its chest and gets in. The first shriek leaves
// him the time: he is inside before the body appears and it kills nobody; over a table of seeds.
TEST(Crew, TheFirstHuntIsSurvivedByWalkingToTheNearestChestFromAnywhere) {
  constexpr float kReaction = 2.0f;  // reading the caption and turning
  struct Where {
    const char* what;
    eng::Vec3 at;
  } places[] = {{"the corridor by the front door", {-11.3f, 0, 0}},
                {"the corridor's east end", {11.5f, 0, 0}},
                {"the stairwell", {13, 0, 2}},
                {"the archive's far corner", {-11.3f, 0, -7.3f}},
                {"the chapel's altar", {8, 0, 6.5f}},
                {"the upper corridor's west end", {-11.3f, kUp, 0}},
                {"the walkway", {15, kUp, 1.5f}},
                {"the dark room's far corner", {11.3f, kUp, -7.3f}}};
  const char* rooms[] = {"g1", "g2", "g3", "g4", "g5", "g6", "u1", "u2", "u3", "u4", "u5", "u6"};
  for (uint64_t seed : {3, 7, 12}) {
    for (const Where& w : places) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << w.what);
      Crew g(1, 0, 0, seed);
      ASSERT_TRUE(g.LoadIndex(4));
      auto* ctl = g.Get<EntityControllerScript>("entity");
      auto* pc = g.Get<PlayerController>("player");
      auto* gc = g.Get<GameControll>("gc");
      g.Seconds(3.5f);
      // The player stands here when the first shriek comes.
      ASSERT_TRUE(g.RunUntilTrace(R"("event":"warning")", 600.0f)) << "no hunt in ten minutes";
      const int shriek = static_cast<int>(g.trace.size()) - 1;
      const int lives = gc->lifeCount;
      g.Place({w.at.x, w.at.y + 0.91f, w.at.z}, 0, 0);
      float t = 0;
      g.Seconds(kReaction);
      t += kReaction;
      // The way: out of a room into the corridor (or off the stairwell), to the door, through it, to the chest.
      const bool inRoom = std::fabs(w.at.z) > 1.6f && w.at.x < 12;
      const float y = w.at.y;
      struct Step {
        eng::Vec3 p;
        Door* open;  // a door to open from here (facing it) when it is shut
      };
      HidePlace* best = nullptr;
      std::vector<Step> way;
      float bestWay = 1e9f;
      for (const char* room : rooms) {
        auto* place = g.Get<HidePlace>(std::string("chest_") + room);
        const eng::Vec3 door = g.Obj(std::string("door_") + room)->transform().position();
        if (std::fabs(door.y - y) > 1.0f) continue;
        if (g.Get<Door>(std::string("door_") + room)->locked) continue;  // the library and the study, early on
        const eng::Vec3 out = place->outPlace->position();
        const float side = door.z > 0 ? 1.0f : -1.0f;
        std::vector<Step> legs;
        const bool sameRoom = inRoom && w.at.z * door.z > 0 && std::fabs(w.at.x - door.x) < 4.0f;
        if (!sameRoom) {
          if (inRoom) {
            // Out through the own room's door (the doors stand at x -8, 0 and 8).
            const float own = std::round(w.at.x / 8.0f) * 8.0f, in = w.at.z > 0 ? 1.0f : -1.0f;
            const std::string id = std::string(1, y > 1 ? 'u' : 'g') +
                                   std::to_string((own < -1 ? 1 : own < 1 ? 2 : 3) + (in > 0 ? 0 : 3));
            legs.push_back({{own, y, in * 2.4f}, g.Get<Door>("door_" + id)});
            legs.push_back({{own, y, 0}, nullptr});
          }
          if (w.at.x > 12) legs.push_back({{11, y, 0.6f}, nullptr});
          legs.push_back({{door.x, y, side * 0.6f}, g.Get<Door>(std::string("door_") + room)});
          legs.push_back({{door.x, y, side * 2.6f}, nullptr});
        }
        legs.push_back({{out.x, y, out.z}, nullptr});
        float length = 0;
        eng::Vec3 from = w.at;
        for (const Step& p : legs) length += eng::Vec3::Distance(from, p.p), from = p.p;
        if (length < bestWay) bestWay = length, best = place, way = legs;
      }
      ASSERT_NE(best, nullptr);
      eng::Transform& body = g.Obj("player")->transform();
      for (const Step& p : way) {
        g.engine.input().SetAxis("Vertical", 1.0f);
        for (float s = 0; s < 12; s += contenttest::kDt, t += contenttest::kDt) {
          eng::Vec3 d = p.p - body.position();
          d.y = 0;
          if (d.Length() < 0.35f) break;
          body.SetRotation(eng::Quat::Euler(eng::Vec3(0, std::atan2(d.x, d.z) * 180.0f / eng::kPi, 0)));
          g.engine.Frame(contenttest::kDt);
        }
        g.engine.input().SetAxis("Vertical", 0.0f);
        if (p.open && p.open->state == 0) {
          const eng::Vec3 at = p.open->transform().position();
          const float yaw = at.z > body.position().z ? 0.0f : 180.0f;
          g.Obj("camera")->transform().SetLocalRotation(eng::Quat::Euler(eng::Vec3(0, 0, 0)));
          body.SetRotation(eng::Quat::Euler(eng::Vec3(0, yaw, 0)));
          g.Use();
          g.Seconds(0.8f);
          t += 0.8f + contenttest::kDt;
          EXPECT_NE(p.open->state, 0) << "a door on the way does not open";
        }
      }
      g.engine.input().SetAxis("Vertical", 0.0f);
      EXPECT_LT(g.Find(R"("event":"appear")", shriek), 0) << "the body appeared before he reached the chest, " << t
                                                           << " s after the shriek";
      best->Interact();
      EXPECT_TRUE(pc->hidePlace) << "not in the chest";
      EXPECT_LE(t, ctl->firstWarningSeconds);
      // Inside until the meter stops blinking: the hunt ends without a kill.
      for (int i = 0; i < static_cast<int>(90 / contenttest::kDt) && ctl->Appearing; ++i) g.engine.Frame(contenttest::kDt);
      EXPECT_GE(g.Find(R"("event":"appear")", shriek), 0) << "no appearance after the shriek";
      EXPECT_FALSE(ctl->Appearing) << "the hunt never ended";
      EXPECT_LT(g.Find(R"("object":"entity_body","event":"kill")", shriek), 0);
      EXPECT_EQ(gc->lifeCount, lives);
    }
  }
}
}  // namespace

// The rooms' door signs are written in strokes, not labels: each shows its name in the player's
// language only (one line, never the three languages stacked), and a system language the game has
// no texts for reads English.
TEST(Crew, TheDoorSignsShowTheirNameInThePlayersLanguageOnly) {
  struct Case {
    const char* language;
    const char* shown;
  } cases[] = {{"en", "en"}, {"pt", "pt"}, {"es", "es"}, {"fr", "en"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.language);
    Crew g(0);
    g.engine.device().SetLanguage(k.language);
    ASSERT_TRUE(g.LoadIndex(4));
    for (const char* room : {"g1", "g3", "u2"})
      for (const char* lang : {"en", "pt", "es"}) {
        eng::GameObject* line = g.Obj(std::string("sign_") + room + "_" + lang);
        ASSERT_NE(line, nullptr) << room << " " << lang;
        EXPECT_EQ(line->activeInHierarchy(), std::string(lang) == k.shown) << room << " " << lang;
      }
  }
}
