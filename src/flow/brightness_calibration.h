// The brightness screen: a mark as dark as the game's darkest readable
// surfaces on a black ground, and a slider the player raises until the mark
// is barely visible. The slider sets the stored gamma; the mark is drawn
// through the same display curve as the game's picture, so what the player
// sees here is what a shadow looks like in play. It opens by itself on the
// first launch (until the player closes it once) and from the options.
#pragma once

#include <string>

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class BrightnessCalibration : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<BrightnessCalibration>& t);

  // Designer values.
  eng::Ref<eng::GameObject> screen;  // switched on while calibrating
  eng::Ref<eng::Slider> slider;      // its range is the gamma's (0.5 to 2.5)
  eng::Ref<eng::Image> mark;         // grey, recoloured as the slider moves
  float markLevel = 0.0016f;         // the mark's linear light level
  eng::Ref<eng::Label> prompt;       // shows the prompt in the player's language
  std::string promptText = "Raise the brightness until the mark is barely visible.";
  std::string promptText_pt = "Aumente o brilho até a marca ficar quase invisível.";
  std::string promptText_es = "Sube el brillo hasta que la marca apenas se vea.";
  bool openOnFirstLaunch = true;

  void Start() override;
  // Shows the screen with the slider at the stored gamma.
  void Open();
  // Stores the slider's gamma and recolours the mark (the slider's event).
  void Apply();
  // Hides the screen and remembers that the player has been through it.
  void Close();

 private:
  void ShowMark();
};
