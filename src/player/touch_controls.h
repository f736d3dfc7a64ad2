// Fits the on-screen touch controls to the display: every control at least
// `minMillimetres` across where the platform tells the display's density (a
// thumb needs about 9 mm), `edgeMillimetres` clear of the screen's edges, and
// the buttons hidden while the player is locked (a catch, the lives screen).
// The stick and the action buttons (`touchOnly`) show only while touch is the
// device in use: a keyboard or a pad has its own keys for them.
//
// The controls are corner-anchored rectangles. A control too small grows to
// the minimum, and its offset from its anchor grows by the same factor, so it
// grows away from its corner and its neighbours rather than into them.
// Without a known density the designer's sizes stand. The layout is made
// again when the screen, its density, a margin or a control's own size or
// place changed since it was last made (the controls' parents are fixed).
#pragma once

#include <vector>

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class PlayerController;

class TouchControls : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<TouchControls>& t);

  std::vector<eng::Ref<eng::UIRect>> controls;  // sized and kept clear of the edges
  eng::Ref<eng::GameObject> buttons;            // switched off while the player is locked
  std::vector<eng::Ref<eng::GameObject>> touchOnly;  // shown only while the device in use is touch
  eng::Ref<PlayerController> player;
  float minMillimetres = 9;
  float edgeMillimetres = 3;

  void Awake() override;
  void Update() override;
  // The largest factor a control was last grown by (1: the designer's layout).
  float layoutScale() const { return layoutScale_; }

 private:
  struct Design {
    eng::Ref<eng::UIRect> rect;
    eng::Vec2 size, position;
  };
  // What the layout was last made for: the screen, the density, the two
  // margins, and what it gave each control (a control changed since is laid
  // out again).
  struct Made {
    float width = -1, height = -1, ppi = -1, minMm = -1, edgeMm = -1;
  };
  bool LaidOut() const;
  void Layout();
  std::vector<Design> design_;
  std::vector<eng::Vec2> madeSize_, madePosition_;
  Made made_;
  std::vector<float> grow_;  // per control, kept to spare an allocation a frame
  float layoutScale_ = 1;
};
