// Desktop play in every chapter (build indices 2 to 5, with no stalker): the pointer is held
// while the player looks around, freed by the pause menu and by a note, and held again when
// they close; the keys close a note; the aim state says when a press would use something;
// every item in plain sight is taken at the first press from a little off its centre.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/content_game.h"
#include "player/interact.h"
#include "player/interact_call_event.h"
#include "player/inventory.h"
#include "player/item.h"
#include "platform/value.h"
#include "support/trace.h"
#include "world/notes/note_script.h"

namespace {

using contenttest::kDt;

const int kChapters[] = {2, 3, 4, 5};

struct Desk : contenttest::Game {
  explicit Desk(int index) : Game(0) {
    engine.trace().SetSink([this](const std::string& line) { trace.push_back(line); });
    loaded = LoadIndex(index);
    if (!loaded) return;
    gc = Get<GameControll>("gc");
    pc = Get<PlayerController>("player");
    ray = Get<Interact>("camera");
    Seconds(4.0f);  // past the lives screen and the first respawn
  }
  bool Held() const {
    const eng::Device& d = const_cast<eng::Engine&>(engine).device();
    return d.cursorLocked() && !d.cursorVisible();
  }
  bool Free() const {
    const eng::Device& d = const_cast<eng::Engine&>(engine).device();
    return !d.cursorLocked() && d.cursorVisible();
  }
  void Press(const char* button) {
    engine.input().PressButton(button);
    engine.Frame(kDt);
  }
  int Lines(const std::string& needle) const {
    int n = 0;
    for (const auto& l : trace) n += l.find(needle) != std::string::npos;
    return n;
  }
  template <class T>
  std::vector<T*> All() {
    std::vector<T*> out;
    for (eng::Component* c : engine.scene()->components())
      if (auto* t = dynamic_cast<T*>(c); t && t->gameObject().activeInHierarchy()) out.push_back(t);
    return out;
  }
  // Puts the eye at `eye`, aimed at `target` and then turned by `yaw` and `pitch` degrees
  // (pitch > 0 looks down); the body held still there.
  void Aim(eng::Vec3 eye, eng::Vec3 target, float yaw = 0, float pitch = 0) {
    pc->lockedMovement = true;
    const eng::Vec3 to = target - eye;
    const float baseYaw = std::atan2(to.x, to.z) * eng::kRad2Deg;
    const float basePitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * eng::kRad2Deg;
    eng::Transform& cam = pc->cameraTransform->gameObject().transform();
    const float height = cam.localPosition().y;
    pc->transform().SetPositionAndRotation(eye - eng::Vec3(0, height, 0), eng::Quat::Euler(0, baseYaw + yaw, 0));
    cam.SetLocalPosition(eng::Vec3(0, height, 0));
    cam.SetLocalRotation(eng::Quat::Euler(basePitch + pitch, 0, 0));
    engine.Frame(kDt);
  }
  // An eye 2 m from the item and 0.7 m above it (a standing player a step or two off), on a
  // side from which the item is in plain sight; false when no side is.
  bool EyeFor(eng::GameObject& item, eng::Vec3& eye) {
    const eng::Vec3 c = item.transform().position();
    for (int side = 0; side < 8; ++side) {
      const float a = side * 45.0f * eng::kDeg2Rad;
      const eng::Vec3 e = c + eng::Vec3(std::sin(a) * 2.0f, 0.7f, std::cos(a) * 2.0f);
      Aim(e, c);
      if (ray->AimedObject() == &item && Obj("btn_interact")->activeSelf()) {
        eye = e;
        return true;
      }
    }
    return false;
  }

