/*
 * Keeps a set of on-screen controls large enough to touch and away from the screen's edges. Awake
 * records the designer's sizes and places; each frame Update sets visibility and calls Layout only
 * when LaidOut finds a difference. Layout computes from the recorded design, not from the current
 * rectangles, so repeated layouts do not compound the growth.
 */
#include "player/touch_controls.h"

#include <algorithm>

#include "platform/engine.h"
#include "player/player_controller.h"

void TouchControls::Reflect(eng::TypeBuilder<TouchControls>& t) {
  t.field("controls", &TouchControls::controls)
      .field("buttons", &TouchControls::buttons)
      .field("touchOnly", &TouchControls::touchOnly)
      .field("player", &TouchControls::player)
      .field("minMillimetres", &TouchControls::minMillimetres)
      .field("edgeMillimetres", &TouchControls::edgeMillimetres);
}
ENG_REGISTER_COMPONENT(TouchControls);

namespace {
constexpr float kMillimetresPerInch = 25.4f;
}

// Has to read the rectangles before the first Layout changes them, since every later layout scales
// from these values.
void TouchControls::Awake() {
  design_.clear();
  for (const auto& r : controls)
    if (r) design_.push_back({r, r->sizeDelta, r->anchoredPosition});
}

void TouchControls::Update() {
  if (buttons && player) {
    const bool show = !player->locked;
    if (buttons->activeSelf() != show) buttons->SetActive(show);
  }
  const bool touch = engine().input().lastDevice() == eng::InputDevice::Touch;
  for (const auto& o : touchOnly)
    if (o && o->activeSelf() != touch) o->SetActive(touch);
  if (!LaidOut()) Layout();
}

// Exact float comparison works here because Layout stores the very values it used and the ones it
// read back from the rectangles. The -1 width in a fresh Made forces the first layout.
bool TouchControls::LaidOut() const {
  eng::Engine& e = engine();
  if (made_.width != e.screenWidth() || made_.height != e.screenHeight() || made_.ppi != e.device().pixelsPerInch() ||
      made_.minMm != minMillimetres || made_.edgeMm != edgeMillimetres || madeSize_.size() != design_.size())
    return false;
  for (size_t i = 0; i < design_.size(); ++i) {
    const eng::UIRect* r = design_[i].rect.get();
    if (r && (r->sizeDelta != madeSize_[i] || r->anchoredPosition != madePosition_[i])) return false;
  }
  return true;
}

void TouchControls::Layout() {
  const float ppi = engine().device().pixelsPerInch();
  made_ = {engine().screenWidth(), engine().screenHeight(), ppi, minMillimetres, edgeMillimetres};
  madeSize_.resize(design_.size());
  madePosition_.resize(design_.size());
  // Canvas units per millimetre on this screen, per control (controls may sit on different canvases).
  auto unitsPerMm = [ppi](const eng::UIRect& r) {
    eng::Canvas* c = r.canvas();
    const float s = c ? c->ScaleFactor() : 1.0f;
    return ppi > 0 && s > 0 ? ppi / kMillimetresPerInch / s : 0.0f;
  };
  std::vector<float>& grow = grow_;
  grow.assign(design_.size(), 1.0f);
  float most = 1;
  for (size_t i = 0; i < design_.size(); ++i) {
    eng::UIRect* r = design_[i].rect.get();
    if (!r) continue;
    const float side = std::min(design_[i].size.x, design_[i].size.y);
    const float need = minMillimetres * unitsPerMm(*r);
    // A shorter side of 30 units that needs 45 grows by 1.5. A side of zero keeps factor 1, which
    // avoids dividing by it.
    if (side > 0 && need > side) grow[i] = need / side;
    most = std::max(most, grow[i]);
  }
  layoutScale_ = most;
  for (size_t i = 0; i < design_.size(); ++i) {
    eng::UIRect* r = design_[i].rect.get();
    if (!r) continue;
    r->sizeDelta = design_[i].size * grow[i];
    r->anchoredPosition = design_[i].position * grow[i];
    // Clear of the edges: a rounded corner or a bezel swallows the outermost pixels.
    const float edge = edgeMillimetres * unitsPerMm(*r);
    eng::Canvas* c = r->canvas();
    eng::Rect at;
    if (edge <= 0 || !c || !r->CanvasRect(at)) continue;
    const eng::Rect screen = c->CanvasRect();
    eng::Vec2 shift{0, 0};
    // With a screen from 0 to 800 and a margin of 15, a control at 5 moves by +10, and one
    // spanning 760 to 800 moves by -15. The low edge is tested first, so a control too large for
    // both margins is aligned to that one.
    if (at.x < screen.x + edge) shift.x = screen.x + edge - at.x;
    else if (at.x + at.width > screen.x + screen.width - edge) shift.x = screen.x + screen.width - edge - at.x - at.width;
    if (at.y < screen.y + edge) shift.y = screen.y + edge - at.y;
    else if (at.y + at.height > screen.y + screen.height - edge) shift.y = screen.y + screen.height - edge - at.y - at.height;
    r->anchoredPosition += shift;
  }
  // Read back after the edge shift, so that LaidOut compares against the final places and does not
  // ask for a new layout every frame.
  for (size_t i = 0; i < design_.size(); ++i)
    if (const eng::UIRect* r = design_[i].rect.get()) {
      madeSize_[i] = r->sizeDelta;
      madePosition_[i] = r->anchoredPosition;
    }
}
