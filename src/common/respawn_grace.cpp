/*
 * Registers the grace's fields and starts it scene-wide by operation name, without including any
 * threat's header.
 */
#include "common/respawn_grace.h"

#include "common/difficulty.h"
#include "common/script_calls.h"
#include "platform/scene.h"

namespace game {

void RespawnGrace::Reflect(eng::TypeBuilder<RespawnGrace>& t) {
  t.field("seconds", &RespawnGrace::seconds).unit("s").range(0, 20)
      .field("hardSeconds", &RespawnGrace::hardSeconds).unit("s").range(0, 20)
      .field("until", &RespawnGrace::until).state().unit("s");
}

// Were kHard renumbered unnoticed, hard would get the normal length: 9 s by default instead of 6.
static_assert(kHard == 2, "RespawnGrace::Start reads hard as 2");

void StartRespawnGrace(eng::Scene& scene, int difficulty) {
  for (eng::Component* c : scene.components())
    if (c) CallOperation(c, "StartRespawnGrace", eng::Value(difficulty));
}

}  // namespace game