  bool loaded = false;
  GameControll* gc = nullptr;
  PlayerController* pc = nullptr;
  Interact* ray = nullptr;
  std::vector<std::string> trace;
};

TEST(DesktopPlay, PauseAndResumeHoldThePointerAgainEveryTime) {
  for (int index : kChapters) {
    SCOPED_TRACE(testing::Message() << "build index " << index);
    Desk d(index);
    ASSERT_TRUE(d.loaded);
    EXPECT_TRUE(d.Held()) << "held while the player looks around";
    for (int round = 0; round < 3; ++round) {
      d.Press("Pause");
      EXPECT_TRUE(d.gc->paused());
      EXPECT_TRUE(d.Free());
      EXPECT_EQ(d.engine.time().timeScale(), 0.0f);
      d.Seconds(0.3f);
      d.Press("Pause");
      EXPECT_FALSE(d.gc->paused());
      EXPECT_TRUE(d.Held()) << "round " << round;
      EXPECT_EQ(d.engine.time().timeScale(), 1.0f);
      d.Seconds(0.3f);
    }
    EXPECT_EQ(d.Lines("\"ev\":\"cursor\",\"visible\":true,\"locked\":false"), 3);
    EXPECT_EQ(d.Lines("\"ev\":\"cursor\",\"visible\":false,\"locked\":true"), 4) << "the start and each resume";
  }
}

// A note shown as the ray shows it frees the pointer and stops time; each of the keys that
// close it does, after which the pointer is held and time runs again.
TEST(DesktopPlay, ANoteFreesThePointerAndTheCloseKeysShutIt) {
  for (int index : kChapters) {
    SCOPED_TRACE(testing::Message() << "build index " << index);
    Desk d(index);
    ASSERT_TRUE(d.loaded);
    std::vector<NoteScript*> notes = d.All<NoteScript>();
    ASSERT_FALSE(notes.empty());
    eng::GameObject* reader = d.gc->Note_System.get();
    ASSERT_NE(reader, nullptr);
    for (const char* key : {"Interact", "Unhide", "Crouch", "Pause"}) {
      SCOPED_TRACE(key);
      notes.front()->ShowNote();
      d.engine.Frame(kDt);
      EXPECT_TRUE(reader->activeInHierarchy());
      EXPECT_TRUE(d.Free());
      EXPECT_EQ(d.engine.time().timeScale(), 0.0f);
      EXPECT_FALSE(d.engine.device().aiming()) << "no aim under a panel";
      d.Press(key);
      EXPECT_FALSE(reader->activeInHierarchy());
      EXPECT_FALSE(d.gc->paused());
      EXPECT_TRUE(d.Held());
      EXPECT_EQ(d.engine.time().timeScale(), 1.0f);
      EXPECT_FALSE(d.pc->crouch);
      d.Seconds(0.2f);
      EXPECT_FALSE(reader->activeInHierarchy()) << "the closing press read nothing again";
    }
  }
}

// Facing an item the aim says so, and a press a few degrees off its centre (where the ray
// alone finds nothing, so a finger's "Use" button would not show) still takes it; well off,
// the aim finds nothing.
TEST(DesktopPlay, TheAimFindsAnItemAndANearMissTakesItAtTheFirstPress) {
  struct Off {
    float yaw, pitch;
    bool aimed;
  };
  const Off offs[] = {{0, 0, true},   {6, 0, true},   {-6, 0, true},  {0, 6, true},  {0, -6, true},
                      {4, -4, true},  {-5, 4, true},  {16, 0, false}, {0, -16, false}};
  for (int index : kChapters) {
    SCOPED_TRACE(testing::Message() << "build index " << index);
    Desk d(index);
    ASSERT_TRUE(d.loaded);
    int tried = 0, nearMisses = 0;
    for (Item* item : d.All<Item>()) {
      eng::GameObject& o = item->gameObject();
      if (o.GetComponent<InteractCallEvent>() || o.transform().parent()) continue;  // scripted, or held somewhere
      eng::Vec3 eye;
      if (!d.EyeFor(o, eye)) continue;
      SCOPED_TRACE(o.traceName());
      ++tried;
      const eng::Vec3 centre = o.transform().position();
      for (const Off& k : offs) {
        d.Aim(eye, centre, k.yaw, k.pitch);
        EXPECT_EQ(d.ray->AimedObject() == &o, k.aimed) << "yaw " << k.yaw << " pitch " << k.pitch;
        if (k.aimed) EXPECT_TRUE(d.ray->aimingAtUsable) << "yaw " << k.yaw << " pitch " << k.pitch;
        if (k.aimed) EXPECT_TRUE(d.engine.device().aimOverUsable());
      }
      // The first press from a degree past where the ray alone loses it (the "Use" button
      // hides there), when that is inside the forgiving cone.
      float edge = 0;
      while (edge < 20) {
        d.Aim(eye, centre, edge, 0);
        if (!d.Obj("btn_interact")->activeSelf()) break;
        edge += 0.5f;
      }
      const float off = edge + 1;
      if (off < Interact::kNearMissDegrees) {
        ++nearMisses;
        d.Aim(eye, centre, off, 0);
        EXPECT_FALSE(d.Obj("btn_interact")->activeSelf());
      } else {
        d.Aim(eye, centre, Interact::kNearMissDegrees - 0.5f, 0);
      }
      d.Press("Interact");
      EXPECT_EQ(d.Get<Inventory>("player")->CurrentItemID, item->itemID);
    }
    EXPECT_GE(tried, 1) << "an item in plain sight to try";
    EXPECT_GE(nearMisses, 1) << "an item small enough for the ray alone to miss";
  }
}

// The prison's notes lie on a floor, a bench or a desk, low before a standing player: each is
// read with the dot a few degrees beside it, on the surface it lies on or past it, at the
// first press. The surface under a note does not hide it from the eye.
TEST(DesktopPlay, ANoteLyingOnASurfaceIsReadFromANearMissBesideIt) {
  const float offs[][2] = {{0, 0}, {4, 0}, {-4, 0}, {0, 4}, {0, -4}, {6, 0}, {-6, 0}, {0, 6}, {0, -6}, {3, 3}, {-4, -3}};
  Desk d(5);
  ASSERT_TRUE(d.loaded);
  int tried = 0;
  for (float away : {0.7f, 1.3f, 2.0f}) {
    for (NoteScript* note : d.All<NoteScript>()) {
      eng::GameObject& o = note->gameObject();
      SCOPED_TRACE(testing::Message() << o.traceName() << " from " << away << " m");
      const eng::Vec3 c = o.transform().position();
      const float floor = c.y > 3.4f ? 3.5f : 0.0f;
      // A standing eye `away` metres off, on a side from which the note is in plain sight.
      eng::Vec3 eye;
      bool found = false;
      for (int side = 0; side < 8 && !found; ++side) {
        const float a = side * 45.0f * eng::kDeg2Rad;
        eye = eng::Vec3(c.x + std::sin(a) * away, floor + 1.61f, c.z + std::cos(a) * away);
        d.Aim(eye, c);
        found = d.ray->AimedObject() == &o && d.Obj("btn_interact")->activeSelf();
      }
      if (!found) continue;
      ++tried;
      for (const auto& k : offs) {
        d.Aim(eye, c, k[0], k[1]);
        EXPECT_EQ(d.ray->AimedObject(), &o) << "yaw " << k[0] << " pitch " << k[1];
      }
      d.Aim(eye, c, 5, 5);
      d.Press("Interact");
      EXPECT_TRUE(d.Obj("note_system")->activeSelf());
      d.Press("Interact");  // closes it
      d.Seconds(0.1f);
    }
  }
  EXPECT_GE(tried, 3);
}

std::string Str(const eng::Value& v, const char* key) {
  const eng::Value* f = v.Find(key);
  return f && f->IsString() ? f->AsString() : std::string();
}

std::string Vec(eng::Vec3 v) {
  char b[96];
  std::snprintf(b, sizeof b, "[%.5f, %.5f, %.5f]", v.x, v.y, v.z);
  return b;
}

// The same under the simulator, from an input script: three pauses and resumes, a note shown
// by its NoteScript and closed by "Interact", then the player stood facing an item a few
// degrees off, the aim probed, and one press.
TEST(DesktopPlay, UnderTheSimulatorThePointerFollowsThePanelsAndANearMissTakesAnItem) {
  for (int index : kChapters) {
    SCOPED_TRACE(testing::Message() << "build index " << index);
    // Where to stand, found on the chapter itself.
    std::string note, itemId;
    int itemNumber = -1;
    eng::Vec3 body, bodyEuler, cameraEuler;
    {
      Desk d(index);
      ASSERT_TRUE(d.loaded);
      note = d.All<NoteScript>().front()->gameObject().traceName();
      for (Item* item : d.All<Item>()) {
        eng::GameObject& o = item->gameObject();
        eng::Vec3 eye;
        if (o.GetComponent<InteractCallEvent>() || o.transform().parent() || !d.EyeFor(o, eye)) continue;
        d.Aim(eye, o.transform().position(), 5, 0);
        itemId = o.traceName();
        itemNumber = item->itemID;
        body = d.pc->transform().position();
        bodyEuler = d.pc->transform().eulerAngles();
        cameraEuler = d.pc->cameraTransform->eulerAngles();
        break;
      }
      ASSERT_FALSE(itemId.empty());
    }
    std::ostringstream script;
    script << R"({"dt": 0.02, "prefs": {"Dificuldade": 0}, "steps": [)";
    for (int i = 0; i < 6; ++i) script << R"({"at": )" << 4.0 + 0.4 * i << R"(, "press": "Pause"},)";
    script << R"({"at": 6.6, "call": "@)" << note << R"(:NoteScript", "op": "ShowNote"},)"
           << R"({"at": 6.8, "probe": "@camera:Interact", "field": "aimingAtUsable"},)"
           << R"({"at": 7.0, "press": "Interact"},)"
           << R"({"at": 7.5, "set": "@player:PlayerController", "field": "lockedMovement", "value": true},)"
           << R"({"at": 7.5, "set": "@player", "field": "position", "value": )" << Vec(body) << "},"
           << R"({"at": 7.5, "set": "@player", "field": "rotation", "value": )" << Vec(bodyEuler) << "},"
           << R"({"at": 7.5, "set": "@camera", "field": "rotation", "value": )" << Vec(cameraEuler) << "},"
           << R"({"at": 7.7, "probe": "@camera:Interact", "field": "aimingAtUsable"},)"
           << R"({"at": 7.8, "press": "Interact"},)"
           << R"({"at": 8.0, "probe": "@player:Inventory", "field": "CurrentItemID"}]})";
    const std::string dir = ::testing::TempDir();
    const std::string scriptPath = dir + "desktop_" + std::to_string(index) + ".json";
    const std::string tracePath = dir + "desktop_" + std::to_string(index) + ".jsonl";
    std::ofstream(scriptPath) << script.str();
    ASSERT_EQ(testsupport::RunSim(std::to_string(index) + " --script " + scriptPath + " --seconds 8.5", tracePath), 0);

    std::string cursor;  // H held, F free, in order
    std::vector<std::string> probes;
    bool noteShown = false, noteClosed = false;
    for (const eng::Value& v : testsupport::ReadTrace(tracePath)) {
      const std::string ev = Str(v, "ev");
      if (ev == "cursor") cursor += v.Find("locked")->AsBool() ? 'H' : 'F';
      if (ev == "active" && Str(v, "object") == "note_system") (v.Find("value")->AsBool() ? noteShown : noteClosed) = true;
      if (ev == "probe") probes.push_back(v.Find("value")->ToJson());
    }
    EXPECT_EQ(cursor, "HFHFHFHFH") << "held at the start, freed and held again by each pause and by the note";
    EXPECT_TRUE(noteShown);
    EXPECT_TRUE(noteClosed);
    ASSERT_EQ(probes.size(), 3u);
    EXPECT_EQ(probes[0], "false") << "no aim under the note";
    EXPECT_EQ(probes[1], "true") << "aiming at " << itemId << ", 5 degrees off";
    EXPECT_EQ(probes[2], std::to_string(itemNumber)) << itemId << " taken at the first press";
  }
}

}  // namespace
