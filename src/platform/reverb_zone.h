// A room's sound: a box volume (in its object's axes, `center` and `size`) whose
// reverb preset colours every positional sound while the listener stands in it.
// Where zones overlap the smallest one holds; outside every zone there is no
// reverb. Crossing into another zone blends the old room into the new one over
// `blendSeconds` (OpenAL's EFX reverb; without a device nothing is heard, and
// the zone is still found).
#pragma once

#include "platform/math.h"
#include "platform/objects.h"
#include "platform/registry.h"

namespace eng {

enum class ReverbPreset { None, Corridor, SmallRoom, Hall, Stairwell, Outdoors };
}  // namespace eng
ENG_ENUM(eng::ReverbPreset, "None", "Corridor", "SmallRoom", "Hall", "Stairwell", "Outdoors");
namespace eng {

class ReverbZone : public Component {
 public:
  static void Reflect(TypeBuilder<ReverbZone>& t);
  ReverbPreset preset = ReverbPreset::SmallRoom;
  Vec3 center;                 // the box's centre, in the object's axes
  Vec3 size{4, 3, 4};          // metres
  float blendSeconds = 1.0f;   // how long the way into this room takes to sound

  // The point lies inside the box.
  bool Contains(Vec3 world) const;
  float Volume() const { return size.x * size.y * size.z; }

  void Awake() override;
  void OnDestroy() override;
};

// The zone that holds a point (the smallest active one containing it), or null.
const ReverbZone* ReverbZoneAt(Scene& scene, Vec3 world);

// What the listener hears now: the room being left, the room entered, and how
// far the blend has gone (1: only `to`). Settled, `from` equals `to`.
struct ReverbMix {
  ReverbPreset from = ReverbPreset::None;
  ReverbPreset to = ReverbPreset::None;
  float weight = 1.0f;
};
ReverbMix CurrentReverb(Scene& scene);

// The scene's audio system keeps its zones (audio.cpp).
void AddReverbZone(Scene& scene, ReverbZone* zone);
void RemoveReverbZone(Scene& scene, ReverbZone* zone);

}  // namespace eng
