/*
 * Computes interface rectangles, holds the behaviour of labels, sliders and buttons, and delivers
 * pointer events to them. Layout works in canvas units, derived from the parent chain on request,
 * and is multiplied by the canvas scale to get pixels. In the Interface phase the system takes
 * queued pointer events, finds the object under a press by raycast and climbs to the nearest one
 * with an active handler. That object is remembered per pointer id, so later drags and the release
 * go to it wherever the pointer is by then.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/registry.h"

namespace eng {

// ---- Canvas and rectangles ------------------------------------------------------

float Canvas::ScaleFactor() const {
  Engine& e = engine();
  float sw = referenceResolution.x > 0 ? e.screenWidth() / referenceResolution.x : 1.0f;
  float sh = referenceResolution.y > 0 ? e.screenHeight() / referenceResolution.y : 1.0f;
  // The logarithms below need positive factors; a window without size gets scale 1.
  if (sw <= 0 || sh <= 0) return 1.0f;
  float m = Clamp01(matchWidthOrHeight);
  // Blending the logarithms treats doubling and halving as equal and opposite: factors 2 and 0.5
  // at match 0.5 give 1, where a plain average would give 1.25.
  return std::exp2(Lerp(std::log2(sw), std::log2(sh), m));
}

Rect Canvas::CanvasRect() const {
  float s = ScaleFactor();
  return {0, 0, engine().screenWidth() / s, engine().screenHeight() / s};
}

// The search starts at the object itself, so the nearest canvas wins when canvases are nested.
Canvas* UIRect::canvas() const {
  for (GameObject* o = &gameObject(); o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

bool UIRect::CanvasRect(Rect& out) const {
  // An object that carries a canvas fills that canvas; its own anchors, size and offset are not
  // used.
  if (auto* own = gameObject().GetComponent<Canvas>()) {
    out = own->CanvasRect();
    return true;
  }
  GameObject* p = gameObject().parent();
  if (!p) return false;
  Rect pr;
  // Recurses up through the parents until one carries a canvas. A parent's rectangle is preferred
  // to its canvas, and a parent with neither breaks the chain, so the object has no rectangle.
  if (auto* prt = p->GetComponent<UIRect>()) {
    if (!prt->CanvasRect(pr)) return false;
  } else if (auto* c = p->GetComponent<Canvas>()) {
    pr = c->CanvasRect();
  } else {
    return false;
  }
  float minX = pr.x + pr.width * anchorMin.x, maxX = pr.x + pr.width * anchorMax.x;
  float minY = pr.y + pr.height * anchorMin.y, maxY = pr.y + pr.height * anchorMax.y;
  // sizeDelta is added to the span between the anchors. In a parent 800 wide, anchors 0 and 1 with
  // sizeDelta -20 give 780; both anchors at 0.5 with sizeDelta 200 give 200.
  float w = (maxX - minX) + sizeDelta.x;
  float h = (maxY - minY) + sizeDelta.y;
  // The pivot point is placed first and the corner derived from it. For that 200 wide rectangle
  // with pivot 0.5 and offset 10, the pivot is at 410 and the left edge at 310.
  float px = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
  float py = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
  out = {px - w * pivot.x, py - h * pivot.y, w, h};
  return true;
}

bool UIRect::ScreenRect(Rect& out) const {
  Canvas* c = canvas();
  if (!c || !CanvasRect(out)) return false;
  float s = c->ScaleFactor();
  out = {out.x * s, out.y * s, out.width * s, out.height * s};
  return true;
}

Vec2 UIRect::size() const {
  Rect r;
  // Without a canvas above there is no parent span to add, so the raw sizeDelta stands in for the
  // size.
  if (!CanvasRect(r)) return sizeDelta;
  return {r.width, r.height};
}

bool ScreenPointToLocalPointInRectangle(const UIRect& rect, Vec2 screen, Vec2& local) {
  Canvas* c = rect.canvas();
  Rect r;
  if (!c || !rect.CanvasRect(r)) return false;
  float s = c->ScaleFactor();
  if (!(s > 0) || !std::isfinite(screen.x) || !std::isfinite(screen.y)) return false;
  Vec2 p = screen / s;
  // The result is in canvas units measured from the pivot, not from a corner: at scale 2, screen x
  // 900 is canvas x 450, which is 40 from a pivot at 410.
  local = {p.x - (r.x + r.width * rect.pivot.x), p.y - (r.y + r.height * rect.pivot.y)};
  return true;
}

// ---- Graphics ------------------------------------------------------------------

void Label::SetText(const std::string& s) {
  if (s == text_) return;
  text_ = s;
  // Text set while the scene loads is part of its initial state and is not traced; later changes
  // are.
  if (!scene().loading()) engine().trace().Begin("text").Str("object", gameObject().traceName()).Str("text", s).End();
}

const std::string& Label::designText(Language language) const {
  // A missing translation falls through to the English text.
  if (language == Language::Portuguese && !pt_.empty()) return pt_;
  if (language == Language::Spanish && !es_.empty()) return es_;
  return en_;
}

void Label::SetDesignText(Language language, const std::string& s) {
  (language == Language::Portuguese ? pt_ : language == Language::Spanish ? es_ : en_) = s;
  // During loading the shown text is chosen again after each language is set, so the order in
  // which they arrive does not matter. Afterwards the English text is shown at once whatever the
  // device language, while another language is shown only if it is the current one and is
  // otherwise just stored.
  const Language shown = engine().device().language();
  if (scene().loading()) SetText(designText(shown));
  else if (language == Language::English || language == shown) SetText(s);
}

// ---- Slider --------------------------------------------------------------------

void Slider::SetValue(float v) {
  if (maxValue > minValue) v = Clamp(v, minValue, maxValue);
  if (wholeNumbers) v = std::round(v);
  // Compared after clamping and rounding, so dragging on past the end of the slider, or within one
  // whole step, raises no further events.
  if (v == value_) return;
  value_ = v;
  if (!scene().loading()) onValueChanged.Invoke();
}

float Slider::normalizedValue() const {
  // An empty or reversed range reads as 0, which also avoids dividing by zero.
  return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.0f;
}

void Slider::SetFromPointer(const PointerEvent& e) {
  if (!interactable) return;
  auto* rect = gameObject().GetComponent<UIRect>();
  Vec2 local;
  if (!rect || !ScreenPointToLocalPointInRectangle(*rect, e.position, local)) return;
  Vec2 sz = rect->size();
  if (sz.x <= 0) return;
  // Adding the pivot's share turns the offset from the pivot into the distance from the left edge.
  // At width 200 and pivot 0.5, a local x of -50 becomes 50, a fraction of 0.25; on a range of 0
  // to 8 that sets 2.
  float n = Clamp01((local.x + sz.x * rect->pivot.x) / sz.x);
  SetValue(minValue + n * (maxValue - minValue));
}

void Slider::OnPointerDown(const PointerEvent& e) { SetFromPointer(e); }
void Slider::OnDrag(const PointerEvent& e) { SetFromPointer(e); }

// ---- Buttons -------------------------------------------------------------------

void Button::OnPointerDown(const PointerEvent&) { pressedInside_ = true; }

void Button::OnPointerUp(const PointerEvent& e) {
  // The release reaches the button that took the press even when the pointer has moved away, so
  // the rectangle is tested again here. A button whose rectangle cannot be computed clicks without
  // that test.
  if (!pressedInside_) return;
  pressedInside_ = false;
  auto* rect = gameObject().GetComponent<UIRect>();
  Rect r;
  if (rect && rect->ScreenRect(r) && !r.Contains(e.position)) return;  // released elsewhere
  Click();
}

void Button::Click() {
  // The checks sit here, not in the pointer code, so that a click made through the registered
  // "Click" operation obeys them too.
  if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

void InputButton::OnPointerDown(const PointerEvent&) {
  // Acts on the press itself, without waiting for a release as Button does.
  if (!buttonName.empty()) engine().input().PressButton(buttonName);
}

// ---- Pointer delivery -------------------------------------------------------------

namespace {

bool HasActiveHandler(const GameObject* o) {
  for (const auto& c : o->components())
    if (dynamic_cast<PointerHandler*>(c.get()) && c->isActiveAndEnabled()) return true;
  return false;
}

// A rectangle takes pointers when it shows a graphic that is a raycast target,
// or when it carries a control (slider, button, joystick) and no graphic: a
// control needs no image to be touched. A graphic with raycastTarget off opts
// its object out either way.
bool IsTarget(const GameObject* o) {
  // When a graphic is present it decides alone, even if the object also has a handler.
  if (auto* g = o->GetComponent<Graphic>()) return g->raycastTarget && g->isActiveAndEnabled();
  return HasActiveHandler(o);
}

void CollectTargets(GameObject* o, Vec2 screen, GameObject*& hit) {
  // An inactive or dying object hides its whole subtree from the pointer.
  if (!o->activeInHierarchy() || o->destroying()) return;
  if (IsTarget(o)) {
    if (auto* r = o->GetComponent<UIRect>()) {
      Rect sr;
      // Later finds overwrite earlier ones, so children win over their parent and later siblings
      // over earlier ones. Children are visited even if the parent's rectangle was missed, so one
      // that sticks out of its parent can still be hit.
      if (r->ScreenRect(sr) && sr.Contains(screen)) hit = o;
    }
  }
  for (GameObject* c : o->children()) CollectTargets(c, screen, hit);
}

// Lets a press on a plain graphic, such as a label inside a button, reach the control above it.
// The search includes the object itself.
GameObject* HandlerObject(GameObject* o) {
  for (; o; o = o->parent())
    if (HasActiveHandler(o)) return o;
  return nullptr;
}

template <class F>
void ForHandlers(GameObject* o, F&& f) {
  if (!o) return;
  // Copy first: a handler may add or remove components.
  PointerHandler* hs[8];
  size_t n = 0;
  for (const auto& c : o->components()) {
    auto* h = dynamic_cast<PointerHandler*>(c.get());
    // At most eight handlers of one object are called, in component order.
    if (h && c->isActiveAndEnabled() && n < 8) hs[n++] = h;
  }
  for (size_t i = 0; i < n; ++i) f(*hs[i]);
}

}  // namespace

GameObject* UiSystem::Raycast(Vec2 screen) const {
  std::vector<Canvas*> canvases;
  for (Component* c : scene().components())
    if (auto* cv = dynamic_cast<Canvas*>(c); cv && cv->isActiveAndEnabled()) canvases.push_back(cv);
  // Ascending order with the last hit winning puts the highest sortOrder on top. The sort is
  // stable, so canvases of equal order keep the scene's component order and the later one wins.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  GameObject* hit = nullptr;
  for (Canvas* cv : canvases) {
    // A canvas nested in another is drawn with its parent.
    bool nested = false;
    for (GameObject* p = cv->gameObject().parent(); p; p = p->parent())
      if (p->GetComponent<Canvas>()) nested = true;
    // Its objects are reached through the outer canvas's children. Visiting it again here would
    // let its own sortOrder lift it above other canvases.
    if (nested) continue;
    GameObject* h = nullptr;
    CollectTargets(&cv->gameObject(), screen, h);
    if (h) hit = h;
  }
  return hit;
}

void UiSystem::Step(FramePhase phase, float) {
  if (phase != FramePhase::Interface) return;
  auto& queue = scene().engine().input().queuedPointers();
  // Handlers may queue more (a script replay); take this frame's batch.
  for (size_t i = 0; i < queue.size(); ++i) Deliver(queue[i]);
  queue.clear();
}

void UiSystem::Deliver(const Input::PointerEventIn& in) {
  Input& input = scene().engine().input();
  auto find = [this](int id) {
    for (size_t i = 0; i < presses_.size(); ++i)
      if (presses_[i].id == id) return static_cast<int>(i);
    return -1;
  };
  PointerEvent e;
  e.pointerId = in.id;
  e.position = in.pos;
  switch (in.kind) {
    case Input::PointerEventIn::Down: {
      // The input state is updated before the handlers run, here and in the other two cases, so a
      // handler that reads it sees this event applied.
      input.PointerDown(in.id, in.pos);
      GameObject* target = HandlerObject(Raycast(in.pos));
      int k = find(in.id);
      // A second press with the same id replaces the first; the earlier target gets no release.
      if (k >= 0) presses_.erase(presses_.begin() + k);
      e.pressPosition = in.pos;
      // Recorded before the handlers run, and also when nothing was hit: the null target then
      // makes later drags and the release call no one.
      presses_.push_back({in.id, Ref<GameObject>(target), in.pos, in.pos});
      ForHandlers(target, [&](PointerHandler& h) { h.OnPointerDown(e); });
      break;
    }
    case Input::PointerEventIn::Drag: {
      input.PointerMove(in.id, in.pos);
      int k = find(in.id);
      // A move without a recorded press updates only the input state.
      if (k < 0) break;
      // The delta counts from this pointer's previous event, the press position from its start:
      // pressed at x 100 and moved to 110 and then 125, the deltas are 10 and 15 while
      // pressPosition stays 100.
      e.delta = in.pos - presses_[k].last;
      e.pressPosition = presses_[k].pressPos;
      presses_[k].last = in.pos;
      GameObject* target = presses_[k].target.get();
      ForHandlers(target, [&](PointerHandler& h) { h.OnDrag(e); });
      break;
    }
    case Input::PointerEventIn::Up: {
      input.PointerUp(in.id, in.pos);
      int k = find(in.id);
      if (k < 0) break;
      e.delta = in.pos - presses_[k].last;
      e.pressPosition = presses_[k].pressPos;
      GameObject* target = presses_[k].target.get();
      // Everything needed from the record has been copied by now. It is removed before the
      // handlers run, so they see the press as already over.
      presses_.erase(presses_.begin() + k);
      ForHandlers(target, [&](PointerHandler& h) { h.OnPointerUp(e); });
      break;
    }
  }
}

// ---- Registration ------------------------------------------------------------------

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  t.field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("sortOrder", &Canvas::sortOrder);
}

void UIRect::Reflect(TypeBuilder<UIRect>& t) {
  t.field("anchorMin", &UIRect::anchorMin)
      .field("anchorMax", &UIRect::anchorMax)
      .field("pivot", &UIRect::pivot)
      .field("sizeDelta", &UIRect::sizeDelta)
      .field("anchoredPosition", &UIRect::anchoredPosition);
}

void Image::Reflect(TypeBuilder<Image>& t) {
  t.field("color", &Image::color)
      .field("raycastTarget", &Image::raycastTarget)
      .field("sprite", &Image::sprite)
      .field("fillAmount", &Image::fillAmount)
      .field("fillMethod", &Image::fillMethod)
      .field("preserveAspect", &Image::preserveAspect)
      .field("shape", &Image::shape)
      .field("outlineColor", &Image::outlineColor)
      .field("outlineWidth", &Image::outlineWidth);
}

void Panel::Reflect(TypeBuilder<Panel>& t) { t.inherit<Image>(); }

// The three texts are properties with setters instead of plain fields, because storing one may
// also change the text shown.
void Label::Reflect(TypeBuilder<Label>& t) {
  t.property("text", &Label::text, &Label::SetEnglishText)
      .property("text_pt", &Label::portugueseText, &Label::SetPortugueseText)
      .property("text_es", &Label::spanishText, &Label::SetSpanishText)
      .field("color", &Label::color)
      .field("raycastTarget", &Label::raycastTarget)
      .field("fontSize", &Label::fontSize)
      .field("alignment", &Label::alignment)
      .field("font", &Label::font);
}

// The value is written through SetValue, so data and operations get the same clamping, rounding
// and change event as a drag.
void Slider::Reflect(TypeBuilder<Slider>& t) {
  t.field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("interactable", &Slider::interactable)
      .property("value", &Slider::value, &Slider::SetValue)
      .field("onValueChanged", &Slider::onValueChanged);
  t.op("SetValue", &Slider::SetValue);
}

void Button::Reflect(TypeBuilder<Button>& t) {
  t.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
  t.op("Click", &Button::Click);
}

void InputButton::Reflect(TypeBuilder<InputButton>& t) { t.field("buttonName", &InputButton::buttonName); }

ENG_REGISTER_COMPONENT(Canvas);
ENG_REGISTER_COMPONENT(UIRect);
ENG_REGISTER_COMPONENT(Image);
ENG_REGISTER_COMPONENT(Panel);
ENG_REGISTER_COMPONENT(Label);
ENG_REGISTER_COMPONENT(Slider);
ENG_REGISTER_COMPONENT(Button);
ENG_REGISTER_COMPONENT(InputButton);

// Registered during static initialisation, so that a UiSystem can be made for a scene from this
// factory; the constant's value is not used.
static const bool kUiSystem =
    RegisterSceneSystem([](Scene& s) -> std::unique_ptr<SceneSystem> { return std::make_unique<UiSystem>(s); });

}  // namespace eng
