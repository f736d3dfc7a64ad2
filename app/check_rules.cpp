// What the components need from a scene beyond what the loader checks: read
// through the registry (fields by name), so no component changes for it. A
// component that checks something itself at wake or start is left to do so.
#include <string>
#include <typeindex>
#include <vector>

#include "app/check.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene.h"

namespace eng {

namespace {

enum class Need {
  Set,          // the reference `field` is set (a list: every entry it holds is)
  AtLeast,      // the list `field` holds at least `count` entries
  State,        // the animator in `field` ("" the object's own) has the states `names`
  Param,        // ... has the parameters `names`
  Clip,         // the clip player in `field` ("" the object's own) holds the clips `names`
  ClipNamedBy,  // ... holds the clips named by the string fields `names` (an empty name is none)
  PlayerClip,   // the player's camera clip player (PlayerController.cameraAnimation on the object
                // tagged "Player") holds the clips named by the string fields `names`
  Tag,          // some object of the scene carries each tag in `names`
  TagNamedBy,   // some object carries the tag named by the string field `field`
};

struct Rule {
  const char* type;
  Need need;
  const char* field;
  std::vector<const char*> names = {};
  int count = 0;
  const char* when = "";        // a bool field that must be true ("!name": false) for the rule to apply
  const char* sceneHas = "";    // a component type the scene must hold for the rule to apply
};

// The names below are the ones the components play, set and look for in code.
const std::vector<Rule>& Rules() {
  static const std::vector<Rule> rules = {
      // The game controller: the screens it plays, the player it respawns, the panels it shows.
      {"GameControll", Need::Set, "player"},
      {"GameControll", Need::Set, "inventory"},
      {"GameControll", Need::Set, "playerSpawnPoint"},
      {"GameControll", Need::Set, "fadeScreen"},
      {"GameControll", Need::Set, "bloodScreen"},
      {"GameControll", Need::Set, "lifesCountScreen"},
      {"GameControll", Need::Set, "pausePanel"},
      {"GameControll", Need::Set, "gameWinPanel"},
      {"GameControll", Need::Set, "LM"},
      {"GameControll", Need::Set, "enemy", {}, 0, "level1"},
      {"GameControll", Need::Set, "enemySpawnPoint", {}, 0, "level1"},
      {"GameControll", Need::ClipNamedBy, "fadeScreen", {"fadeOutAnimName", "fadeInAnimName", "FadeInAndOutAnim"}},
      {"GameControll", Need::ClipNamedBy, "bloodScreen", {"bloodPulsingAnimName", "bloodFadeAnimName"}},
      {"GameControll", Need::Clip, "lifesCountScreen", {"LifesCount"}},
      {"GameControll", Need::AtLeast, "quotes", {}, 1},
      // The player: its camera, its look field and the camera clips of walking, catches and kills.
      {"PlayerController", Need::Set, "gameControll"},
      {"PlayerController", Need::Set, "inventory"},
      {"PlayerController", Need::Set, "cameraTransform"},
      {"PlayerController", Need::Set, "cameraAnimation"},
      {"PlayerController", Need::Set, "touchfield"},
      {"PlayerController", Need::ClipNamedBy, "cameraAnimation",
       {"cameraIdleAnimName", "cameraMoveAnimName", "cameraHitAnimName"}},
      {"PlayerController", Need::ClipNamedBy, "cameraAnimation", {"CameraJillKill"}, 0, "Level_2"},
      {"PlayerController", Need::ClipNamedBy, "cameraAnimation", {"ChainsawCutHead"}, 0, "", "ChainsawManScript"},
      {"PlayerController", Need::ClipNamedBy, "cameraAnimation", {"CameraSpirit"}, 0, "", "EntityEnemyScript"},
      {"PlayerController", Need::ClipNamedBy, "cameraAnimation", {"CameraSpirit"}, 0, "", "FollowPlayerGhostScript"},
      {"PlayerController", Need::ClipNamedBy, "cameraAnimation", {"CameraHitAnimFastSpider"}, 0, "", "SpiderKillScript"},
      {"PlayerController", Need::ClipNamedBy, "cameraAnimation", {"CameraHitAnimFastSpider"}, 0, "",
       "ItemRespawnKillPlayerScript"},
      {"Inventory", Need::Set, "database"},
      {"Interact", Need::Set, "inventory"},
      {"Interact", Need::TagNamedBy, "interactTag"},
      // The stalkers' animators.
      {"Enemy", Need::Param, "", {"Magnitude", "Chasing", "Patrol", "HitID", "HitPlayer"}},
      {"Enemy", Need::State, "", {"agony"}},
      {"Enemy", Need::Set, "wayPoints"},
      {"ChainsawManScript", Need::Set, "_anim"},
      {"ChainsawManScript", Need::Param, "_anim", {"Patrol", "SawPlayer", "Chasing", "Rest", "Stop"}},
      {"ChainsawManScript", Need::Set, "Spawn_Point"},
      {"ChainsawManScript", Need::Set, "Waypoints"},
      // Doors, locks and hiding places and the clips they play.
      {"Door", Need::Set, "animationDoor"},
      {"Door", Need::ClipNamedBy, "animationDoor", {"openNameA", "openNameB", "closeNameA", "closeNameB"}},
      {"Door", Need::ClipNamedBy, "animationDoor", {"tryOpenName"}, 0, "!dontPlayTryOpen"},
      {"Lock", Need::ClipNamedBy, "", {"unlockAnim"}},
      {"HidePlace", Need::Set, "enterPlace"},
      {"HidePlace", Need::Set, "outPlace"},
      {"HidePlace", Need::ClipNamedBy, "hidePlaceAnimation", {"hidePlaceHideAnimationName", "hidePlaceUnhideAnimationName"}},
      // The stalker pulls a hidden player out with the place's own camera clip.
      {"HidePlace", Need::PlayerClip, "", {"cameraAnimationName"}, 0, "", "Enemy"},
      {"MainMenuManagerScript", Need::State, "_Main", {"OpenMain", "CloseMain"}},
      {"MainMenuManagerScript", Need::State, "_Chap", {"OpenSet", "CloseChap"}},
      {"MainMenuManagerScript", Need::State, "_Set", {"OpenSett", "CloseSett"}},
      // Traps, cutscenes and puzzles and what they play.
      {"SpiderKillScript", Need::Set, "_anim"},
      {"SpiderKillScript", Need::Param, "_anim", {"Attack"}},
      {"CutsceneScript", Need::Param, "_anim", {"Attack"}},
      {"LionCheckScript", Need::State, "_anim", {"LionCheck"}},
      {"CandlePuzzleScript", Need::Clip, "_anim", {"UnlockBible"}},
      // A first-kind chapter's bad ending turns the figure's head with the object's own clip.
      {"TurnJillScript", Need::Clip, "", {"TurnHeadJill"}, 0, "level1"},
      // Triggers that wait for the player or the stalker find it by its tag.
      {"TriggerEvents", Need::Tag, "", {"Player"}},
      {"CallEnemyScript", Need::Tag, "", {"Player"}},
      {"WarnPlayerScript", Need::Tag, "", {"Enemy"}},
      {"EnemyCall", Need::Tag, "", {"Enemy"}},
      {"ChangeFootStepsScript", Need::Tag, "", {"Player"}},
      {"PlaySoundColliderScript", Need::Tag, "", {"Player"}},
      {"ScareScript", Need::Tag, "", {"Player"}},
      {"TurnJillScript", Need::Tag, "", {"Player"}},
      {"SpiderKillScript", Need::Tag, "", {"Player"}},
      {"ActivateModelsScript", Need::Tag, "", {"Player"}},
      {"ActivaObjectoScript", Need::Tag, "", {"Player"}},
      {"OptimizeDeactivateScript", Need::Tag, "", {"Player"}},
      {"SpawnLibraryGhostScript", Need::Tag, "", {"Player"}},
      {"FollowPlayerGhostScript", Need::Tag, "", {"Player"}},
  };
  return rules;
}

const TypeInfo* InfoOf(const Component& c) { return Registry::Get().Find(std::type_index(typeid(c))); }

bool IsUnset(const Value& v) {
  if (v.IsNull()) return true;
  if (v.type() == Value::Type::ObjectRef) return !v.AsObjectRef();
  if (v.type() == Value::Type::ComponentRef) return !v.AsComponentRef();
  return false;
}

bool Applies(const Rule& r, const Component& c, const std::vector<std::string>& sceneTypes) {
  if (*r.when) {
    std::string name = r.when;
    bool want = true;
    if (name[0] == '!') {
      want = false;
      name.erase(0, 1);
    }
    Value v;
    if (!GetField(c, name, v) || !v.IsBool() || v.AsBool() != want) return false;
  }
  if (*r.sceneHas) {
    bool found = false;
    for (const std::string& t : sceneTypes) found = found || t == r.sceneHas;
    if (!found) return false;
  }
  return true;
}

// The component a rule's `field` points at ("" for the object's own of type T).
template <class T>
T* Target(const Rule& r, Component& c) {
  if (!*r.field) return c.gameObject().GetComponent<T>();
  Value v;
  if (!GetField(c, r.field, v) || v.type() != Value::Type::ComponentRef) return nullptr;
  return dynamic_cast<T*>(v.AsComponentRef().get());
}

class Checker {
 public:
  explicit Checker(Scene& scene) : scene_(scene), log_(scene.engine().log()) {
    for (const auto& o : scene.objects())
      for (const auto& c : o->components())
        if (const TypeInfo* t = InfoOf(*c)) types_.push_back(t->name);
  }

