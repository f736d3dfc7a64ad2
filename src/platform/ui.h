// The user-interface model: canvases scaled from a reference resolution,
// rectangles (anchors, pivot, size, anchored position), panels, images,
// labels, sliders, buttons, and pointer events delivered to the top-most
// target. Drawing is the renderer's; this is the data and the behaviour.
//
// Screen points are pixels, origin bottom-left, y up. Canvas units are screen
// pixels divided by the canvas's scale factor.
#pragma once

#include <string>

#include "platform/device.h"
#include "platform/event.h"
#include "platform/input.h"
#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/scene.h"

namespace eng {

struct PointerEvent {
  int pointerId = 0;   // touch id (>= 0) or mouse (< 0)
  Vec2 position;       // screen pixels
  Vec2 delta;          // since the previous event of this pointer
  Vec2 pressPosition;  // where it went down
};

// Implemented by components that take pointer events (joystick, look field,
// buttons, sliders). Down goes to the top-most target under the pointer (or
// its nearest ancestor with a handler); drag and up go to whoever took down.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // bottom-left corner and size
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class Canvas : public Component {
 public:
  static void Reflect(TypeBuilder<Canvas>& t);
  Vec2 referenceResolution{1920, 1080};
  // 0 scales with the width, 1 with the height, between: a log-space blend.
  float matchWidthOrHeight = 0.5f;
  int sortOrder = 0;
  // Whether its buttons and sliders outside any panel take the keyboard and
  // pad focus (a menu's canvas); a panel's controls take it whatever the canvas.
  bool navigation = false;
  float ScaleFactor() const;
  // The canvas rectangle in canvas units.
  Rect CanvasRect() const;
};

class UIRect : public Component {
 public:
  static void Reflect(TypeBuilder<UIRect>& t);
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0, 0};
  // Siblings are drawn, and take pointers and the focus, in ascending drawOrder,
  // in the order the scene declares them among equals: a panel with a higher
  // one (the pause menu) lies over every sibling panel (notes, keypads, the
  // death fade), wherever the scene declares them.
  int drawOrder = 0;

  // The rectangle in canvas units and in screen pixels; false without a canvas.
  bool CanvasRect(Rect& out) const;
  bool ScreenRect(Rect& out) const;
  Vec2 size() const;
  Canvas* canvas() const;
};

// Calls `f` for each child of `o` in drawing order (see UIRect::drawOrder);
// allocates nothing.
template <class F>
void ForChildrenInDrawOrder(GameObject& o, F&& f) {
  auto orderOf = [](GameObject* c) {
    const UIRect* r = c->GetComponent<UIRect>();
    return r ? r->drawOrder : 0;
  };
  bool started = false;
  int current = 0;
  for (;;) {
    bool found = false;
    int next = 0;
    for (GameObject* c : o.children()) {
      const int k = orderOf(c);
      if ((!started || k > current) && (!found || k < next)) {
        next = k;
        found = true;
      }
    }
    if (!found) return;
    for (GameObject* c : o.children())
      if (orderOf(c) == next) f(*c);
    started = true;
    current = next;
  }
}

// Converts a screen point into a point of `rect` measured from its pivot, in
// canvas units. False when the rectangle has no canvas.
bool ScreenPointToLocalPointInRectangle(const UIRect& rect, Vec2 screen, Vec2& local);

// Something drawn: images, panels, labels.
class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
};

class Image : public Graphic {
 public:
  static void Reflect(TypeBuilder<Image>& t);
  std::string sprite;          // content-relative image file, "" for plain colour
  float fillAmount = 1.0f;     // 0 to 1
  int fillMethod = 0;          // 0 horizontal, 1 vertical, 2 radial
  bool preserveAspect = false;
  int shape = 0;               // 0 the rectangle, 1 the ellipse inscribed in it
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0;      // canvas units, drawn inside the shape's edge
};

// A panel is an image that covers a region (usually a translucent colour).
class Panel : public Image {
 public:
  static void Reflect(TypeBuilder<Panel>& t);
};

// A label's designer text is a localized triple: "text" (English), "text_pt"
// and "text_es". The scene loader picks the one of the system language as it
// reads them (Portuguese and Spanish fall back to English where theirs is
// empty); code that sets the text later sets it for every language.
class Label : public Graphic {
 public:
  static void Reflect(TypeBuilder<Label>& t);
  const std::string& text() const { return text_; }
  // Changes the text; the trace sees every change.
  void SetText(const std::string& s);
  // Keeps room for a text of `length` bytes, so setting one in a frame allocates nothing.
  void ReserveText(size_t length) { text_.reserve(length); }
  // The designer text of a language (English where that language has none).
  const std::string& designText(Language language) const;
  // While the scene loads these choose the shown text by the system language;
  // later, setting "text" shows it whatever the language (as SetText does).
  void SetDesignText(Language language, const std::string& s);
  const std::string& portugueseText() const { return pt_; }
  const std::string& spanishText() const { return es_; }
  void SetEnglishText(const std::string& s) { SetDesignText(Language::English, s); }
  void SetPortugueseText(const std::string& s) { SetDesignText(Language::Portuguese, s); }
  void SetSpanishText(const std::string& s) { SetDesignText(Language::Spanish, s); }
  float fontSize = 32;
  // 0 left, 1 centre, 2 right.
  int alignment = 0;
  // 0 the lines centred in the rectangle's height, 1 from its top (a note's text under its title).
  // A text taller than the rectangle starts at its top either way.
  int verticalAlignment = 0;
  std::string font;  // content-relative font file, "" for the default
  Label() { raycastTarget = false; }

