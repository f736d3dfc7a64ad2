// Fits a menu's canvas to the display: where the platform tells the display's
// density, the canvas is scaled up until a button `buttonHeight` canvas units
// tall measures at least `minMillimetres` (a thumb needs about 9 mm), text and
// spacing growing with it. Without a known density, or on a screen where the
// buttons are big enough already (a desktop window), the canvas keeps its
// designer scale.
//
// The menu's layout must therefore fit the smallest canvas this leaves: on a
// landscape phone about 62 mm tall, 62 / 9 button heights.
#pragma once

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class MenuLayout : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<MenuLayout>& t);

  eng::Ref<eng::Canvas> canvas;
  float buttonHeight = 100;  // canvas units
  float minMillimetres = 9;

  void Awake() override;
  void Update() override;
  // The factor the canvas was last scaled up by (1: the designer's scale).
  float layoutScale() const { return layoutScale_; }

 private:
  void Layout();
  eng::Vec2 designResolution_;
  float layoutScale_ = 1;
};
