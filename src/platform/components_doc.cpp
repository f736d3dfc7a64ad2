// docs/components.md, written from the component registry.
#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/registry.h"

namespace eng {

namespace {

std::string TypeNameOf(const Registry& registry, std::type_index t) {
  if (const TypeInfo* info = registry.Find(t)) return info->name;
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
  std::string out = status == 0 && name ? name.get() : t.name();
  size_t colons = out.rfind("::");
  return colons == std::string::npos ? out : out.substr(colons + 2);
}

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string FieldType(const Registry& registry, const FieldInfo& f) {
  if (f.target == typeid(void)) return f.typeLabel;
  std::string label = f.typeLabel;
  return label.replace(label.rfind("component"), 9, "component " + TypeNameOf(registry, f.target));
}

const char* ArgName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "";
    case ArgKind::Bool: return "bool";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::String: return "string";
    case ArgKind::Object: return "object";
    case ArgKind::Component: return "component";
    case ArgKind::List: return "list";
  }
  return "";
}

}  // namespace

std::string ComponentsDoc(const Registry& registry) {
  std::vector<const TypeInfo*> types = registry.All();
  std::stable_sort(types.begin(), types.end(),
                   [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
  std::string out =
      "# Components\n\n"
      "Every component type the registry holds, with its fields and the operations scene events may call.\n"
      "Written by `horror doc` from the registry; do not edit it by hand (a test fails when it differs).\n\n"
      "A designer value is set in the scene file and never changed by the game; run-time state is what the\n"
      "game changes while it runs (a scene may still give it a starting value). Units and ranges are the ones\n"
      "the game expects; the loader does not enforce them.\n";
  for (const TypeInfo* t : types) {
    out += "\n## " + t->name + "\n\n";
    if (!t->fields.empty()) {
      out += "| field | type | kind | unit or range |\n|---|---|---|---|\n";
      for (const FieldInfo& f : t->fields) {
        std::string extra = f.unit;
        if (f.hasRange) extra += (extra.empty() ? "" : ", ") + Number(f.min) + " to " + Number(f.max);
        out += "| `" + f.name + "` | " + FieldType(registry, f) + " | " +
               (f.role == FieldRole::State ? "state" : "designer") + " |" + (extra.empty() ? "" : " " + extra) + " |\n";
      }
    }
    if (t->fields.empty() && t->ops.empty()) out += "No fields and no operations.\n";
    if (!t->ops.empty()) {
      out += std::string(t->fields.empty() ? "" : "\n") + "Operations:";
      for (size_t i = 0; i < t->ops.size(); ++i) {
        const OpInfo& op = t->ops[i];
        std::string args;
        for (size_t a = 0; a < op.args.size(); ++a) {
          if (a) args += ", ";
          args += op.args[a] == ArgKind::Component && !op.argTypes[a].empty() ? op.argTypes[a] : ArgName(op.args[a]);
        }
        out += std::string(i ? "," : "") + " `" + op.name + "(" + args + ")`";
      }
      out += ".\n";
    }
  }
  return out;
}

}  // namespace eng