 private:
  std::string text_;
  std::string en_, pt_, es_;
};

// Beside a label: the text for the device the player uses last. The label's
// own text is the touch screen's; `keys` (a keyboard and mouse) and `pad`
// replace it, each localized (Portuguese and Spanish fall back to English,
// an empty English to the label's own). Any of them may name the current
// bindings: "{Interact}", "{Crouch}", "{Drop}", "{Unhide}", "{Pause}" (the
// first key of the button, or its pad button), "{Move}" (the four walking
// keys, "W A S D", or the pad's walking stick) and "{Look}" (the mouse, or
// the other stick). The text follows a change of device or of a binding.
class DeviceText : public Component {
 public:
  static void Reflect(TypeBuilder<DeviceText>& t);
  std::string keys, keys_pt, keys_es;
  std::string pad, pad_pt, pad_es;
  void OnEnable() override { Refresh(); }
  void Update() override;
  // The text for `device` in the system language, the names filled in.
  std::string TextFor(InputDevice device) const;

 private:
  void Refresh();
  InputDevice shown_ = InputDevice::Touch;
  uint64_t revision_ = ~0ull;
};

class Slider : public Component, public PointerHandler {
 public:
  static void Reflect(TypeBuilder<Slider>& t);
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  Event onValueChanged;
  float value() const { return value_; }
  // Clamps to the range (and rounds with wholeNumbers); runs onValueChanged on a change.
  void SetValue(float v);
  float normalizedValue() const;
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;

 private:
  void SetFromPointer(const PointerEvent& e);
  float value_ = 0;
};

class Button : public Component, public PointerHandler {
 public:
  static void Reflect(TypeBuilder<Button>& t);
  bool interactable = true;
  // Escape and the pad's B press it while its panel has the focus (a Back).
  bool cancel = false;
  Event onClick;
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  // Clicks it as a pointer would (when interactable).
  void Click();

 private:
  bool pressedInside_ = false;
};

// An on-screen control that raises a named virtual button when pressed.
class InputButton : public Component, public PointerHandler {
 public:
  static void Reflect(TypeBuilder<InputButton>& t);
  std::string buttonName;
  void OnPointerDown(const PointerEvent& e) override;
};

// Delivers the frame's pointer events and menu keys (the Interface phase of
// the frame).
//
// The focus: the menu keys (input.h) move it between the buttons and sliders
// that can be used now: interactable, on the screen and not covered, in the
// top-most panel that has any (a raycast-target Panel, over a canvas's other
// controls; those count only on a canvas with `navigation`). Arrows go to the
// nearest control in their direction, Tab and Shift+Tab through them in
// reading order; Submit presses a button; Left and Right move a slider by a
// twentieth of its range; Back presses the panel's `cancel` button. A panel
// that opened in this frame (the same key opened it) takes no Submit or Back
// until the next. When its control goes, the focus returns to the one it
// came from, if that is back, else goes to the first button in reading
// order (the first slider when there is none). The focus is shown
// from the first menu key (from the start, on a keyboard or a pad) until a
// pointer goes down; a pointer's press on a control moves the focus there.
class UiSystem : public SceneSystem {
 public:
  explicit UiSystem(Scene& scene);
  void Step(FramePhase phase, float dt) override;
  // The top-most raycast target under a screen point, or nullptr.
  GameObject* Raycast(Vec2 screen) const;
  // The control with the focus, while it shows; else nullptr.
  GameObject* focused() const;

 private:
  struct Focusable {
    GameObject* object;
    Rect rect;  // screen pixels
  };
  void Navigate(Input& input);
  void CollectFocusables();
  void CollectIn(GameObject* o, int sheet, bool rootCounts, int& order);
  int IndexOf(const GameObject* o) const;
  int Toward(int from, Vec2 direction) const;
  int Tabbed(int from, int step) const;
  int FirstButton() const;
  void SetFocus(GameObject* o);
  std::vector<Focusable> focusables_;  // this frame's, in the top sheet
  std::vector<std::pair<int, Focusable>> scratch_;  // (sheet order, control) while collecting
  Ref<GameObject> focus_;
  Ref<GameObject> topSheet_;  // the top panel (or canvas) the focusables came from
  uint64_t collectedFrame_ = ~0ull;
  std::vector<Ref<GameObject>> history_;  // the controls the focus came from
  bool shown_ = false;

  struct Press {
    int id;
    Ref<GameObject> target;
    Vec2 last;
    Vec2 pressPos;
  };
  void Deliver(const Input::PointerEventIn& e);
  std::vector<Press> presses_;
  std::vector<GameObject*> sheetObjects_;  // by sheet order while collecting
  mutable std::vector<Canvas*> canvases_;
};

}  // namespace eng
