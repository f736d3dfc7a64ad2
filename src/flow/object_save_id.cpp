#include "flow/object_save_id.h"

#include "flow/save_game_manager.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "world/door.h"
#include "world/lock.h"

namespace {

// Puzzle blocks and level triggers are reached by their registered names,
// so the save needs none of their code: an object of those kinds whose
// component is not there (or not built in) is reported and not saved.
struct NoReferences : eng::Resolver {
  eng::GameObject* FindObject(std::string_view) override { return nullptr; }
};

bool GetInt(eng::Component& c, const char* field, int& out) {
  eng::Value v;
  if (!eng::GetField(c, field, v) || !v.IsNumber()) return false;
  out = static_cast<int>(v.AsInt());
  return true;
}

bool GetBool(eng::Component& c, const char* field, bool& out) {
  eng::Value v;
  if (!eng::GetField(c, field, v) || !(v.IsBool() || v.IsNumber())) return false;
  out = v.IsBool() ? v.AsBool() : v.AsInt() != 0;
  return true;
}

void Set(eng::Component& c, const char* field, const eng::Value& v) {
  NoReferences none;
  std::string error;
  eng::SetField(c, field, v, none, error);
}

void Call(eng::Component& c, const char* op) {
  if (const eng::OpInfo* info = c.typeInfo() ? c.typeInfo()->FindOp(op) : nullptr) info->call(&c, eng::Value());
}

}  // namespace

void ObjectSaveID::Reflect(eng::TypeBuilder<ObjectSaveID>& t) {
  t.field("objectID", &ObjectSaveID::objectID).field("objectType", &ObjectSaveID::objectType);
}

void ObjectSaveID::Awake() {
  saveManager.Reset(scene().FindComponent<SaveGameManager>());
  if (saveManager) saveManager->Register(this);
}

void ObjectSaveID::OnDestroy() {
  if (saveManager) saveManager->Unregister(this);
}

void ObjectSaveID::Missing(const char* component) {
  if (reported_) return;
  reported_ = true;
  engine().log().ConfigError(scene().file(), gameObject().traceName(), "objectType",
                             std::string("the object has no ") + component + " to save");
}

std::optional<save::Element> ObjectSaveID::GetElement() {
  save::Element e;
  e.Add("id", objectID);
  eng::Vec3 p = transform().position();
  switch (objectType) {
    case ObjectType::item: {
      eng::Vec3 r = transform().eulerAngles();
      e.Add("x", p.x).Add("y", p.y).Add("z", p.z).Add("rx", r.x).Add("ry", r.y).Add("rz", r.z);
      return e;
    }
    case ObjectType::door: {
      Door* d = gameObject().GetComponent<Door>();
      if (!d) break;
      e.Add("locked", d->locked).Add("state", d->state).Add("locks", d->locksCount);
      return e;
    }
    case ObjectType::switchable:
      return e;
    case ObjectType::puzzle: {
      eng::Component* b = gameObject().GetComponentByType("PuzzleBlock");
      int id = 0;
      if (!b || !GetInt(*b, "ID", id)) break;
      e.Add("puzzleID", id).Add("x", p.x).Add("y", p.y).Add("z", p.z);
      return e;
    }
    case ObjectType::locks: {
      Lock* l = gameObject().GetComponent<Lock>();
      if (!l) break;
      eng::Vec3 r = transform().eulerAngles();
      e.Add("lockState", l->isOpen).Add("x", p.x).Add("y", p.y).Add("z", p.z).Add("rx", r.x).Add("ry", r.y).Add("rz", r.z);
      return e;
    }
    case ObjectType::triggerEvent: {
      eng::Component* tr = gameObject().GetComponentByType("TriggerEvents");
      bool activated = false;
      if (!tr || !GetBool(*tr, "activated", activated)) break;
      e.Add("state", activated);
      return e;
    }
    default:
      return std::nullopt;  // a kind outside the table is not saved
  }
  static const char* const kNeeds[] = {"", "Door", "", "PuzzleBlock", "Lock", "TriggerEvents"};
  Missing(kNeeds[static_cast<int>(objectType)]);
  return std::nullopt;
}

bool ObjectSaveID::ApplyElement(const save::Attributes& e) {
  // Every attribute is read before anything changes.
  switch (objectType) {
    case ObjectType::item: {
      eng::Vec3 p, r;
      if (!e.Float("x", p.x) || !e.Float("y", p.y) || !e.Float("z", p.z) || !e.Float("rx", r.x) ||
          !e.Float("ry", r.y) || !e.Float("rz", r.z))
        return false;
      transform().SetPosition(p);
      transform().SetEulerAngles(r);
      return true;
    }
    case ObjectType::door: {
      bool locked = false;
      int state = 0, locks = 0;
      if (!e.Bool("locked", locked) || !e.Int("state", state) || !e.Int("locks", locks)) return false;
      Door* d = gameObject().GetComponent<Door>();
      if (!d) {
        Missing("Door");
        return true;
      }
      d->locked = locked;
      d->state = state;
      d->locksCount = locks;
      d->LoadState();
      return true;
    }
    case ObjectType::puzzle: {
      eng::Vec3 p;
      int id = 0;
      if (!e.Float("x", p.x) || !e.Float("y", p.y) || !e.Float("z", p.z) || !e.Int("puzzleID", id)) return false;
      transform().SetPosition(p);
      if (eng::Component* b = gameObject().GetComponentByType("PuzzleBlock")) {
        Set(*b, "ID", eng::Value(id));
      } else {
        Missing("PuzzleBlock");
      }
      return true;
    }
    case ObjectType::locks: {
      bool open = false;
      eng::Vec3 p, r;
      if (!e.Bool("lockState", open) || !e.Float("x", p.x) || !e.Float("y", p.y) || !e.Float("z", p.z) ||
          !e.Float("rx", r.x) || !e.Float("ry", r.y) || !e.Float("rz", r.z))
        return false;
      transform().SetPosition(p);
      transform().SetEulerAngles(r);
      Lock* l = gameObject().GetComponent<Lock>();
      if (!l) {
        Missing("Lock");
        return true;
      }
      l->isOpen = open;
      l->LoadState();
      return true;
    }
    case ObjectType::triggerEvent: {
      bool state = false;
      if (!e.Bool("state", state)) return false;
      if (eng::Component* tr = gameObject().GetComponentByType("TriggerEvents")) {
        Set(*tr, "activated", eng::Value(state));
        Call(*tr, "LoadState");
      } else {
        Missing("TriggerEvents");
      }
      return true;
    }
    case ObjectType::switchable:
    default:
      return true;
  }
}

ENG_REGISTER_COMPONENT(ObjectSaveID);
