// Captions for the sounds that matter: while the "Captions" option is on, a
// sound whose clip has a row in `sounds` and that reaches the listener shows
// its text, with the side it comes from, for `seconds`. The newest `lines`
// captions show at once on a backed panel; a sound heard again refreshes its
// line rather than adding one. The side follows the sound while its line
// shows: it is taken again each frame from where the sound is (the source, or
// the point of an event) seen from the listener as it turns. A row may be
// kept for one source (`from`): the same clip from another object then takes
// its own row, so a scare's scream is not the stalker's. The trace gets every
// caption shown ("caption": text, side).
#pragma once

#include <string>
#include <vector>

#include "common/caption_sink.h"
#include "platform/objects.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace eng {
class AudioClip;
class AudioSource;
}  // namespace eng

// One captioned sound: its clip file and its text in the three languages.
struct CaptionSound {
  static void Reflect(eng::TypeBuilder<CaptionSound>& t);
  std::string sound;
  std::string text;
  std::string text_pt;
  std::string text_es;
  // Only the sound played from this object (or one under it); none for any.
  eng::Ref<eng::GameObject> from;
};

class Captions : public eng::Component, public game::CaptionSink {
 public:
  static void Reflect(eng::TypeBuilder<Captions>& t);

  std::vector<CaptionSound> sounds;
  eng::Ref<eng::Label> label;        // the caption lines
  eng::Ref<eng::GameObject> panel;   // their backing, shown while there is a caption
  eng::Ref<eng::Transform> listener;  // the camera: directions are taken from it
  // Looping sources that fade in rather than start (the chase music): captioned
  // when they rise to be heard.
  std::vector<eng::Ref<eng::AudioSource>> watched;
  float seconds = 3.5f;               // how long a caption stays (unscaled)
  float hearing = 0.08f;              // the least gain at the listener that is captioned
  int lines = 3;

  // The option's preference key (1 on; absent or 0 off).

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // Captions an event that makes no sound of its own (a threat appearing, a
  // hunt), as a sound's caption is shown: `text` in the three languages, with
  // the side of `at` seen from the listener (no side when `at` is null).
  // Scene events call it with the three texts and an object.
  void CaptionEvent(std::string text, std::string text_pt, std::string text_es, eng::Transform* at);
  // The same for any component of the game, even below the game flow (the
  // entity): game::SayCaption(scene, text, text_pt, text_es, &position).
  void SayCaption(const std::string& text, const std::string& text_pt, const std::string& text_es,
                  const eng::Vec3* at) override;

  // Where a sound at `at` lies seen from `from`: "left", "right", "ahead", "behind".
  static const char* Side(const eng::Transform& from, eng::Vec3 at);
  // The caption lines shown now, oldest first.
  const std::vector<std::string>& shown() const { return shownLines_; }

 private:
  struct Line {
    std::string text;  // the sound's text in the system language
    const char* side;  // nullptr for a sound with no place (music)
    float left;        // seconds still shown
    eng::Vec3 at;      // where the sound was last
    eng::Ref<eng::Transform> source;  // what plays it, followed while it lasts
  };
  void Heard(const eng::AudioSource& source, const eng::AudioClip& clip);
  const CaptionSound* RowFor(const eng::AudioSource& source, const eng::AudioClip& clip) const;
  void Add(const std::string& en, const std::string& pt, const std::string& es, const eng::Vec3* at,
           eng::Transform* source = nullptr);
  // Takes each placed line's side again from where its sound is now.
  bool Follow();
  void Refresh();
  std::string Format(const Line& l) const;
  std::vector<Line> lines_;
  std::vector<std::string> shownLines_;
  std::vector<bool> wasHeard_;
  int observer_ = 0;
};
