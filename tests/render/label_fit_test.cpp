// Every label of every scene of the build list, in each language, on a desktop
// window and on a phone held either way: its text, broken into lines as the
// label draws it, fits its rectangle (no word wider, no more lines than its
// height holds), and no two labels showing on the same panel draw over each
// other. The menu's chapter and difficulty descriptions are measured for
// every choice, and each explanation of its options. Text is measured with the shipped font; no display is needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/shipped_game.h"
#include "flow/game_controll.h"
#include "flow/main_menu_manager_script.h"
#include "flow/option_help.h"
#include "platform/ui.h"
#include "render/font.h"

namespace {

struct Screen {
  const char* name;
  float width, height, ppi;
};
constexpr Screen kScreens[] = {{"1280x720 window", 1280, 720, 0},
                               {"2400x1080 phone", 2400, 1080, 400},
                               {"1080x2400 phone", 1080, 2400, 400}};

// A label's drawn text, in screen pixels: its box and whether it fits its rectangle.
struct Drawn {
  const eng::Label* label;
  eng::Rect box;
  std::string fault;  // empty when it fits
};

Drawn Measure(render::FontCache& fonts, eng::Engine& engine, const eng::Label& label) {
  Drawn d{&label, {}, ""};
  const auto* rect = label.gameObject().GetComponent<eng::UIRect>();
  eng::Rect r;
  if (!rect || !rect->ScreenRect(r)) return d;
  const eng::Canvas* canvas = rect->canvas();
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  render::FontFace* face = fonts.Face(engine, label.font);
  if (!face) {
    d.fault = "no font";
    return d;
  }
  const int pixels = std::max(1, static_cast<int>(std::lround(std::max(1.0f, label.fontSize * scale))));
  float ascent, descent, gap;
  render::FontCache::Metrics(*face, static_cast<float>(pixels), ascent, descent, gap);
  const float lineH = ascent - descent + gap;
  std::vector<render::FontCache::Line> lines;
  render::FontCache::WrapLines(*face, render::DecodeUtf8(label.text()), pixels, r.width, lines);
  float widest = 0;
  for (const auto& l : lines) widest = std::max(widest, l.width);
  const float height = lineH * static_cast<float>(lines.size());
  const float x = label.alignment == 1 ? r.x + (r.width - widest) / 2 : label.alignment == 2 ? r.x + r.width - widest : r.x;
  const float shown = std::min(height, r.height);
  d.box = {x, label.verticalAlignment == 1 ? r.y + r.height - shown : r.y + (r.height - shown) / 2, widest, shown};
  // On a round button the text keeps inside the circle (the ellipse in the rectangle).
  const eng::GameObject* parent = label.gameObject().parent();
  const auto* round = parent ? parent->GetComponent<eng::Image>() : nullptr;
  if (round && round->shape == 1 && widest > 0) {
    const float rx = r.width / 2, ry = r.height / 2;
    const float cx = d.box.width / 2, cy = d.box.height / 2;
    if (cx * cx / (rx * rx) + cy * cy / (ry * ry) > 1.0f)
      d.fault = "leaves its round button (" + std::to_string(static_cast<int>(widest)) + " x " +
                std::to_string(static_cast<int>(d.box.height)) + " px in a circle " + std::to_string(static_cast<int>(r.width)) + " across)";
  }
  if (!d.fault.empty()) return d;
  if (widest > r.width + 1)
    d.fault = "a word " + std::to_string(static_cast<int>(widest)) + " px wide in " + std::to_string(static_cast<int>(r.width));
  else if (height > r.height + 1)
    d.fault = std::to_string(lines.size()) + " lines, " + std::to_string(static_cast<int>(height)) + " px tall in " +
              std::to_string(static_cast<int>(r.height));
  return d;
}

// The panel (or canvas) a label is drawn on: labels on different ones may lie over each other.
const eng::GameObject* Sheet(const eng::GameObject* o) {
  for (const eng::GameObject* p = o->parent(); p; p = p->parent())
    if (p->GetComponent<eng::Panel>() || p->GetComponent<eng::Canvas>()) return p;
  return nullptr;
}

bool Overlap(const eng::Rect& a, const eng::Rect& b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 1 && h > 1;
}

// The faults of the labels now in the scene.
std::vector<std::string> Faults(render::FontCache& fonts, shipped::Game& g) {
  std::vector<Drawn> shown;
  std::vector<std::string> out;
  for (eng::Component* c : g.engine.scene()->components()) {
    auto* label = dynamic_cast<eng::Label*>(c);
    if (!label || label->text().empty()) continue;
    Drawn d = Measure(fonts, g.engine, *label);
    const std::string name = label->gameObject().traceName();
    if (!d.fault.empty()) out.push_back(name + " \"" + label->text() + "\": " + d.fault);
    if (label->gameObject().activeInHierarchy() && label->color.a > 0) shown.push_back(d);
  }
  // A label's text over a button or a slider it is not on (a slider's knob stands out of its
  // rectangle by half its size at either end).
  for (eng::Component* c : g.engine.scene()->components()) {
    auto* button = dynamic_cast<eng::Button*>(c);
    auto* slider = dynamic_cast<eng::Slider*>(c);
    if ((!button && !slider) || !c->gameObject().activeInHierarchy()) continue;
    const auto* rect = c->gameObject().GetComponent<eng::UIRect>();
    eng::Rect r;
    if (!rect || !rect->ScreenRect(r)) continue;
    if (slider) {
      r.x -= r.height * 0.45f;
      r.width += r.height * 0.9f;
    }
    for (const Drawn& d : shown) {
      const eng::GameObject& o = d.label->gameObject();
      bool on = false;
      for (const eng::GameObject* p = &o; p && !on; p = p->parent()) on = p == &c->gameObject();
      if (on || Sheet(&o) != Sheet(&c->gameObject()) || !Overlap(d.box, r)) continue;
      out.push_back(o.traceName() + " \"" + d.label->text() + "\" over the control " + c->gameObject().traceName());
    }
  }
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const eng::GameObject& a = shown[i].label->gameObject();
      const eng::GameObject& b = shown[j].label->gameObject();
      if (Sheet(&a) != Sheet(&b) || !Overlap(shown[i].box, shown[j].box)) continue;
      out.push_back(a.traceName() + " \"" + shown[i].label->text() + "\" over " + b.traceName() + " \"" +
                    shown[j].label->text() + "\"");
    }
  return out;
}

