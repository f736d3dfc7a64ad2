/*
 * Lays out interface rectangles, draws nothing itself, and turns queued pointer and navigation
 * input into calls on buttons, sliders and other handlers. Rectangles resolve from parent to child
 * in canvas units, with y growing upward, and one scale factor per canvas converts them to screen
 * pixels. Once per frame the interface system delivers the pointer events, then rebuilds the list
 * of reachable controls and applies the navigation commands to it. Both paths rest on the same
 * raycast, so a control that is covered for a pointer is also out of reach for the keys. Labels
 * pick their text by language, and device texts fill in key or pad names.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/input_bindings.h"
#include "platform/prefs.h"
#include "platform/registry.h"

namespace eng {

// ---- Canvas and rectangles ------------------------------------------------------

float Canvas::ScaleFactor() const {
  Engine& e = engine();
  // A reference size of zero or less leaves that axis at 1, which avoids a division by zero.
  float sw = referenceResolution.x > 0 ? e.screenWidth() / referenceResolution.x : 1.0f;
  float sh = referenceResolution.y > 0 ? e.screenHeight() / referenceResolution.y : 1.0f;
  if (sw <= 0 || sh <= 0) return 1.0f;
  float m = Clamp01(matchWidthOrHeight);
  // The two ratios are blended as logarithms, so that doubling one axis and halving the other
  // cancel out at a match of 0.5. With a reference of 1920x1080 on a 3840x1080 screen the ratios
  // are 2 and 1: match 0 gives 2, match 1 gives 1, and 0.5 gives about 1.41.
  return std::exp2(Lerp(std::log2(sw), std::log2(sh), m));
}

// The screen measured in canvas units: dividing by the scale here is undone by the multiplication
// in UIRect::ScreenRect.
Rect Canvas::CanvasRect() const {
  float s = ScaleFactor();
  return {0, 0, engine().screenWidth() / s, engine().screenHeight() / s};
}

// The nearest canvas, starting with the object itself, so a nested canvas wins over the outer one.
Canvas* UIRect::canvas() const {
  for (GameObject* o = &gameObject(); o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

// Resolves the parent first and then places this rectangle inside it, recursing up to an object
// that carries a canvas. It fails when the chain breaks, that is, when a parent has neither a
// UIRect nor a Canvas; out is then not to be used.
bool UIRect::CanvasRect(Rect& out) const {
  // An object with its own canvas fills that canvas, and its anchors, pivot and size are ignored.
  if (auto* own = gameObject().GetComponent<Canvas>()) {
    out = own->CanvasRect();
    return true;
  }
  GameObject* p = gameObject().parent();
  if (!p) return false;
  Rect pr;
  if (auto* prt = p->GetComponent<UIRect>()) {
    if (!prt->CanvasRect(pr)) return false;
  } else if (auto* c = p->GetComponent<Canvas>()) {
    pr = c->CanvasRect();
  } else {
    return false;
  }
  float minX = pr.x + pr.width * anchorMin.x, maxX = pr.x + pr.width * anchorMax.x;
  float minY = pr.y + pr.height * anchorMin.y, maxY = pr.y + pr.height * anchorMax.y;
  // The size is the span between the anchors plus sizeDelta. Anchors 0 and 1 in a parent 1920 wide
  // with a sizeDelta of -40 give 1880; equal anchors make sizeDelta the size itself.
  float w = (maxX - minX) + sizeDelta.x;
  float h = (maxY - minY) + sizeDelta.y;
  // The pivot point sits at the pivot's share of the anchor span, moved by anchoredPosition. In a
  // 1920x1080 parent at the origin, with anchors and pivot at 0.5, a size of 200x100 and an offset
  // of (0, -50), it is (960, 490), and the rectangle starts at (860, 440).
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

// Falls back to the bare sizeDelta when the rectangle can't be resolved, for instance when no
// canvas is above it.
Vec2 UIRect::size() const {
  Rect r;
  if (!CanvasRect(r)) return sizeDelta;
  return {r.width, r.height};
}

// Converts screen pixels to canvas units measured from the rectangle's pivot, not from its corner.
// A point outside the rectangle still succeeds, which lets a drag go on beyond the edge; local is
// written only on success.
bool ScreenPointToLocalPointInRectangle(const UIRect& rect, Vec2 screen, Vec2& local) {
  Canvas* c = rect.canvas();
  Rect r;
  if (!c || !rect.CanvasRect(r)) return false;
  float s = c->ScaleFactor();
  // The negated comparison also turns away a scale that is not a number.
  if (!(s > 0) || !std::isfinite(screen.x) || !std::isfinite(screen.y)) return false;
  Vec2 p = screen / s;
  local = {p.x - (r.x + r.width * rect.pivot.x), p.y - (r.y + r.height * rect.pivot.y)};
  return true;
}

// ---- Graphics ------------------------------------------------------------------

void Label::SetText(const std::string& s) {
  // An unchanged text returns early, so callers may set it repeatedly without filling the trace.
  if (s == text_) return;
  text_ = s;
  if (!scene().loading()) engine().trace().Begin("text").Str("object", gameObject().traceName()).Str("text", s).End();
}

// A missing translation falls back to English, so an empty string counts as not translated.
const std::string& Label::designText(Language language) const {
  if (language == Language::Portuguese && !pt_.empty()) return pt_;
  if (language == Language::Spanish && !es_.empty()) return es_;
  return en_;
}

void Label::SetDesignText(Language language, const std::string& s) {
  (language == Language::Portuguese ? pt_ : language == Language::Spanish ? es_ : en_) = s;
  // While the scene loads, the shown text is chosen again after each language arrives, so the
  // order in which they are set doesn't matter. Later, a write shows at once if it is the English
  // text or the player's language; another translation is only stored.
  const Language shown = engine().device().language();
  if (scene().loading()) SetText(designText(shown));
  else if (language == Language::English || language == shown) SetText(s);
}

// ---- Device texts ------------------------------------------------------------------

namespace {

// The first name of a comma-separated list ("E, F, Return" -> "E"), as the player's language names it.
std::string FirstKey(std::string_view list, Language language) {
  const std::vector<std::string> names = InputBindings::SplitKeys(list);
  return names.empty() || names[0].empty() ? std::string("?") : InputBindings::DisplayName(names[0], language);
}

// One half of an axis's keys ("A, Left / D, Right"): its first key.
std::string AxisKey(const Prefs& prefs, const char* axis, bool positive, Language language) {
  // The text before the slash holds the negative direction's keys, the text after it the positive
  // one's. This string must stay alive through the call below, which is handed views into it.
  const std::string text = InputBindings::Keys(prefs, axis);
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return "?";
  return FirstKey(positive ? std::string_view(text).substr(slash + 1) : std::string_view(text).substr(0, slash),
                  language);
}

// The player's stored choice comes before the default. The result is empty when neither exists,
// which PadButtonName shows as a question mark.
std::string PadBinding(const Prefs& prefs, std::string_view name) {
  const std::string key = InputBindings::PadKey(name);
  if (prefs.HasKey(key)) return prefs.GetString(key);
  const char* d = InputBindings::DefaultPad(name);
  return d ? d : "";
}

// A pad button as its face reads, from the stored name ("a", "leftshoulder").
std::string PadButtonName(const std::string& stored) {
  static constexpr const char* kNames[][2] = {
      {"a", "A"},     {"b", "B"},         {"x", "X"},          {"y", "Y"},          {"start", "Start"},
      {"back", "Back"}, {"guide", "Guide"}, {"leftshoulder", "LB"}, {"rightshoulder", "RB"},
      {"leftstick", "L3"}, {"rightstick", "R3"}, {"dpup", "D-pad up"}, {"dpdown", "D-pad down"},
      {"dpleft", "D-pad left"}, {"dpright", "D-pad right"}};
  if (stored.empty()) return "?";
  for (const auto& n : kNames)
    if (stored == n[0]) return n[1];
  // A name outside the table is shown as stored.
  return stored;
}

// The index into the three-entry tables below: English and any language without its own entry come
// first, then Portuguese, then Spanish.
int LanguageIndex(Language l) { return l == Language::Portuguese ? 1 : l == Language::Spanish ? 2 : 0; }

// The stick that walks ("leftx" / "lefty": the left one) or the other one.
std::string StickName(const Prefs& prefs, bool walking, Language language) {
  static constexpr const char* kLeft[3] = {"Left stick", "Analógico esquerdo", "Stick izquierdo"};
  static constexpr const char* kRight[3] = {"Right stick", "Analógico direito", "Stick derecho"};
  // The walking stick is judged by the horizontal binding alone, by whether its name starts with
  // "left". Looking is then taken to be on the opposite stick.
  const bool walkLeft = PadBinding(prefs, "Horizontal").rfind("left", 0) == 0;
  const bool left = walking ? walkLeft : !walkLeft;
  return (left ? kLeft : kRight)[LanguageIndex(language)];
}

}  // namespace

// Picks the wording for the device and language, then replaces each known name in braces with the
// key or button now bound to it.
std::string DeviceText::TextFor(InputDevice device) const {
  const Language language = engine().device().language();
  const Label* label = gameObject().GetComponent<Label>();
  const std::string* en = &keys;
  const std::string* pt = &keys_pt;
  const std::string* es = &keys_es;
  if (device == InputDevice::Pad) {
    en = &pad;
    pt = &pad_pt;
    es = &pad_es;
  }
  std::string text;
  // Touch uses the label's own design text, and so does a device whose English wording is empty;
  // its translations are not looked at in that case. Without a label the text stays empty.
  if (device == InputDevice::Touch || en->empty()) {
    if (label) text = label->designText(language);
  } else {
    // A missing translation of the device's wording falls back to its English one.
    text = language == Language::Portuguese && !pt->empty() ? *pt
           : language == Language::Spanish && !es->empty()  ? *es
                                                            : *en;
  }
  if (text.find('{') == std::string::npos) return text;
  const Prefs& prefs = engine().prefs();
  const bool onPad = device == InputDevice::Pad;
  std::string out;
  out.reserve(text.size() + 16);
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('{', i);
    const size_t close = open == std::string::npos ? std::string::npos : text.find('}', open);
    // An opening brace without a closing one ends the search, and the rest is copied unchanged.
    if (close == std::string::npos) {
      out.append(text, i, std::string::npos);
      break;
    }
    out.append(text, i, open - i);
    const std::string name = text.substr(open + 1, close - open - 1);
    std::string value;
    bool known = true;
    // On a keyboard the four walking keys are listed as forward, left, back, right: with W, S, A
    // and D on the axes this reads "W A S D".
    if (name == "Move") {
      value = onPad ? StickName(prefs, true, language)
                    : AxisKey(prefs, "Vertical", true, language) + " " + AxisKey(prefs, "Horizontal", false, language) +
                          " " + AxisKey(prefs, "Vertical", false, language) + " " +
                          AxisKey(prefs, "Horizontal", true, language);
    } else if (name == "Look") {
      static constexpr const char* kMouse[3] = {"Mouse", "Mouse", "Ratón"};
      value = onPad ? StickName(prefs, false, language) : kMouse[LanguageIndex(language)];
    } else if (InputBindings::DefaultKeys(name) && name != "Horizontal" && name != "Vertical") {
      value = onPad ? PadButtonName(PadBinding(prefs, name)) : FirstKey(InputBindings::Keys(prefs, name), language);
    } else {
      known = false;  // not a binding: kept as written
    }
    if (known) out += value;
    else out.append(text, open, close - open + 1);
    // The search goes on after the closing brace, so an inserted value is not itself searched for
    // braces.
    i = close + 1;
  }
  return out;
}

// Notes the device and the preferences' revision that the text is built from; Update compares
// against these two to decide when to build it again.
void DeviceText::Refresh() {
  shown_ = engine().input().lastDevice();
  revision_ = engine().prefs().revision();
  if (auto* label = gameObject().GetComponent<Label>()) label->SetText(TextFor(shown_));
}

void DeviceText::Update() {
  // Only on a change: a frame of play writes nothing.
  if (engine().input().lastDevice() != shown_ || engine().prefs().revision() != revision_) Refresh();
}

// ---- Slider --------------------------------------------------------------------

void Slider::SetValue(float v) {
  // An empty or reversed range is not clamped against.
  if (maxValue > minValue) v = Clamp(v, minValue, maxValue);
  if (wholeNumbers) v = std::round(v);
  // The comparison comes after clamping and rounding, so a drag that stays on the same step raises
  // no event, and a handler that writes the same value back doesn't call itself again.
  if (v == value_) return;
  value_ = v;
  if (!scene().loading()) onValueChanged.Invoke();
}

float Slider::normalizedValue() const {
  // The check keeps an empty range from dividing by zero; it reads as 0.
  return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.0f;
}

void Slider::SetFromPointer(const PointerEvent& e) {
  if (!interactable) return;
  auto* rect = gameObject().GetComponent<UIRect>();
  Vec2 local;
  if (!rect || !ScreenPointToLocalPointInRectangle(*rect, e.position, local)) return;
  Vec2 sz = rect->size();
  if (sz.x <= 0) return;
  // The local point is measured from the pivot, so the pivot's share of the width is added to
  // measure from the left edge. At a width of 200 and a pivot of 0.5, a local x of 50 gives (50 +
  // 100) / 200 = 0.75. A pointer past either end holds the slider at that end.
  float n = Clamp01((local.x + sz.x * rect->pivot.x) / sz.x);
  SetValue(minValue + n * (maxValue - minValue));
}

void Slider::OnPointerDown(const PointerEvent& e) { SetFromPointer(e); }
void Slider::OnDrag(const PointerEvent& e) { SetFromPointer(e); }

// ---- Buttons -------------------------------------------------------------------

void Button::OnPointerDown(const PointerEvent&) { pressedInside_ = true; }

// The release arrives at the object that was pressed, wherever the pointer is by then, so the
// position must be checked here. A button without a rectangle that resolves accepts a release
// anywhere.
void Button::OnPointerUp(const PointerEvent& e) {
  if (!pressedInside_) return;
  pressedInside_ = false;
  auto* rect = gameObject().GetComponent<UIRect>();
  Rect r;
  if (rect && rect->ScreenRect(r) && !r.Contains(e.position)) return;  // released elsewhere
  Click();
}

// Shared by pointer releases and by the Submit and Back commands, so a disabled or
// non-interactable button stays silent for all of them.
void Button::Click() {
  if (interactable && isActiveAndEnabled()) onClick.Invoke();
}

void InputButton::OnPointerDown(const PointerEvent&) {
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
  if (auto* g = o->GetComponent<Graphic>()) return g->raycastTarget && g->isActiveAndEnabled();
  return HasActiveHandler(o);
}

// Walks the tree in drawing order and overwrites hit each time, so the object drawn last, on top,
// is the one left. Children are tested even when the point misses their parent, since they may
// extend beyond it; an inactive or dying object hides its whole subtree.
void CollectTargets(GameObject* o, Vec2 screen, GameObject*& hit) {
  if (!o->activeInHierarchy() || o->destroying()) return;
  if (IsTarget(o)) {
    if (auto* r = o->GetComponent<UIRect>()) {
      Rect sr;
      if (r->ScreenRect(sr) && sr.Contains(screen)) hit = o;
    }
  }
  ForChildrenInDrawOrder(*o, [&](GameObject& c) { CollectTargets(&c, screen, hit); });
}

// Climbs from the object hit to the nearest one that handles pointers, so that a press on a
// caption inside a button reaches the button.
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
    // At most eight active handlers of one object are called.
    if (h && c->isActiveAndEnabled() && n < 8) hs[n++] = h;
  }
  for (size_t i = 0; i < n; ++i) f(*hs[i]);
}

}  // namespace

// The top-level canvases in drawing order (a canvas nested in another is drawn with its parent).
template <class F>
void ForCanvases(const Scene& scene, std::vector<Canvas*>& canvases, F&& f) {
  // The list belongs to the caller and is reused between calls. It is still being walked while f
  // runs, so f must not refill the same list.
  canvases.clear();
  for (Component* c : scene.components())
    if (auto* cv = dynamic_cast<Canvas*>(c); cv && cv->isActiveAndEnabled()) canvases.push_back(cv);
  // The stable sort keeps canvases of equal sortOrder in the scene's order, so the one on top
  // doesn't change from frame to frame.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  for (Canvas* cv : canvases) {
    bool nested = false;
    for (GameObject* p = cv->gameObject().parent(); p; p = p->parent())
      if (p->GetComponent<Canvas>()) nested = true;
    if (!nested) f(*cv);
  }
}

// A hit in a later canvas replaces one from an earlier canvas, because later ones are drawn on
// top. The result is the raw object hit; callers pass it to HandlerObject to find who handles it.
GameObject* UiSystem::Raycast(Vec2 screen) const {
  GameObject* hit = nullptr;
  ForCanvases(scene(), canvases_, [&](Canvas& cv) {
    GameObject* h = nullptr;
    CollectTargets(&cv.gameObject(), screen, h);
    if (h) hit = h;
  });
  return hit;
}

UiSystem::UiSystem(Scene& scene) : SceneSystem(scene) {
  // A keyboard or a pad sees the focus from the start; a touch screen never until a menu key.
  shown_ = scene.engine().input().lastDevice() != InputDevice::Touch;
}

void UiSystem::Step(FramePhase phase, float) {
  if (phase != FramePhase::Interface) return;
  Input& input = scene().engine().input();
  auto& queue = input.queuedPointers();
  // Handlers may queue more (a script replay); take this frame's batch.
  for (size_t i = 0; i < queue.size(); ++i) Deliver(queue[i]);
  queue.clear();
  // Navigation comes after the pointers, so that it sees the focus a press has just moved and any
  // panel a click has just opened or closed.
  Navigate(input);
}

// ---- The focus ---------------------------------------------------------------------

namespace {

bool Usable(const GameObject& o) {
  if (auto* b = o.GetComponent<Button>(); b && b->interactable && b->isActiveAndEnabled()) return true;
  auto* s = o.GetComponent<Slider>();
  return s && s->interactable && s->isActiveAndEnabled();
}

Vec2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// Reading order: rows from the top (by the centre, to a few pixels), then from the left.
bool ReadsBefore(const Rect& a, const Rect& b) {
  // Rows are four pixels high. Centres at y 400 and 401 both round to row 100 and are ordered by
  // x, while one at 410 falls in row 103 and reads first, being higher up.
  const long ra = std::lround(Centre(a).y / 4), rb = std::lround(Centre(b).y / 4);
  if (ra != rb) return ra > rb;
  return Centre(a).x < Centre(b).x;
}

}  // namespace

// Gathers usable controls with the number of the panel, here called a sheet, that they lie in; -1
// means in no panel. Controls outside a panel count only when rootCounts is set, which comes from
// the canvas's navigation field.
void UiSystem::CollectIn(GameObject* o, int sheet, bool rootCounts, int& order) {
  if (!o->activeInHierarchy() || o->destroying()) return;
  if ((sheet >= 0 || rootCounts) && Usable(*o)) {
    Rect r;
    auto* rect = o->GetComponent<UIRect>();
    if (rect && rect->ScreenRect(r)) {
      const Vec2 c = Centre(r);
      const Engine& e = scene().engine();
      // On the screen and not covered: a pointer at its centre would reach it.
      if (c.x >= 0 && c.y >= 0 && c.x <= e.screenWidth() && c.y <= e.screenHeight() &&
          HandlerObject(Raycast(c)) == o)
        scratch_.push_back({sheet, {o, r}});
    }
  }
  // The object itself was recorded under the outer sheet above; only its children belong to the
  // one it opens. Numbers follow drawing order, so a higher one lies further on top, and each is
  // also the panel's index in sheetObjects_.
  int inner = sheet;
  if (auto* p = o->GetComponent<Panel>(); p && p->raycastTarget && p->isActiveAndEnabled()) {
    sheetObjects_.push_back(o);
    inner = order++;
  }
  ForChildrenInDrawOrder(*o, [&](GameObject& c) { CollectIn(&c, inner, rootCounts && inner < 0, order); });
}

void UiSystem::CollectFocusables() {
  scratch_.clear();
  sheetObjects_.clear();
  focusables_.clear();
  int order = 0;
  // The canvases' list is walked while Raycast refills its own: copy the few top ones first.
  Canvas* tops[16];
  size_t n = 0;
  ForCanvases(scene(), canvases_, [&](Canvas& cv) {
    if (n < 16) tops[n++] = &cv;
  });
  // Sheet numbers run on across the canvases, so a panel in a later canvas outranks those in
  // earlier ones.
  for (size_t i = 0; i < n; ++i) CollectIn(&tops[i]->gameObject(), -1, tops[i]->navigation, order);
  // Only the highest sheet that holds a reachable control takes the focus. With controls in sheets
  // 0 and 2, those of sheet 0 are dropped; a panel without such controls never gets here. -2 means
  // nothing was found, -1 only controls outside a panel.
  int top = -2;
  for (const auto& [sheet, f] : scratch_) top = std::max(top, sheet);
  for (const auto& [sheet, f] : scratch_)
    if (sheet == top) focusables_.push_back(f);
  topSheet_ = top >= 0 ? Ref<GameObject>(sheetObjects_[static_cast<size_t>(top)]) : Ref<GameObject>();
  if (top == -1 && n > 0) topSheet_ = Ref<GameObject>(&tops[0]->gameObject());  // a menu canvas's own controls
}

int UiSystem::IndexOf(const GameObject* o) const {
  if (!o) return -1;
  for (size_t i = 0; i < focusables_.size(); ++i)
    if (focusables_[i].object == o) return static_cast<int>(i);
  return -1;
}

int UiSystem::Toward(int from, Vec2 d) const {
  // With no starting control, an arrow goes to the first one in reading order.
  if (from < 0) return focusables_.empty() ? -1 : Tabbed(-1, 1);
  const Rect& fr = focusables_[static_cast<size_t>(from)].rect;
  const Vec2 c = Centre(fr);
  // The nearest control within 45 degrees of the arrow (or in line with it) wins (Right from a
  // bottom-left BACK goes to the START beside it, not to a button up the panel that happens to
  // be nearer). Only up and down, with none there, go on to one further aside (the BACK centred
  // under a column); left and right at a row's end stay.
  int best = -1, bestAside = -1;
  float bestScore = 0, bestAsideScore = 0;
  for (size_t k = 0; k < focusables_.size(); ++k) {
    if (static_cast<int>(k) == from) continue;
    const Rect& r = focusables_[k].rect;
    const Vec2 v = Centre(r) - c;
    // The distance along the arrow. Controls behind the starting one, or level with it to within a
    // pixel, are passed over.
    const float primary = v.x * d.x + v.y * d.y;
    if (primary <= 1) continue;
    // Across the arrow: nothing while the two overlap on that side (a control straight below).
    float across = std::fabs(v.x * d.y - v.y * d.x);
    const bool overlap = d.x != 0 ? (r.y < fr.y + fr.height && fr.y < r.y + r.height)
                                  : (r.x < fr.x + fr.width && fr.x < r.x + r.width);
    if (overlap) across = 0;
    // Distance aside counts double. Going right, a control at (100, 30) that doesn't overlap
    // scores 100 + 2 * 30 = 160 and loses to one straight ahead at 150.
    const float score = primary + 2 * across;
    // Each candidate competes only within its own group, so one further aside can't push out one
    // within 45 degrees, however near it is.
    int& pick = across <= primary ? best : bestAside;
    float& pickScore = across <= primary ? bestScore : bestAsideScore;
    if (pick < 0 || score < pickScore) {
      pick = static_cast<int>(k);
      pickScore = score;
    }
  }
  return best >= 0 ? best : d.y != 0 ? bestAside : -1;
}

int UiSystem::Tabbed(int from, int step) const {
  // The control `step` places after `from` in reading order (around the end); -1 from: the first.
  const int n = static_cast<int>(focusables_.size());
  if (n == 0) return -1;
  // The two ends are found by scanning, as focusables_ is in drawing order, not reading order.
  int first = 0, last = 0;
  for (int k = 1; k < n; ++k) {
    if (ReadsBefore(focusables_[k].rect, focusables_[first].rect)) first = k;
    if (ReadsBefore(focusables_[last].rect, focusables_[k].rect)) last = k;
  }
  if (from < 0) return first;
  const Rect& fr = focusables_[static_cast<size_t>(from)].rect;
  // The nearest one after (or before) it in reading order, else around to the first (last).
  int pick = -1;
  for (int k = 0; k < n; ++k) {
    if (k == from) continue;
    const Rect& r = focusables_[static_cast<size_t>(k)].rect;
    // Only the sign of step matters, so each call moves one place.
    const bool after = step > 0 ? ReadsBefore(fr, r) : ReadsBefore(r, fr);
    if (!after) continue;
    if (pick < 0) {
      pick = k;
      continue;
    }
    const Rect& pr = focusables_[static_cast<size_t>(pick)].rect;
    if (step > 0 ? ReadsBefore(r, pr) : ReadsBefore(pr, r)) pick = k;
  }
  // Past the end it wraps around; a lone control leads back to itself.
  return pick >= 0 ? pick : (step > 0 ? first : last);
}

int UiSystem::FirstButton() const {
  // The first button in reading order, so that Enter does something at once (a slider takes none).
  int first = -1;
  for (size_t k = 0; k < focusables_.size(); ++k) {
    if (!focusables_[k].object->GetComponent<Button>()) continue;
    if (first < 0 || ReadsBefore(focusables_[k].rect, focusables_[static_cast<size_t>(first)].rect))
      first = static_cast<int>(k);
  }
  // Without a button, the first control of whatever kind is taken.
  return first >= 0 ? first : Tabbed(-1, 1);
}

void UiSystem::SetFocus(GameObject* o) {
  if (focus_.get() == o) return;
  focus_ = Ref<GameObject>(o);
  // A focus that moves while hidden leaves no trace line; Navigate writes one when a key reveals
  // it.
  if (o && shown_) scene().engine().trace().Begin("focus").Str("object", o->traceName()).End();
}

// Gives nothing while the focus is hidden, or when its object was not among the controls last
// collected.
GameObject* UiSystem::focused() const {
  if (!shown_) return nullptr;
  GameObject* f = focus_.get();
  return IndexOf(f) >= 0 ? f : nullptr;
}

void UiSystem::Navigate(Input& input) {
  auto& queue = input.queuedNav();
  // Followed every frame off a touch screen, so that a key knows what the player saw before it.
  if (queue.empty() && !shown_ && input.lastDevice() == InputDevice::Touch) return;
  const uint64_t frame = scene().engine().time().frameCount();
  // The top panel as the last frame left it: a press only acts on what the player saw.
  GameObject* before = collectedFrame_ + 1 == frame ? topSheet_.get() : nullptr;
  CollectFocusables();
  collectedFrame_ = frame;
  const bool sameSheet = before && before == topSheet_.get();
  // With nothing to focus, the keys are dropped, but focus_ and the history stay, so the focus can
  // return once its control is reachable again.
  if (focusables_.empty()) {
    queue.clear();
    return;
  }
  if (IndexOf(focus_.get()) < 0) {
    // Back where it came from, if that is here again; else the first control, remembering the way.
    int back = -1;
    // Searched from the newest entry back; the match and all entries after it are then cut off.
    // When a button opens a panel, the button is remembered as the focus moves into the panel, and
    // closing the panel brings the focus back to it.
    for (size_t i = history_.size(); i-- > 0;) {
      back = IndexOf(history_[i].get());
      if (back >= 0) {
        history_.resize(i);
        break;
      }
    }
    if (back < 0 && focus_) {
      // Eight steps are kept, and the oldest goes first.
      if (history_.size() >= 8) history_.erase(history_.begin());
      history_.push_back(focus_);
    }
    SetFocus(focusables_[static_cast<size_t>(back >= 0 ? back : FirstButton())].object);
  }
  for (NavCommand cmd : queue) {
    const bool wasShown = shown_;
    shown_ = true;
    // The step above has put the focus on a listed control, which the indexing below relies on.
    const int at = IndexOf(focus_.get());
    GameObject* o = focusables_[static_cast<size_t>(at)].object;
    // Back is let through even on the first key, since it doesn't depend on where the focus is.
    if (!wasShown && cmd != NavCommand::Back) {
      // The first key only shows where the focus is.
      scene().engine().trace().Begin("focus").Str("object", o->traceName()).End();
      continue;
    }
    auto* slider = o->GetComponent<Slider>();
    bool pressed = false;
    switch (cmd) {
      case NavCommand::Left:
      case NavCommand::Right:
        if (slider) {
          // A press moves the slider by a twentieth of its range, and SetValue clamps the result.
          // With whole numbers the step is at least 1: a range of 0 to 4 gives 0.2, which rounds
          // to 0 and would never move.
          float step = (slider->maxValue - slider->minValue) / 20;
          if (slider->wholeNumbers) step = std::max(1.0f, std::round(step));
          slider->SetValue(slider->value() + (cmd == NavCommand::Right ? step : -step));
          break;
        }
        // Without a slider, left and right move the focus like up and down do.
        [[fallthrough]];
      case NavCommand::Up:
      case NavCommand::Down: {
        const Vec2 d = cmd == NavCommand::Up ? Vec2{0, 1} : cmd == NavCommand::Down ? Vec2{0, -1}
                       : cmd == NavCommand::Left ? Vec2{-1, 0} : Vec2{1, 0};
        // Where nothing lies that way, the focus stays.
        if (int k = Toward(at, d); k >= 0) SetFocus(focusables_[static_cast<size_t>(k)].object);
        break;
      }
      case NavCommand::Next:
      case NavCommand::Previous:
        SetFocus(focusables_[static_cast<size_t>(Tabbed(at, cmd == NavCommand::Next ? 1 : -1))].object);
        break;
      case NavCommand::Submit:
        // Clicks only while the top panel is the one from the last frame, so a press can't confirm
        // something in a panel that has just appeared.
        if (auto* b = o->GetComponent<Button>(); b && sameSheet) {
          b->Click();
          pressed = true;
        }
        break;
      case NavCommand::Back:
        if (!sameSheet) break;
        // The first button marked as cancel in the top panel is clicked, whichever control has the
        // focus.
        for (const Focusable& f : focusables_) {
          auto* b = f.object->GetComponent<Button>();
          if (b && b->cancel) {
            b->Click();
            pressed = true;
            break;
          }
        }
        break;
    }
    if (pressed) break;  // what it opened or closed takes the next keys
  }
  // This also drops the keys that were still waiting when a click ended the loop.
  queue.clear();
}

// A press fixes its target under the pointer's id. Later drags and the release go to that same
// object, even when the pointer has left it, which is what lets a slider follow a finger outside
// its rectangle.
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
      input.PointerDown(in.id, in.pos);
      GameObject* target = HandlerObject(Raycast(in.pos));
      int k = find(in.id);
      // A second press with the same id replaces the first, whose target then gets no release.
      if (k >= 0) presses_.erase(presses_.begin() + k);
      e.pressPosition = in.pos;
      presses_.push_back({in.id, Ref<GameObject>(target), in.pos, in.pos});
      // A pointer press hides the focus but moves it to the pressed control, so the next key
      // starts from there. focus_ is set directly, without a trace line.
      shown_ = false;
      if (target && Usable(*target)) focus_ = Ref<GameObject>(target);
      ForHandlers(target, [&](PointerHandler& h) { h.OnPointerDown(e); });
      break;
    }
    case Input::PointerEventIn::Drag: {
      input.PointerMove(in.id, in.pos);
      int k = find(in.id);
      // A drag or release without a recorded press still reaches the input state above, but no
      // handler.
      if (k < 0) break;
      // The movement since this pointer's previous event, not since the press: from (100, 50) to
      // (110, 50) it is (10, 0).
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
      // The press is removed before the handlers run, so they find it already ended; the target
      // was read out first for that reason.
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
      .field("sortOrder", &Canvas::sortOrder)
      .field("navigation", &Canvas::navigation);
}

void UIRect::Reflect(TypeBuilder<UIRect>& t) {
  t.field("anchorMin", &UIRect::anchorMin)
      .field("anchorMax", &UIRect::anchorMax)
      .field("pivot", &UIRect::pivot)
      .field("sizeDelta", &UIRect::sizeDelta)
      .field("anchoredPosition", &UIRect::anchoredPosition)
      .field("drawOrder", &UIRect::drawOrder);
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

void Label::Reflect(TypeBuilder<Label>& t) {
  // The three texts go through setters, so that setting one also updates the text shown.
  t.property("text", &Label::text, &Label::SetEnglishText)
      .property("text_pt", &Label::portugueseText, &Label::SetPortugueseText)
      .property("text_es", &Label::spanishText, &Label::SetSpanishText)
      .field("color", &Label::color)
      .field("raycastTarget", &Label::raycastTarget)
      .field("fontSize", &Label::fontSize)
      .field("alignment", &Label::alignment)
      .field("verticalAlignment", &Label::verticalAlignment)
      .field("font", &Label::font);
}

void DeviceText::Reflect(TypeBuilder<DeviceText>& t) {
  t.field("keys", &DeviceText::keys)
      .field("keys_pt", &DeviceText::keys_pt)
      .field("keys_es", &DeviceText::keys_es)
      .field("pad", &DeviceText::pad)
      .field("pad_pt", &DeviceText::pad_pt)
      .field("pad_es", &DeviceText::pad_es);
}

void Slider::Reflect(TypeBuilder<Slider>& t) {
  // The value goes through SetValue, so it is clamped against the range as it stands at that
  // moment.
  t.field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("interactable", &Slider::interactable)
      .property("value", &Slider::value, &Slider::SetValue)
      .field("onValueChanged", &Slider::onValueChanged);
  t.op("SetValue", &Slider::SetValue);
}

void Button::Reflect(TypeBuilder<Button>& t) {
  t.field("interactable", &Button::interactable).field("cancel", &Button::cancel).field("onClick", &Button::onClick);
  t.op("Click", &Button::Click);
}

void InputButton::Reflect(TypeBuilder<InputButton>& t) { t.field("buttonName", &InputButton::buttonName); }

ENG_REGISTER_COMPONENT(Canvas);
ENG_REGISTER_COMPONENT(UIRect);
ENG_REGISTER_COMPONENT(Image);
ENG_REGISTER_COMPONENT(Panel);
ENG_REGISTER_COMPONENT(Label);
ENG_REGISTER_COMPONENT(DeviceText);
ENG_REGISTER_COMPONENT(Slider);
ENG_REGISTER_COMPONENT(Button);
ENG_REGISTER_COMPONENT(InputButton);

// The call runs during static initialisation; the constant exists only to make that happen. The
// function it registers builds a separate UiSystem, with its own focus and presses, for the scene
// it is given.
static const bool kUiSystem =
    RegisterSceneSystem([](Scene& s) -> std::unique_ptr<SceneSystem> { return std::make_unique<UiSystem>(s); });

}  // namespace eng
