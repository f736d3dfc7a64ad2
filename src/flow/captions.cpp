/*
 * Turns sounds and game events into timed caption lines. Sounds arrive through the observer set in
 * Awake, or from Update when a watched source rises to be heard, and both go through Heard; events
 * come in by SayCaption. All of them end in Add, which keeps `lines_` ordered from oldest to
 * newest. Update ages the lines and lets Follow turn their arrows, and Refresh rebuilds the label
 * from the whole list whenever something changed.
 */
#include "flow/captions.h"

#include <algorithm>
#include <cmath>

#include "common/prefs_keys.h"
#include "common/script_calls.h"
#include "platform/audio.h"
#include "platform/engine.h"

void CaptionSound::Reflect(eng::TypeBuilder<CaptionSound>& t) {
  t.field("sound", &CaptionSound::sound)
      .field("text", &CaptionSound::text)
      .field("text_pt", &CaptionSound::text_pt)
      .field("text_es", &CaptionSound::text_es)
      .field("from", &CaptionSound::from);
}

void Captions::Reflect(eng::TypeBuilder<Captions>& t) {
  t.field("sounds", &Captions::sounds)
      .field("label", &Captions::label)
      .field("panel", &Captions::panel)
      .field("listener", &Captions::listener)
      .field("watched", &Captions::watched)
      .field("seconds", &Captions::seconds)
      .field("hearing", &Captions::hearing)
      .field("lines", &Captions::lines);
  t.op("CaptionEvent", &Captions::CaptionEvent);
}
ENG_REGISTER_COMPONENT(Captions);

namespace {
// The arrow of each side, drawn before (left, ahead, behind) or after (right) the text.
struct SideMark {
  const char* side;
  const char* mark;
};
constexpr SideMark kMarks[] = {{"left", "◀ "}, {"right", " ▶"}, {"ahead", "▲ "}, {"behind", "▼ "}};
}  // namespace

void Captions::Awake() {
  // The callback holds `this`, so OnDestroy has to remove it before the component is gone.
  observer_ = eng::AddSoundObserver(engine(), [this](const eng::AudioSource& s, const eng::AudioClip& c) { Heard(s, c); });
  Refresh();
}

void Captions::OnDestroy() {
  if (observer_) eng::RemoveSoundObserver(engine(), observer_);
  observer_ = 0;
}

const char* Captions::Side(const eng::Transform& from, eng::Vec3 at) {
  // On the ground plane: a camera looking down still hears a door ahead as ahead.
  auto flat = [](eng::Vec3 v) { return eng::Vec3(v.x, 0, v.z); };
  const eng::Vec3 to = flat(at - from.position());
  // With forward along z and right along x, a sound 3 to the right and 2 in front gives right = 3,
  // ahead = 2, hence "right". Ties go to the sides, so a sound exactly at the listener also reads
  // "right".
  const float ahead = eng::Vec3::Dot(to, flat(from.forward())), right = eng::Vec3::Dot(to, flat(from.right()));
  if (std::fabs(right) >= std::fabs(ahead)) return right >= 0 ? "right" : "left";
  return ahead >= 0 ? "ahead" : "behind";
}

const CaptionSound* Captions::RowFor(const eng::AudioSource& source, const eng::AudioClip& clip) const {
  // A row kept for the object playing it first; then the clip's row for anyone.
  const CaptionSound* any = nullptr;
  for (const CaptionSound& s : sounds) {
    if (s.sound != clip.name()) continue;
    if (!s.from) {
      // Among rows without an object the first in the list wins; the search goes on, because a row
      // kept for this source may still follow.
      if (!any) any = &s;
      continue;
    }
    // Climbs from the playing object through its parents, so a row naming a character also takes
    // sounds played by its children.
    for (const eng::Transform* t = &source.transform(); t; t = t->parent())
      if (&t->gameObject() == s.from.get()) return &s;
  }
  return any;
}

void Captions::Heard(const eng::AudioSource& source, const eng::AudioClip& clip) {
  if (!isActiveAndEnabled() || game::keys::Get(engine().prefs(), game::keys::kCaptions) != 1) return;
  const CaptionSound* row = RowFor(source, clip);
  if (!row) return;
  // A source blended mostly to 2D gets no arrow, since its position says nothing about where it is
  // heard.
  const bool placed = source.spatialBlend >= 0.5f && listener;
  // A door at the far end of the level is no news: only what the player can hear.
  if (listener && source.GainAt(listener->position()) < hearing) return;
  const eng::Vec3 at = source.transform().position();
  // The line keeps a non-const reference, but this class only reads the position through it.
  eng::Transform& from = const_cast<eng::Transform&>(source.transform());
  Add(row->text, row->text_pt, row->text_es, placed ? &at : nullptr, placed ? &from : nullptr);
}

