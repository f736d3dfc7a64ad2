// Captions for events that make no sound of their own (a presence felt, a
// warning, an appearance): any component may caption one, with the side it
// lies on, through the scene's captions without knowing the component that
// shows them (the game flow's Captions implements the sink).
#pragma once

#include <string>

#include "platform/math.h"

namespace eng {
class Scene;
}

namespace game {

class CaptionSink {
 public:
  virtual ~CaptionSink() = default;
  // Shows `text` (in the system language) as a caption, with the side of `at`
  // seen from the listener, or without a side when `at` is null.
  virtual void SayCaption(const std::string& text, const std::string& text_pt, const std::string& text_es,
                          const eng::Vec3* at) = 0;
};

// Captions the event on the scene's first active sink; false when there is none.
bool SayCaption(const eng::Scene& scene, const std::string& text, const std::string& text_pt,
                const std::string& text_es, const eng::Vec3* at = nullptr);

}  // namespace game