void Expect(render::FontCache& fonts, shipped::Game& g, const std::string& where) {
  for (const std::string& f : Faults(fonts, g)) ADD_FAILURE() << where << ": " << f;
}

// Each line of the scene's option explanations, shown in turn.
void ExpectEveryExplanation(render::FontCache& fonts, shipped::Game& g, const std::string& where) {
  for (eng::Component* c : g.engine.scene()->components()) {
    auto* help = dynamic_cast<OptionHelp*>(c);
    if (!help || !help->gameObject().activeInHierarchy()) continue;
    for (const OptionHelpRow& row : help->options) {
      help->Explain(row.option);
      Expect(fonts, g, where + ", " + row.option + " explained");
    }
  }
}

TEST(LabelFit, EveryLabelOfEverySceneFitsInEachLanguageAndScreen) {
  for (const char* language : {"en", "pt", "es"}) {
    for (const Screen& screen : kScreens) {
      shipped::Game probe(language);
      for (const eng::BuildEntry& entry : probe.engine.scenes().buildList()) {
        const std::string where = entry.name + ", " + language + ", " + screen.name;
        shipped::Game g(language);
        g.engine.device().SetPixelsPerInch(screen.ppi);
        g.engine.SetScreenSize(screen.width, screen.height);
        // The first-launch screens are measured on their own below; here they would hide the menu.
        for (const char* key : {"BrightnessCalibrated", "ShownMainMessage", "ShownDevMessage2"})
          g.engine.prefs().SetInt(key, 1);
        g.Load(entry.index);
        render::FontCache fonts;
        // The first frames (the texts the scene's start sets), then a while in.
        g.Seconds(0.5f);
        Expect(fonts, g, where + " at start");
        g.Seconds(4.0f);
        Expect(fonts, g, where + " 4 s in");
        // Three lines of captions at once, with the objective and the first-minute goal: the captions
        // cover neither.
        if (eng::GameObject* captions = g.Obj("captions_panel")) {
          captions->SetActive(true);
          g.Get<eng::Label>("captions_text")->SetText(
              "Footsteps, close, on your left\nA door opens, ahead of you\nWhispers, behind you");
          eng::Rect cr, pr;
          ASSERT_TRUE(captions->GetComponent<eng::UIRect>()->ScreenRect(cr));
          for (const char* id : {"goal_panel", "objective_panel"}) {
            eng::GameObject* panel = g.Obj(id);
            if (!panel) continue;
            panel->SetActive(true);
            if (panel->activeInHierarchy() && panel->GetComponent<eng::UIRect>()->ScreenRect(pr) && Overlap(cr, pr))
              ADD_FAILURE() << where << ": the captions cover " << id;
          }
          Expect(fonts, g, where + ", captions");
          captions->SetActive(false);
        }
        if (auto* gc = g.Get<GameControll>("gc")) {
          // The panels a player opens: the pause menu, the help.
          gc->PauseGame();
          g.Seconds(0.1f);
          Expect(fonts, g, where + ", paused");
          gc->PauseGame();
          gc->OpenTips();
          g.Seconds(0.1f);
          Expect(fonts, g, where + ", help");
          gc->CloseTips();
        }
        if (auto* menu = g.Get<MainMenuManagerScript>("menu")) {
          for (const char* screenId : {"brightnessScreen", "mainMessage", "devMessage"})
            if (eng::GameObject* o = g.Obj(screenId)) {
              o->SetActive(true);
              Expect(fonts, g, where + ", " + screenId);
              o->SetActive(false);
            }
          menu->OpenQuality();
          g.Seconds(1.0f);
          Expect(fonts, g, where + ", settings");
          ExpectEveryExplanation(fonts, g, where + ", settings");
          menu->CloseQuality();
          menu->OpenGamePanel();
          g.Seconds(1.0f);
          ExpectEveryExplanation(fonts, g, where + ", chapters");
          for (int chapter = 0; chapter < 4; ++chapter)
            for (int difficulty = 0; difficulty < 3; ++difficulty) {
              menu->ChangeChapter(chapter);
              menu->ChangeDifficulty(difficulty);
              Expect(fonts, g, where + ", chapter " + std::to_string(chapter) + ", difficulty " + std::to_string(difficulty));
            }
        }
      }
    }
  }
}

}  // namespace
