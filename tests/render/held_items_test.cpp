// Each pickup of every chapter held in the hand, drawn in the window's path: it shows at a
// hand's size in the lower right of the view (neither a speck nor a slab running off the
// screen), its pixels told by a picture in which only the item glows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/engine.h"
#include "platform/lights.h"
#include "platform/meshes.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "player/inventory.h"
#include "player/item.h"
#include "render/presenter.h"
#include "render/window.h"
#include "render_window.h"

namespace {

constexpr int kW = 480, kH = 270;

class HeldItems : public testrender::HiddenWindowSuite<kW, kH> {
 protected:
  void SetUp() override { ASSERT_TRUE(window_ && window_->isOpen()); }
  std::vector<unsigned char> Capture(eng::Engine& engine, render::Presenter& presenter) {
    engine.Frame(0.02f);
    presenter.Draw(engine, kW, kH);
    glFinish();
    return window_->ReadPixels(kW, kH);
  }
};


std::vector<eng::MeshRenderer*> Shapes(eng::GameObject& item) {
  std::vector<eng::MeshRenderer*> shapes;
  std::vector<eng::GameObject*> open{&item};
  while (!open.empty()) {
    eng::GameObject* o = open.back();
    open.pop_back();
    if (auto* r = o->GetComponent<eng::MeshRenderer>()) shapes.push_back(r);
    open.insert(open.end(), o->children().begin(), o->children().end());
  }
  return shapes;
}

TEST_F(HeldItems, EveryPickupShowsAtAHandsSizeInTheLowerRight) {
  for (const char* chapter : {"scenes/hospital.json", "scenes/woods.json", "scenes/crew_first_day.json",
                              "scenes/prison.json"}) {
    SCOPED_TRACE(chapter);
    const auto made = testrender::TestEngine(kW, kH, ::testing::TempDir());
    eng::Engine& engine = *made;
    engine.prefs().SetInt(eng::DisplaySettings::kRenderScaleKey, 100);
    render::Presenter presenter;
    std::string err;
    ASSERT_TRUE(presenter.Init(err)) << err;
    ASSERT_TRUE(engine.scenes().LoadFileNow(engine.files().ContentPath(chapter)));
    for (int i = 0; i < 170; ++i) engine.Frame(0.02f);  // past the lives screen
    // The panels over the view are left out: only the scene and the hand count.
    for (const char* panel : {"canvas"})
      if (auto* o = engine.scene()->FindById(panel)) o->SetActive(false);
    auto* inventory = engine.scene()->FindById("player")->GetComponent<Inventory>();
    std::vector<eng::GameObject*> items;
    for (eng::Component* c : engine.scene()->components())
      if (dynamic_cast<Item*>(c)) items.push_back(&c->gameObject());
    ASSERT_FALSE(items.empty());
    for (eng::GameObject* item : items) {
      SCOPED_TRACE(item->id());
      const bool active = item->activeSelf();
      item->SetActive(true);
      inventory->AddItem(item->GetComponent<Item>()->itemID, item);
      // With the lights out, the item glowing and then not: its pixels are those that changed.
      std::vector<std::pair<eng::Light*, float>> lights;
      for (eng::Component* c : engine.scene()->components())
        if (auto* l = dynamic_cast<eng::Light*>(c)) {
          lights.push_back({l, l->intensity});
          l->intensity = 0;
        }
      const std::vector<unsigned char> dark = Capture(engine, presenter);
      std::vector<std::pair<eng::MeshRenderer*, eng::Color>> glow;
      for (eng::MeshRenderer* r : Shapes(*item)) {
        glow.push_back({r, r->emission});
        r->emission = {1, 0, 0, 1};
      }
      const std::vector<unsigned char> lit = Capture(engine, presenter);
      for (auto& [r, e] : glow) r->emission = e;
      for (auto& [l, intensity] : lights) l->intensity = intensity;
      int n = 0, x0 = kW, x1 = -1, y0 = kH, y1 = -1;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
          // Red rose, the rest did not: the item (anything else that moved changes every channel).
          if (lit[i] < dark[i] + 100 || lit[i + 1] > dark[i + 1] + 20 || lit[i + 2] > dark[i + 2] + 20) continue;
          ++n;
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);  // rows from the top
          y1 = std::max(y1, y);
        }
      const double share = static_cast<double>(n) / (kW * kH);
      EXPECT_GT(share, 0.002) << "too small to tell";
      EXPECT_LT(share, 0.08) << "a slab over the view";
      EXPECT_GT((x0 + x1) / 2, kW / 2) << "in the right hand";
      EXPECT_GT((y0 + y1) / 2, kH / 2) << "low in the view";
      EXPECT_GT(y0, kH / 4) << "reaching up across the view";
      EXPECT_LT(x1 - x0, kW / 3) << "running across the view";
      inventory->DropItem();
      item->SetActive(active);
    }
    presenter.Release();
  }
}

}  // namespace
