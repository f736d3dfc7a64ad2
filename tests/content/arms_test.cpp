// The player's arms in every chapter: the object tree under the camera, the flashlight option
// switching the arms with the torch and its light, every camera clip finding what it moves and
// swaying the arms, the arms staying inside the player's capsule (so a wall never cuts them), and
// the held item in the right hand until it is dropped or used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/content_game.h"
#include "enemies/difficulty_script.h"
#include "platform/animation.h"
#include "platform/animation_clip.h"
#include "platform/camera.h"
#include "platform/lights.h"
#include "platform/math.h"
#include "platform/meshes.h"
#include "platform/model_file.h"
#include "platform/physics.h"
#include "player/inventory.h"
#include "player/item.h"
#include "world/staging/flashlight_script.h"

namespace {

using contenttest::Game;

struct Chapter {
  int index;
  const char* name;
};
constexpr Chapter kChapters[] = {{2, "hospital"}, {3, "woods"}, {4, "crew"}, {5, "prison"}};
constexpr const char* kArms = "Camera/ArmsAndFlash";

// The clip paths of the hand anchors the items hang at ("Camera/hand0", ...).
std::vector<std::string> HandPaths(Game& g) {
  std::vector<std::string> paths;
  for (const auto& anchor : g.Get<Inventory>("player")->handsPos)
    if (anchor) paths.push_back("Camera/" + anchor->gameObject().name());
  return paths;
}

// How far the looping clips (idle, walk) move the object at `path` from where it rests.
float Sway(eng::ClipPlayer& clips, const std::string& path, eng::Vec3 rest) {
  float most = 0;
  for (const auto& clip : clips.clips.clips) {
    if (!clip->loop) continue;  // a catch drops the arms out of the view: the player is caught then
    for (const eng::ClipTrack& t : clip->tracks) {
      if (t.path != path || t.property != eng::ClipProperty::Position) continue;
      for (size_t k = 0; k + 2 < t.values.size(); k += 3)
        most = std::max(most, eng::Vec3::Distance(eng::Vec3(t.values[k], t.values[k + 1], t.values[k + 2]), rest));
    }
  }
  return most;
}

// The farthest vertex of the renderer's model from `eye`, and the nearest to `at`.
struct Reach {
  float farthest = 0, nearest = 1e9f;
};
Reach ModelReach(const eng::MeshRenderer& r, eng::Vec3 eye, eng::Vec3 at) {
  Reach out;
  const eng::Transform& t = r.transform();
  for (const eng::ModelPart& part : r.mesh()->parts)
    for (const eng::ModelVertex& v : part.vertices) {
      eng::Vec3 p = t.TransformPoint(eng::Vec3(v.pos[0], v.pos[1], v.pos[2]));
      out.farthest = std::max(out.farthest, eng::Vec3::Distance(p, eye));
      out.nearest = std::min(out.nearest, eng::Vec3::Distance(p, at));
    }
  return out;
}

// Runs `check` on each chapter, freshly loaded.
template <class Check>
void InEachChapter(Check check) {
  for (const Chapter& ch : kChapters) {
    SCOPED_TRACE(ch.name);
    Game g;
    ASSERT_TRUE(g.LoadIndex(ch.index));
    check(g);
  }
}

TEST(Arms, UnderTheCameraTheArmsCarryTheTorchAndItsLight) {
  InEachChapter([](Game& g) {
    eng::Transform& player = g.Obj("player")->transform();
    ASSERT_EQ(player.Find(kArms), &g.Obj("arms")->transform());
    EXPECT_EQ(player.Find("Camera/ArmsAndFlash/Torch"), &g.Obj("torch")->transform());
    eng::Transform* light = player.Find("Camera/ArmsAndFlash/Flashlight");
    ASSERT_EQ(light, &g.Obj("flashlight")->transform());
    EXPECT_NE(light->gameObject().GetComponent<eng::Light>(), nullptr);
    EXPECT_NE(light->gameObject().GetComponent<FlashlightScript>(), nullptr);
    for (const char* id : {"arms", "torch"}) {
      auto* r = g.Get<eng::MeshRenderer>(id);
      ASSERT_NE(r, nullptr) << id;
      EXPECT_NE(r->mesh(), nullptr) << id << ": its model loads";
    }
    // The beam leaves from the torch's lens, ahead of the torch's middle.
    eng::Vec3 lens = g.Obj("torch")->transform().InverseTransformPoint(light->position());
    EXPECT_NEAR(lens.z, 0.075f, 0.01f);
    EXPECT_LT(std::hypot(lens.x, lens.y), 0.01f);
  });
}

TEST(Arms, TheFlashlightOptionSwitchesTheArmsWithTheLightInEveryChapter) {
  struct Case {
    const char* name;
    int option;  // the stored "Flashlight_WakeUp"; -1 not stored
    bool forcedOff;  // the scene's TURN_FLASHLIGHT_OFF
    bool shown;
  };
  const Case cases[] = {{"on", 1, false, true},         {"never set: on", -1, false, true},
                        {"off", 0, false, false},       {"another value", 3, false, false},
                        {"forced off", 1, true, false}};
  for (const Chapter& ch : kChapters)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(ch.name) + ", " + c.name);
      Game g;
      if (c.option >= 0) g.engine.prefs().SetInt("Flashlight_WakeUp", c.option);
      ASSERT_TRUE(g.LoadIndex(ch.index));
      auto* difficulty = g.Get<DifficultyScript>("difficulty");
      ASSERT_NE(difficulty, nullptr);
      ASSERT_EQ(difficulty->ArmsAndFlash.get(), g.Obj("arms"));
      difficulty->TURN_FLASHLIGHT_OFF = c.forcedOff;
      g.Seconds(0.1f);
      EXPECT_EQ(g.Obj("arms")->activeSelf(), c.shown);
      EXPECT_EQ(g.Obj("torch")->activeInHierarchy(), c.shown);
      EXPECT_EQ(g.Get<eng::Light>("flashlight")->isActiveAndEnabled(), c.shown) << "the light goes with the arms";
      for (const auto& anchor : g.Get<Inventory>("player")->handsPos)
        EXPECT_TRUE(anchor->gameObject().activeInHierarchy()) << "the hand holds items either way";
    }
}

