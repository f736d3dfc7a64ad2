#include "flow/menu_layout.h"

#include "platform/engine.h"

void MenuLayout::Reflect(eng::TypeBuilder<MenuLayout>& t) {
  t.field("canvas", &MenuLayout::canvas)
      .field("buttonHeight", &MenuLayout::buttonHeight).unit("canvas units")
      .field("minMillimetres", &MenuLayout::minMillimetres).unit("mm");
}
ENG_REGISTER_COMPONENT(MenuLayout);

namespace {
constexpr float kMillimetresPerInch = 25.4f;
}

void MenuLayout::Awake() {
  if (canvas) designResolution_ = canvas->referenceResolution;
  Layout();
}

void MenuLayout::Update() { Layout(); }

void MenuLayout::Layout() {
  if (!canvas || designResolution_.x <= 0 || designResolution_.y <= 0) return;
  // The designer's scale first: the growth is measured against it.
  canvas->referenceResolution = designResolution_;
  layoutScale_ = 1;
  const float ppi = engine().device().pixelsPerInch();
  const float pixels = buttonHeight * canvas->ScaleFactor();
  const float need = minMillimetres * ppi / kMillimetresPerInch;
  if (ppi <= 0 || pixels <= 0 || need <= pixels) return;
  // Shrinking the reference resolution scales the canvas up by the same factor.
  layoutScale_ = need / pixels;
  canvas->referenceResolution = designResolution_ / layoutScale_;
}
