// Every slider, button and on-screen button of every shipped scene takes a pointer: down,
// drag and up reach it at the screen sizes the game meets (a desktop window, a phone held
// sideways and upright). Each control is shown on its own (the panels over it switched off,
// its panels' animators held) so the check is about the control itself, not about which
// panel happens to be open.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/animation.h"
#include "shipped_game.h"
#include "platform/registry.h"
#include "platform/scene.h"
#include "platform/scenes.h"
#include "platform/ui.h"

namespace {

using shipped::kDt;

struct ScreenSize {
  float w, h;
};
const ScreenSize kScreens[] = {{1280, 720}, {2400, 1080}, {1080, 2400}};

// Switches everything off that could lie over `o` (the siblings of it and of each of its
// ancestors, and the other top-level objects) and switches its own chain on; the
// destructor puts every flag back.
class Isolate {
 public:
  Isolate(eng::Scene& scene, eng::GameObject& o) {
    for (eng::GameObject* a = &o; a; a = a->parent()) {
      std::vector<eng::GameObject*> siblings;
      if (a->parent()) {
        siblings = a->parent()->children();
      } else {
        for (const auto& r : scene.objects())
          if (!r->parent()) siblings.push_back(r.get());
      }
      for (eng::GameObject* s : siblings)
        if (s != a) Set(*s, false);
    }
    std::vector<eng::GameObject*> chain;
    for (eng::GameObject* a = &o; a; a = a->parent()) chain.push_back(a);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      Set(**it, true);
      // A panel's animator would switch its body back to where the panel's state has it.
      for (const auto& c : (*it)->components())
        if (dynamic_cast<eng::Animator*>(c.get()) && c->enabled()) {
          c->SetEnabled(false);
          paused_.push_back(eng::Ref<eng::Component>(c.get()));
        }
    }
  }
  ~Isolate() {
    for (auto it = changed_.rbegin(); it != changed_.rend(); ++it)
      if (it->first) it->first->SetActive(it->second);
    for (auto& c : paused_)
      if (c) c->SetEnabled(true);
  }

 private:
  void Set(eng::GameObject& o, bool on) {
    if (o.activeSelf() == on) return;
    changed_.push_back({eng::Ref<eng::GameObject>(&o), o.activeSelf()});
    o.SetActive(on);
  }
  std::vector<std::pair<eng::Ref<eng::GameObject>, bool>> changed_;
  std::vector<eng::Ref<eng::Component>> paused_;
};

bool Within(const eng::GameObject* hit, const eng::GameObject& control) {
  for (; hit; hit = hit->parent())
    if (hit == &control) return true;
  return false;
}

class ShippedControls : public ::testing::Test, protected shipped::Game {
 protected:
  void Pointer(eng::Input::PointerEventIn::Kind kind, eng::Vec2 at) {
    engine.input().QueuePointer(kind, 0, at);
    engine.Frame(kDt);
  }
};

TEST_F(ShippedControls, EverySliderAndButtonTakesThePointer) {
  using K = eng::Input::PointerEventIn;
  int sliders = 0, buttons = 0, inputButtons = 0;
  for (const eng::BuildEntry& entry : engine.scenes().buildList()) {
    ASSERT_TRUE(engine.scenes().LoadNow(entry) && engine.scene()) << entry.file;
    // Past a chapter's lives screen, when the player is free and the touch buttons show.
    for (int i = 0; i < 200; ++i) engine.Frame(kDt);
    eng::Scene& scene = *engine.scene();
    auto* ui = scene.GetSystem<eng::UiSystem>();
    ASSERT_NE(ui, nullptr);
    std::vector<eng::Component*> controls;
    for (eng::Component* c : scene.components())
      if (dynamic_cast<eng::Slider*>(c) || dynamic_cast<eng::Button*>(c) || dynamic_cast<eng::InputButton*>(c))
        controls.push_back(c);
    for (const ScreenSize& screen : kScreens) {
      engine.SetScreenSize(screen.w, screen.h);
      for (eng::Component* c : controls) {
        eng::GameObject& o = c->gameObject();
        const std::string where = entry.file + " " + o.traceName() + " at " + std::to_string(int(screen.w)) + "x" +
                                  std::to_string(int(screen.h));
        Isolate alone(scene, o);
        auto* rect = o.GetComponent<eng::UIRect>();
        eng::Rect r;
        ASSERT_TRUE(rect && rect->ScreenRect(r)) << where;
        const eng::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
        EXPECT_TRUE(Within(ui->Raycast(centre), o)) << where << ": the pointer misses it";

        if (auto* slider = dynamic_cast<eng::Slider*>(c)) {
          ++sliders;
          const float before = slider->value();
          Pointer(K::Down, {r.x + r.width * 0.25f, centre.y});
          Pointer(K::Drag, {r.x + r.width * 0.75f, centre.y + r.height});  // a finger drifts off the bar
          float want = slider->minValue + 0.75f * (slider->maxValue - slider->minValue);
          if (slider->wholeNumbers) want = std::round(want);
          if (!slider->interactable) want = before;
          EXPECT_NEAR(slider->value(), want, 0.02f * (slider->maxValue - slider->minValue)) << where;
          Pointer(K::Up, {r.x + r.width * 0.75f, centre.y});
          slider->SetValue(before);
        } else if (auto* button = dynamic_cast<eng::Button*>(c)) {
          ++buttons;
          // Count the click in place of the scene's calls (which would load scenes, quit...).
          static int clicks;
          static const eng::OpInfo count{"Count", {}, {}, [](eng::Component*, const eng::Value&) { ++clicks; }};
          clicks = 0;
          eng::Event wired = std::move(button->onClick);
          button->onClick = eng::Event{{eng::EventCall{eng::Ref<eng::Component>(button), &count, eng::Value()}}};
          const bool wasInteractable = button->interactable;
          button->interactable = true;
          Pointer(K::Down, centre);
          Pointer(K::Drag, {centre.x + 2, centre.y});
          Pointer(K::Up, {centre.x + 2, centre.y});
          EXPECT_EQ(clicks, 1) << where;
          button->interactable = wasInteractable;
          button->onClick = std::move(wired);
        } else if (auto* input = dynamic_cast<eng::InputButton*>(c)) {
          ++inputButtons;
          Pointer(K::Down, centre);
          engine.Frame(kDt);
          EXPECT_TRUE(engine.input().GetButtonDown(input->buttonName)) << where;
          Pointer(K::Up, centre);
        }
      }
    }
    engine.SetScreenSize(1280, 720);
  }
  // The pause menu's two sliders in each chapter, the menu's and chapters' loading bars.
  EXPECT_GE(sliders, 5 * 3);
  EXPECT_GT(buttons, 0);
  EXPECT_GT(inputButtons, 0);
}

}  // namespace