  void Run() {
    for (const auto& o : scene_.objects()) {
      for (const auto& c : o->components()) {
        const TypeInfo* t = InfoOf(*c);
        if (!t) continue;
        for (const Rule& r : Rules())
          if (t->name == r.type && Applies(r, *c, types_)) Check(r, *c);
      }
    }
  }

 private:
  void Report(const Component& c, const std::string& field, const std::string& message) {
    log_.Problem(scene_.file(), c.gameObject().traceName(), field, message);
  }
  std::string Field(const Rule& r, const char* field) const { return std::string(r.type) + "." + field; }

  void Check(const Rule& r, Component& c) {
    switch (r.need) {
      case Need::Set: {
        Value v;
        if (!GetField(c, r.field, v)) return;
        if (v.IsArray()) {
          // How many it needs is the component's own check (or an AtLeast rule's).
          for (size_t i = 0; i < v.size(); ++i)
            if (IsUnset(v.AsArray()[i]))
              Report(c, Field(r, r.field) + "[" + std::to_string(i) + "]", "not set");
        } else if (IsUnset(v)) {
          Report(c, Field(r, r.field), "not set: the component cannot work without it");
        }
        return;
      }
      case Need::AtLeast: {
        Value v;
        if (GetField(c, r.field, v) && v.IsArray() && static_cast<int>(v.size()) < r.count)
          Report(c, Field(r, r.field),
                 "holds " + std::to_string(v.size()) + ", needs at least " + std::to_string(r.count));
        return;
      }
      case Need::State:
      case Need::Param: {
        Animator* a = Target<Animator>(r, c);
        if (!a) {
          if (!*r.field) Report(c, r.type, "no Animator on the object");
          return;
        }
        const std::string where = *r.field ? Field(r, r.field) : std::string("Animator.controller");
        if (!a->hasController()) {
          Report(c, where, "the animator has no controller");
          return;
        }
        for (const char* n : r.names) {
          if (r.need == Need::State && !a->HasState(n))
            Report(c, where, std::string("no animator state \"") + n + "\"");
          if (r.need == Need::Param && !a->HasParameter(n))
            Report(c, where, std::string("no animator parameter \"") + n + "\"");
        }
        return;
      }
      case Need::Clip:
      case Need::ClipNamedBy: {
        ClipPlayer* p = Target<ClipPlayer>(r, c);
        for (const char* n : r.names) {
          std::string clip = n, field = *r.field ? Field(r, r.field) : std::string("ClipPlayer.clips");
          if (r.need == Need::ClipNamedBy) {
            Value v;
            if (!GetField(c, n, v) || !v.IsString() || v.AsString().empty()) continue;
            clip = v.AsString();
            field = Field(r, n);
          }
          if (!p) {
            // The component that needs it names the want; a field naming the clip names it better.
            if (!*r.field)
              Report(c, r.need == Need::Clip ? std::string(r.type) : field,
                     "no ClipPlayer on the object to play \"" + clip + "\"");
            return;
          }
          if (!p->HasClip(clip)) Report(c, field, "no clip \"" + clip + "\" in the clip player");
        }
        return;
      }
      case Need::PlayerClip: {
        ClipPlayer* p = PlayerCameraClips();
        for (const char* n : r.names) {
          Value v;
          if (!GetField(c, n, v) || !v.IsString() || v.AsString().empty()) continue;
          if (!p) {
            Report(c, Field(r, n), "no player with a camera clip player to play \"" + v.AsString() + "\"");
            return;
          }
          if (!p->HasClip(v.AsString()))
            Report(c, Field(r, n), "no clip \"" + v.AsString() + "\" in the player's camera clip player");
        }
        return;
      }
      case Need::Tag:
        for (const char* n : r.names)
          if (!HasTag(n)) Report(c, r.type, std::string("no object tagged \"") + n + "\" in the scene");
        return;
      case Need::TagNamedBy: {
        Value v;
        if (GetField(c, r.field, v) && v.IsString() && !v.AsString().empty() && !HasTag(v.AsString()))
          Report(c, Field(r, r.field), "no object tagged \"" + v.AsString() + "\" in the scene");
        return;
      }
    }
  }

  ClipPlayer* PlayerCameraClips() const {
    for (const auto& o : scene_.objects()) {
      if (o->tag() != "Player") continue;
      for (const auto& c : o->components()) {
        const TypeInfo* t = InfoOf(*c);
        Value v;
        if (t && t->name == "PlayerController" && GetField(*c, "cameraAnimation", v) &&
            v.type() == Value::Type::ComponentRef)
          return dynamic_cast<ClipPlayer*>(v.AsComponentRef().get());
      }
    }
    return nullptr;
  }

  bool HasTag(const std::string& tag) const {
    for (const auto& o : scene_.objects())
      if (o->tag() == tag) return true;
    return false;
  }

  Scene& scene_;
  Log& log_;
  std::vector<std::string> types_;
};

}  // namespace

void CheckSceneContent(Scene& scene) { Checker(scene).Run(); }

}  // namespace eng
