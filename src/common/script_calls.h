// Small helpers the game's components share: the localized text triple, and
// calls into components that other parts of the game provide (notes, puzzles,
// endings) through the component registry, so a caller needs no header of
// the callee and a missing target is just skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/objects.h"
#include "platform/value.h"

namespace eng {
class Animator;
}

namespace game {

// English, Portuguese or Spanish text by the device's system language.
const std::string& LocalizedText(eng::Engine& engine, const std::string& en, const std::string& pt,
                                 const std::string& es);
// The same for lists of texts; a language whose list is empty falls back to English.
const std::vector<std::string>& LocalizedList(eng::Engine& engine, const std::vector<std::string>& en,
                                              const std::vector<std::string>& pt,
                                              const std::vector<std::string>& es);

// Runs the registered operation `op` of `c`; false when `c` is null or has no such operation.
bool CallOperation(eng::Component* c, std::string_view op, const eng::Value& arg = {});
// Runs `op` on the first component of `obj` whose registered type is `type`.
bool CallOperationOn(eng::GameObject& obj, std::string_view type, std::string_view op,
                     const eng::Value& arg = {});
// Sets a registered field of `c` by name; false when it cannot.
bool SetComponentField(eng::Component* c, std::string_view field, const eng::Value& v);

// A threat's animator: plays `state`, or writes the float parameter `param`,
// when the animator has it; an animator without it (an older or a test
// animator) goes on as it was. A null animator is skipped.
void PlayAnimatorState(eng::Animator* animator, std::string_view state);
void SetAnimatorFloat(eng::Animator* animator, std::string_view param, float value);

// Loads a clip named by a designer field ("" gives an empty clip that plays nothing).
eng::AudioClip LoadClip(eng::Component& owner, const std::string& file);

// Writes a content problem to the developer log in the configuration-error
// format (file, object, field) without failing the run: it is found while playing.
void LogContentProblem(eng::Component& owner, std::string_view field, std::string_view message);

}  // namespace game