void Captions::CaptionEvent(std::string text, std::string text_pt, std::string text_es, eng::Transform* at) {
  const eng::Vec3 where = at ? at->position() : eng::Vec3::Zero();
  // The zero vector above is never passed on: without an object the pointer is null and the
  // caption has no side.
  SayCaption(text, text_pt, text_es, at ? &where : nullptr);
}

void Captions::SayCaption(const std::string& text, const std::string& text_pt, const std::string& text_es,
                          const eng::Vec3* at) {
  // Unlike Heard, this makes no gain check, so an event is captioned at any distance.
  if (!isActiveAndEnabled() || game::keys::Get(engine().prefs(), game::keys::kCaptions) != 1) return;
  Add(text, text_pt, text_es, at && listener ? at : nullptr);
}

void Captions::Add(const std::string& en, const std::string& pt, const std::string& es, const eng::Vec3* at,
                   eng::Transform* source) {
  Line l{game::LocalizedText(engine(), en, pt, es), at && listener ? Side(*listener, *at) : nullptr, seconds,
         at ? *at : eng::Vec3::Zero(), eng::Ref<eng::Transform>(source)};
  if (l.text.empty()) l.text = en;
  auto same = std::find_if(lines_.begin(), lines_.end(), [&](const Line& o) { return o.text == l.text; });
  // The old copy goes and the new one joins at the end, so a repeated sound gets its full time
  // back and becomes the newest line.
  if (same != lines_.end()) lines_.erase(same);
  // The oldest line is at the front, so trimming takes from there; `lines` at zero or below sets
  // no limit.
  lines_.push_back(l);
  while (lines > 0 && static_cast<int>(lines_.size()) > lines) lines_.erase(lines_.begin());
  eng::Trace::Line tr = engine().trace().Begin("caption");
  tr.Str("text", l.text);
  if (l.side) tr.Str("side", l.side);
  tr.End();
  Refresh();
}

void Captions::Update() {
  // New entries start as not heard, so a source already audible at the first check is captioned.
  wasHeard_.resize(watched.size(), false);
  for (size_t i = 0; i < watched.size(); ++i) {
    eng::AudioSource* s = watched[i].get();
    const bool heard = s && s->isPlaying() && (!listener || s->GainAt(listener->position()) >= hearing);
    // Only the change from unheard to heard makes a caption; a loop that stays audible does not
    // renew its line each frame.
    if (heard && !wasHeard_[i]) Heard(*s, s->clip);
    wasHeard_[i] = heard;
  }
  if (lines_.empty()) return;
  const float dt = engine().time().unscaledDeltaTime();
  for (Line& l : lines_) l.left -= dt;
  const size_t before = lines_.size();
  lines_.erase(std::remove_if(lines_.begin(), lines_.end(), [](const Line& l) { return l.left <= 0; }), lines_.end());
  const bool turned = Follow();
  // The label is rebuilt only when a line ran out or an arrow changed, not every frame.
  if (lines_.size() != before || turned) Refresh();
}

bool Captions::Follow() {
  if (!listener) return false;
  bool changed = false;
  for (Line& l : lines_) {
    if (!l.side) continue;
    // A source still there is followed; a sound that has gone keeps the point it was heard at.
    if (eng::Transform* t = l.source.get()) l.at = t->position();
    const char* side = Side(*listener, l.at);
    // Compares addresses, not text: both pointers come from Side, which returns string literals.
    if (side != l.side) {
      l.side = side;
      changed = true;
    }
  }
  return changed;
}

std::string Captions::Format(const Line& l) const {
  if (!l.side) return l.text;
  for (const SideMark& m : kMarks) {
    if (std::string_view(m.side) != l.side) continue;
    return std::string_view(m.side) == "right" ? l.text + m.mark : m.mark + l.text;
  }
  return l.text;
}

void Captions::Refresh() {
  shownLines_.clear();
  std::string text;
  for (const Line& l : lines_) {
    shownLines_.push_back(Format(l));
    text += (text.empty() ? "" : "\n") + shownLines_.back();
  }
  if (label) label->SetText(text);
  // Awake calls Refresh with no lines, which hides the panel at the start.
  if (panel) panel->SetActive(!lines_.empty());
}
