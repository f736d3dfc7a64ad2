/*
 * Runs operations and sets fields on components known to the caller by name, and picks texts by
 * the device language. An operation is looked up in the component's type info at each call and
 * nothing is kept between calls, so a null component or an unknown operation ends in false and
 * changes nothing.
 */
#include "common/script_calls.h"

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/scene.h"

namespace game {

namespace {
// Serves SetComponentField, which has to hand over a resolver: each lookup through this one finds
// no object, whatever the name.
class NoResolver : public eng::Resolver {
 public:
  eng::GameObject* FindObject(std::string_view) override { return nullptr; }
};
}  // namespace

void PlayAnimatorState(eng::Animator* animator, std::string_view state) {
  if (animator && animator->HasState(state)) animator->Play(state);
}

void SetAnimatorFloat(eng::Animator* animator, std::string_view param, float value) {
  if (animator && animator->HasParameter(param)) animator->SetFloat(param, value);
}

// The result refers to one of the three arguments, so those strings must outlive its use. An empty
// translation is returned as it is, unlike in LocalizedList.
const std::string& LocalizedText(eng::Engine& engine, const std::string& en, const std::string& pt,
                                 const std::string& es) {
  switch (engine.device().language()) {
    case eng::Language::Portuguese:
      return pt;
    case eng::Language::Spanish:
      return es;
    default:
      return en;
  }
}

const std::vector<std::string>& LocalizedList(eng::Engine& engine, const std::vector<std::string>& en,
                                              const std::vector<std::string>& pt,
                                              const std::vector<std::string>& es) {
  const eng::Language language = engine.device().language();
  const std::vector<std::string>& own = language == eng::Language::Portuguese ? pt
                                        : language == eng::Language::Spanish  ? es
                                                                              : en;
  return own.empty() ? en : own;
}

bool CallOperation(eng::Component* c, std::string_view op, const eng::Value& arg) {
  if (!c || !c->typeInfo()) return false;
  const eng::OpInfo* info = c->typeInfo()->FindOp(op);
  if (!info) return false;
  // True tells the caller that the operation was found and called, not how it went.
  info->call(c, arg);
  return true;
}

bool CallOperationOn(eng::GameObject& obj, std::string_view type, std::string_view op, const eng::Value& arg) {
  return CallOperation(obj.GetComponentByType(type), op, arg);
}

bool SetComponentField(eng::Component* c, std::string_view field, const eng::Value& v) {
  if (!c) return false;
  NoResolver r;
  // The reason for a failure lands here and is dropped.
  std::string err;
  return eng::SetField(*c, field, v, r, err);
}

eng::AudioClip LoadClip(eng::Component& owner, const std::string& file) {
  if (file.empty()) return {};
  return eng::LoadAudioClip(owner.engine(), file);
}

void LogContentProblem(eng::Component& owner, std::string_view field, std::string_view message) {
  owner.engine().log().Problem(owner.scene().file(), owner.gameObject().traceName(), field, message);
}

}  // namespace game