TEST(Arms, EveryCameraClipFindsWhatItMovesAndMovesTheArms) {
  InEachChapter([](Game& g) {
    auto* clips = g.Get<eng::ClipPlayer>("player");
    ASSERT_NE(clips, nullptr);
    ASSERT_GE(clips->clips.clips.size(), 5u);
    const std::vector<std::string> hands = HandPaths(g);
    ASSERT_GE(hands.size(), 1u);
    for (const auto& clip : clips->clips.clips) {
      SCOPED_TRACE(clip->name);
      bool arms = false;
      for (const eng::ClipTrack& t : clip->tracks) {
        EXPECT_NE(g.Obj("player")->transform().Find(t.path), nullptr) << t.path;
        arms |= t.path == kArms;
      }
      EXPECT_TRUE(arms) << "the clip leaves the arms where they are";
      for (const std::string& hand : hands)
        EXPECT_TRUE(std::any_of(clip->tracks.begin(), clip->tracks.end(),
                                [&](const eng::ClipTrack& t) { return t.path == hand; }))
            << hand << ": its item does not follow the arms";
    }
  });
}

TEST(Arms, TheArmsTorchAndHandsStayInsideThePlayersCapsule) {
  InEachChapter([](Game& g) {
    const float radius = g.Get<eng::CharacterMover>("player")->radius;
    auto& clips = *g.Get<eng::ClipPlayer>("player");
    const eng::Vec3 eye = g.Obj("camera")->transform().position();
    const float sway = Sway(clips, kArms, eng::Vec3::Zero());
    EXPECT_GT(sway, 0.0f) << "the arms bob";
    EXPECT_LT(sway, 0.02f);
    for (const char* id : {"arms", "torch"})
      EXPECT_LT(ModelReach(*g.Get<eng::MeshRenderer>(id), eye, eye).farthest + sway, radius)
          << id << " would show through a wall the player stands against";
    for (const std::string& path : HandPaths(g)) {
      SCOPED_TRACE(path);
      const eng::Transform& hand = *g.Obj("player")->transform().Find(path);
      EXPECT_LT(ModelReach(*g.Get<eng::MeshRenderer>("arms"), eye, hand.position()).nearest, 0.05f)
          << "the anchor is in a hand";
      EXPECT_LT(hand.localPosition().Length() + Sway(clips, path, hand.localPosition()), radius);
    }
  });
}

// The first object carrying an item in the scene, in sight.
eng::GameObject* AnItem(Game& g) {
  for (eng::Component* c : g.engine.scene()->components())
    if (dynamic_cast<Item*>(c) && c->gameObject().activeInHierarchy()) return &c->gameObject();
  return nullptr;
}

TEST(Arms, AHeldItemShowsInTheRightHandAndGoesWhenDroppedOrUsed) {
  InEachChapter([](Game& g) {
    g.Seconds(3.2f);  // past the lives screen
    eng::GameObject* item = AnItem(g);
    ASSERT_NE(item, nullptr);
    const std::string id = item->id();
    auto* inventory = g.Get<Inventory>("player");
    inventory->AddItem(item->GetComponent<Item>()->itemID, item);
    g.Seconds(0.2f);
    const eng::Transform& cam = g.Obj("camera")->transform();
    eng::Vec3 seen = cam.InverseTransformPoint(item->transform().position());
    EXPECT_GT(seen.x, 0.05f) << "on the right";
    EXPECT_LT(seen.y, 0.0f) << "low";
    const float half = std::tan(31.0f * eng::kDeg2Rad);  // half the camera's 62 degrees
    EXPECT_GT(seen.z, 0.05f);
    EXPECT_LT(-seen.y, seen.z * half) << "in the view";
    EXPECT_LT(ModelReach(*g.Get<eng::MeshRenderer>("arms"), item->transform().position(), item->transform().position())
                  .nearest,
              0.06f)
        << "held in the right hand";
    EXPECT_TRUE(item->activeInHierarchy());

    // Dropped: out of the hand, let go ahead of the player and clear of the capsule.
    inventory->DropItem();
    EXPECT_EQ(item->parent(), nullptr);
    eng::Vec3 away = item->transform().position() - g.Obj("player")->transform().position();
    EXPECT_GT(std::hypot(away.x, away.z), g.Get<eng::CharacterMover>("player")->radius);
    g.Seconds(0.5f);
    EXPECT_EQ(item->parent(), nullptr);

    // Used up: gone.
    inventory->AddItem(item->GetComponent<Item>()->itemID, item);
    inventory->RemoveItem();
    g.Seconds(0.1f);
    EXPECT_EQ(g.Obj(id), nullptr);
    EXPECT_EQ(inventory->currentItem(), nullptr);
    EXPECT_TRUE(g.Clean(g.engine.scene()->name()));
  });
}

