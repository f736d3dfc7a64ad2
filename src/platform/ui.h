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

  // The rectangle in canvas units and in screen pixels; false without a canvas.
  bool CanvasRect(Rect& out) const;
  bool ScreenRect(Rect& out) const;
  Vec2 size() const;
  Canvas* canvas() const;
};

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
  std::string font;  // content-relative font file, "" for the default
  Label() { raycastTarget = false; }

 private:
  std::string text_;
  std::string en_, pt_, es_;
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

// Delivers the frame's pointer events (the Interface phase of the frame).
class UiSystem : public SceneSystem {
 public:
  explicit UiSystem(Scene& scene) : SceneSystem(scene) {}
  void Step(FramePhase phase, float dt) override;
  // The top-most raycast target under a screen point, or nullptr.
  GameObject* Raycast(Vec2 screen) const;

 private:
  struct Press {
    int id;
    Ref<GameObject> target;
    Vec2 last;
    Vec2 pressPos;
  };
  void Deliver(const Input::PointerEventIn& e);
  std::vector<Press> presses_;
};

}  // namespace eng
