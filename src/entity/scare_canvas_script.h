// The full-screen scare overlay: flashes the scare image for a fraction of a
// second, and runs the interference effect (two noise sprites alternating on
// an overlay image for two seconds).
#pragma once

#include <string>
#include <vector>

#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

class ScareCanvasScript : public eng::Component {
 public:
  static void Reflect(eng::TypeBuilder<ScareCanvasScript>& t);

  eng::Ref<eng::GameObject> ImageScare;
  float _time = 0.1f;
  eng::Ref<eng::Image> Imagem_Inter;
  std::vector<std::string> Interferencias;  // sprite files; the effect uses the first two
  float _clock = 0;
  float _image_clock = 0;

  // Shows the scare image for `_time` seconds. Scare triggers start it as a
  // routine of this component; every start runs its own copy.
  eng::Routine Scare();
  void ScarePlayer();
  // Starts the interference effect; while it runs, another call restarts its clocks.
  void Interferencia();

  bool interfering() const { return interfering_; }
  void OnDisable() override;

 private:
  eng::Routine InterferenciaRoutine();
  bool interfering_ = false;
  bool reportedSprites_ = false;
};