// Every pickup of every chapter, held: each corner of its shapes (each vertex of a model)
// inside the player's capsule with room for the arms' sway (a wall the player stands against
// never cuts it) and ahead of the near plane; seen at a hand's size, neither a speck nor a
// slab across the view; its size in the world given back when it is dropped.
TEST(Arms, EveryPickupIsHeldAtAHandsSizeInsideTheCapsule) {
  InEachChapter([](Game& g) {
    g.Seconds(3.2f);
    const float radius = g.Get<eng::CharacterMover>("player")->radius;
    auto* inventory = g.Get<Inventory>("player");
    const eng::Transform& cam = g.Obj("camera")->transform();
    const eng::Camera* camera = g.Get<eng::Camera>("camera");
    std::vector<eng::GameObject*> items;
    for (eng::Component* c : g.engine.scene()->components())
      if (dynamic_cast<Item*>(c)) items.push_back(&c->gameObject());
    ASSERT_FALSE(items.empty());
    for (eng::GameObject* item : items) {
      SCOPED_TRACE(item->id());
      const eng::Vec3 size = item->transform().lossyScale();
      inventory->AddItem(item->GetComponent<Item>()->itemID, item);
      g.Seconds(0.04f);
      const eng::Vec3 eye = cam.position();
      float reach = 0, nearest = 1e9f, left = 1e9f, right = -1e9f, low = 1e9f, high = -1e9f;
      auto corner = [&](eng::Vec3 world) {
        reach = std::max(reach, std::hypot(world.x - eye.x, world.z - eye.z));
        const eng::Vec3 v = cam.InverseTransformPoint(world);
        nearest = std::min(nearest, v.z);
        if (v.z <= 0) return;
        left = std::min(left, v.x / v.z);
        right = std::max(right, v.x / v.z);
        low = std::min(low, v.y / v.z);
        high = std::max(high, v.y / v.z);
      };
      std::vector<eng::MeshRenderer*> shapes;
      std::vector<eng::GameObject*> open{item};
      while (!open.empty()) {
        eng::GameObject* o = open.back();
        open.pop_back();
        if (auto* r = o->GetComponent<eng::MeshRenderer>()) shapes.push_back(r);
        open.insert(open.end(), o->children().begin(), o->children().end());
      }
      ASSERT_FALSE(shapes.empty());
      for (eng::MeshRenderer* r : shapes) {
        const eng::Transform& t = r->transform();
        if (r->mesh()) {
          for (const eng::ModelPart& part : r->mesh()->parts)
            for (const eng::ModelVertex& v : part.vertices) corner(t.TransformPoint({v.pos[0], v.pos[1], v.pos[2]}));
          continue;
        }
        const bool tall = r->primitive == eng::Primitive::Cylinder || r->primitive == eng::Primitive::Capsule;
        for (int k = 0; k < 8; ++k)
          corner(t.TransformPoint({k & 1 ? 0.5f : -0.5f, (k & 2 ? 0.5f : -0.5f) * (tall ? 2 : 1), k & 4 ? 0.5f : -0.5f}));
      }
      EXPECT_LT(reach, radius - 0.03f) << "a wall the player stands against would cut it";
      EXPECT_GT(nearest, camera->nearClipPlane + 0.02f) << "the near plane would cut it";
      // Degrees across the view (the camera's 62 degrees high, a 16:9 picture), of the part
      // in it (a long tool's handle may run down out of the view, past the fist).
      const float half = std::tan(camera->fieldOfView * 0.5f * eng::kDeg2Rad);
      left = std::max(left, -half * 16 / 9);
      right = std::min(right, half * 16 / 9);
      low = std::max(low, -half);
      high = std::min(high, half);
      const float wide = (std::atan(right) - std::atan(left)) / eng::kDeg2Rad;
      const float tall = (std::atan(high) - std::atan(low)) / eng::kDeg2Rad;
      EXPECT_LT(std::max(wide, tall), 40.0f) << "a slab across the view";
      EXPECT_GT(std::max(wide, tall), 4.0f) << "too small to tell";
      inventory->DropItem();
      const eng::Vec3 back = item->transform().lossyScale();
      EXPECT_NEAR(back.x, size.x, 1e-4f);
      EXPECT_NEAR(back.y, size.y, 1e-4f);
      EXPECT_NEAR(back.z, size.z, 1e-4f);
    }
  });
}

}  // namespace
