/*
 * Hands a caption to the scene's CaptionSink, looked up afresh on each call so that no pointer to
 * it is kept.
 */
#include "common/caption_sink.h"

#include "platform/scene.h"

namespace game {

bool SayCaption(const eng::Scene& scene, const std::string& text, const std::string& text_pt,
                const std::string& text_es, const eng::Vec3* at) {
  CaptionSink* sink = scene.FindComponent<CaptionSink>();
  if (!sink) return false;
  sink->SayCaption(text, text_pt, text_es, at);
  return true;
}

}  // namespace game
