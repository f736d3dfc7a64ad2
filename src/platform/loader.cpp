/*
 * Turns a parsed scene file into live objects in two stages. First the entry list is flattened:
 * each prefab use is replaced by copies of the prefab's objects, with ids, parents and references
 * renamed so that instances don't clash, under limits on total objects and prefab bytes. Then the
 * flat list is walked in passes: create objects, link parents, add components, set component
 * fields, run section handlers. Each pass relies on what the one before it made. A bad entry is
 * logged and skipped, so the passes carry on with what is left.
 */
#include "platform/loader.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/scene.h"
#include "platform/trace.h"

namespace eng {

namespace {

// Held inside a function because handlers register from static initialisers in other source files
// (the "fog" section does), whose order against this file's statics is not fixed. The first call
// builds the map, whoever makes it.
std::map<std::string, SceneSectionHandler>& Sections() {
  static std::map<std::string, SceneSectionHandler> s;
  return s;
}

// Serves only to report unknown keys; reading happens in LoadSceneObjects. A new object key has to
// be added in both places, or it works and is still logged as unknown.
const std::unordered_set<std::string> kObjectKeys = {"id",     "name",     "tag",   "layer",    "active",
                                                      "parent", "position", "rotation", "scale", "prefab",
                                                      "components"};

// The state of one load. The counters and caches below run across the whole expansion, so a Loader
// serves a single scene and is not reused. It holds references to the caller's file name, files
// and log, which must outlive it.
struct Loader {
  const std::string& file;
  const Files& files;
  Log& log;
  // 0 while the scene's own entries are expanded, one more inside each prefab. Errors about the
  // limits are logged only at 0, where the id is one the scene file contains.
  int depth = 0;
  // Entries expanded so far (objects and prefab uses, at every level), and
  // whether the scene ran past kMaxSceneObjects: then nothing more is added.
  size_t expandedCount = 0;
  bool full = false;
  std::string over{};  // which limit, for the error
  // Each prefab file is read once per scene, however often it is used.
  // The bytes of prefab files used so far, each file counted at every use:
  // a few uses of a large prefab weigh as much as many of a small one.
  uint64_t expandedBytes = 0;
  // `root` may be used only when `ok` is true; it then has a non-empty "objects" array, which lets
  // Expand and WeightOf dereference Find("objects") without a test. Otherwise `error` is what each
  // use reports.
  struct PrefabFile {
    bool ok = false;
    std::string path, error;
    Value root;
    uint64_t bytes = 0;
  };
  // References to elements of an unordered_map survive later insertions. Expand and WeightOf
  // depend on that: they hold one PrefabFile while nested prefabs are being added.
  std::unordered_map<std::string, PrefabFile> prefabs{};

  const PrefabFile& ReadPrefab(const std::string& name) {
    // The entry exists before the file is read, so a failure is remembered too: a later use gets
    // the same error without touching the disk again.
    auto [it, fresh] = prefabs.try_emplace(name);
    PrefabFile& f = it->second;
    if (!fresh) return f;
    if (!files.ContentFile(name, f.path, f.error) || !Files::ReadJson(f.path, f.root, f.error, file_kinds::kPrefab))
      return f;
    if (std::string bad = CheckSceneFormat(f.root); !bad.empty()) {
      f.error = f.path + ": " + bad;
      return f;
    }
    const Value* objs = f.root.Find("objects");
    if (!objs || !objs->IsArray() || objs->size() == 0) {
      f.error = f.path + " has no \"objects\" list";
      return f;
    }
    std::error_code ec;
    f.bytes = std::filesystem::file_size(f.path, ec);
    // On failure file_size returns the largest value of its type, which would put any scene over
    // the byte limit; such a file counts as 0 instead.
    if (ec) f.bytes = 0;
    f.ok = true;
    return f;
  }

  void Error(std::string_view object, std::string_view field, std::string_view msg) {
    log.ConfigError(file, object, field, msg);
  }

  // The entries (objects and prefab uses) and prefab bytes that expanding
  // the objects of prefab `name` at nesting `depth` adds, as Expand counts
  // them; remembered per file and depth, and saturating above the limits.
  struct Weight {
    uint64_t entries = 0, bytes = 0;
  };
  std::map<std::pair<std::string, int>, Weight> weights{};

  // Walks the prefab tree without copying any object. It must count as Expand does: one entry for
  // every listed item, even one whose prefab can't be read, and the same depth cut-off. The
  // `depth` parameter is the level at which the prefab's own objects would be expanded, and it
  // hides the member of that name.
  Weight WeightOf(const std::string& name, int depth) {
    auto key = std::make_pair(name, depth);
    // Without this lookup a prefab that uses itself three times would be walked 3, 9, 27... times
    // as the levels go down; with it, each file is walked once per level.
    if (auto it = weights.find(key); it != weights.end()) return it->second;
    Weight w;
    const PrefabFile& pf = ReadPrefab(name);
    if (pf.ok) {
      for (const Value& e : pf.root.Find("objects")->AsArray()) {
        // Once past a limit the exact total no longer matters, as Expand refuses the use anyway.
        // Stopping here also keeps the sums small.
        if (w.entries > kMaxSceneObjects || w.bytes > kMaxPrefabBytes) break;
        ++w.entries;
        const Value* sub = e.Find("prefab");
        // The same cut-off as in Expand; change both together. It also ends the recursion for a
        // prefab that includes itself.
        if (!sub || !sub->IsString() || depth > 8) continue;
        const PrefabFile& sf = ReadPrefab(sub->AsString());
        if (!sf.ok) continue;
        const Weight inner = WeightOf(sub->AsString(), depth + 1);
        w.entries += inner.entries;
        w.bytes += sf.bytes + inner.bytes;
      }
    }
    weights[key] = w;
    return w;
  }

  // Rewrites "@x" and "@x:T" references to prefab-local ids.
  static void Rewrite(Value& v, const std::string& rootId, const std::string& instanceId,
                      const std::unordered_set<std::string>& localIds) {
    // With root id "door", instance "d1" and a local "hinge": "@door" becomes "@d1" and
    // "@hinge:Light" becomes "@d1/hinge:Light". An id that is not in the prefab is left alone, so
    // it can still name an object of the scene.
    if (v.IsString()) {
      std::string_view id, type;
      if (!ParseReference(v.AsString(), id, type)) return;
      std::string sid(id);
      if (!localIds.count(sid)) return;
      std::string out = "@" + (sid == rootId ? instanceId : instanceId + "/" + sid);
      if (!type.empty()) out += ":" + std::string(type);
      v = Value(out);
    } else if (v.IsArray()) {
      for (auto& e : v.MutableArray()) Rewrite(e, rootId, instanceId, localIds);
    } else if (v.IsObject()) {
      for (auto& m : v.MutableObject()) Rewrite(m.second, rootId, instanceId, localIds);
    }
  }

  // Expands object entries with a "prefab" into the prefab's objects with the
  // entry's values laid over its root.
  bool Expand(const Value& entries, Value::Array& out, const std::string& where) {
    // `full` is tested at every level, so crossing a limit stops all the loops that are open.
    for (size_t i = 0; i < entries.size() && !full; ++i) {
      const Value& e = entries.AsArray()[i];
      const Value* id = e.Find("id");
      std::string oid = id && id->IsString() ? id->AsString() : "";
      const Value* prefab = e.Find("prefab");
      // Counted before the entry is checked, so bad entries and prefab uses count as well as plain
      // objects.
      if (++expandedCount > kMaxSceneObjects) {
        // Reported at the top level, naming the entry there that crossed.
        full = true;
        over = std::to_string(kMaxSceneObjects) + " objects (every prefab use inside it counted too)";
        if (depth == 0)
          Error(oid, prefab ? "prefab" : "", "the scene has more than " + std::to_string(kMaxSceneObjects) +
                                                 " objects: this one and those after it are left out");
        break;
      }
      if (!prefab) {
        // Copied unchanged. If this is a prefab's object, the calling Expand renames its ids and
        // references; if it isn't even an object, LoadSceneObjects reports it.
        out.push_back(e);
        continue;
      }
      if (!prefab->IsString()) {
        Error(oid, "prefab", "expected a prefab file name");
        continue;
      }
      if (depth > 8) {
        Error(oid, "prefab", "prefabs nest deeper than 8 levels (a prefab that includes itself?)");
        continue;
      }
      const PrefabFile& pf = ReadPrefab(prefab->AsString());
      if (!pf.ok) {
        Error(oid, "prefab", pf.error);
        continue;
      }
      const std::string path = pf.path;
      Value::Array expanded;
      // What this use adds, weighed before anything is copied: a use that
      // would cross a limit costs no more than reading its files.
      const Weight w = WeightOf(prefab->AsString(), depth + 1);
      expandedBytes += pf.bytes;
      // expandedCount already includes this use. At 99,990 with a prefab weighing 11 entries the
      // sum is 100,001, so the whole use is refused and no partial instance is made.
      if (expandedCount + w.entries > kMaxSceneObjects) {
        full = true;
        over = std::to_string(kMaxSceneObjects) + " objects (every prefab use inside it counted too)";
      } else if (expandedBytes + w.bytes > kMaxPrefabBytes) {
        full = true;
        over = std::to_string(kMaxPrefabBytes >> 20) + " MiB of prefab files (each counted at every use)";
      } else {
        // Nested uses add their own counts and bytes to the shared totals, which is why only this
        // file's bytes were added above.
        ++depth;
        Expand(*pf.root.Find("objects"), expanded, path);
        --depth;
      }
      if (full) {
        if (depth == 0)
          Error(oid, "prefab", path + " expands the scene past " + over + ": it and the objects after it are left out");
        break;
      }
      if (expanded.empty()) continue;
      // The ids as they stand after inner prefabs were expanded, such as "lamp/bulb". Each outer
      // level then puts its own instance id in front: "hall/lamp/bulb".
      std::unordered_set<std::string> localIds;
      for (const auto& pe : expanded)
        if (const Value* pid = pe.Find("id"); pid && pid->IsString()) localIds.insert(pid->AsString());
      // The first object is the instance's root: it takes the entry's id and values, and the
      // others get ids beneath it.
      const Value* rid = expanded[0].Find("id");
      std::string rootId = rid && rid->IsString() ? rid->AsString() : "";
      for (size_t k = 0; k < expanded.size(); ++k) {
        Value obj = expanded[k];
        // Done before the entry's values are laid over, so references written in the entry keep
        // the meaning they have in the file that contains the entry.
        Rewrite(obj, rootId, oid, localIds);
        if (k == 0) {
          obj.Set("id", Value(oid));
          for (const auto& [key, val] : e.AsObject()) {
            if (key == "prefab" || key == "id") continue;
            if (key == "components") {
              MergeComponents(obj, val);
            } else {
              obj.Set(key, val);
            }
          }
          if (!e.Find("parent")) {
            // The prefab root's own parent means nothing in the scene.
            auto& members = obj.MutableObject();
            for (auto it = members.begin(); it != members.end(); ++it) {
              if (it->first == "parent") {
                members.erase(it);
                break;
              }
            }
          }
        } else {
          const Value* pid = obj.Find("id");
          // An object without a string id is named by its position, as in "d1/3", which keeps it
          // from being dropped later for having no id.
          obj.Set("id", Value(oid + "/" + (pid && pid->IsString() ? pid->AsString() : std::to_string(k))));
          const Value* par = obj.Find("parent");
          if (par && par->IsString()) {
            const std::string& ps = par->AsString();
            obj.Set("parent", Value(ps == rootId ? oid : oid + "/" + ps));
          }
        }
        out.push_back(std::move(obj));
      }
    }
    (void)where;
    return true;
  }

  // Lays the scene's component values over the prefab's: a component of a
  // type the prefab root has takes the overrides; any other is added.
  static void MergeComponents(Value& obj, const Value& overrides) {
    Value comps = obj.Find("components") ? *obj.Find("components") : Value(Value::Array{});
    // Kept as it is, so that the component pass of LoadSceneObjects logs the wrong type against
    // this object.
    if (!overrides.IsArray()) {
      obj.Set("components", overrides);
      return;
    }
    // Each component takes one override at most. With two Lights in the prefab, the first Light
    // override goes to the first, the second to the second, and a third is added as a new
    // component.
    std::vector<bool> used(comps.size(), false);
    for (const auto& oc : overrides.AsArray()) {
      const Value* t = oc.Find("type");
      bool merged = false;
      if (t && t->IsString()) {
        auto& list = comps.MutableArray();
        for (size_t i = 0; i < list.size(); ++i) {
          const Value* pt = list[i].Find("type");
          if (!used[i] && pt && pt->IsString() && pt->AsString() == t->AsString()) {
            // Only the keys the override names are set; the component's other values stay the
            // prefab's.
            for (const auto& [k, v] : oc.AsObject()) list[i].Set(k, v);
            used[i] = true;
            merged = true;
            break;
          }
        }
      }
      if (!merged) {
        comps.MutableArray().push_back(oc);
        // Keeps `used` as long as the list, and marks the added component so that a later override
        // of its type doesn't merge into it.
        used.push_back(true);
      }
    }
    obj.Set("components", comps);
  }
};

// Looks up the targets of references in component fields. It keeps references to the map and the
// engine, so both must outlive it, and an id that is not in the map gives null.
class MapResolver : public Resolver {
 public:
  MapResolver(const std::unordered_map<std::string, GameObject*>& m, Engine& e) : m_(m), e_(e) {}
  GameObject* FindObject(std::string_view id) override {
    auto it = m_.find(std::string(id));
    return it == m_.end() ? nullptr : it->second;
  }
  Engine* engine() override { return &e_; }

 private:
  const std::unordered_map<std::string, GameObject*>& m_;
  Engine& e_;
};

}  // namespace

// A root that isn't an object passes here; LoadSceneObjects tests for that itself. With
// kSceneFormat at 1, a 2 is called newer, while 0 or "1" as a string gets the general message.
std::string CheckSceneFormat(const Value& root) {
  const Value* f = root.IsObject() ? root.Find("format") : nullptr;
  if (!f || (f->IsInt() && f->AsInt() == kSceneFormat)) return "";
  if (f->IsInt() && f->AsInt() > kSceneFormat)
    return "format " + std::to_string(f->AsInt()) + " is newer than this game reads (" +
           std::to_string(kSceneFormat) + ")";
  return "expected the format number " + std::to_string(kSceneFormat);
}

// A second handler for the same name replaces the first. The constant result lets a static
// variable's initialiser do the registering.
bool RegisterSceneSection(std::string name, SceneSectionHandler handler) {
  Sections()[std::move(name)] = std::move(handler);
  return true;
}

// False comes only from a root that isn't an object, a missing "objects" list or a refused format,
// all found before any object is created. Errors in single entries still give true.
bool LoadSceneObjects(Scene& scene, const Value& root, const std::string& file, const Files& files, Log& log) {
  Loader L{file, files, log};
  if (!root.IsObject()) {
    L.Error("", "", "a scene file is a JSON object with an \"objects\" list");
    return false;
  }
  const Value* objs = root.Find("objects");
  if (!objs || !objs->IsArray()) {
    L.Error("", "objects", "expected a list of objects");
    return false;
  }
  for (const auto& [key, _] : root.AsObject()) {
    if (key != "objects" && key != "name" && key != "format" && !Sections().count(key))
      L.Error("", key, "unknown top-level section");
  }
  if (std::string bad = CheckSceneFormat(root); !bad.empty()) {
    L.Error("", "format", bad);
    return false;
  }

  // `made` and the pending components point into this array, so it must not grow or change once
  // expansion is done.
  Value::Array entries;
  L.Expand(*objs, entries, file);

  // Objects, with their own values.
  std::unordered_map<std::string, GameObject*> byId;
  std::vector<std::pair<const Value*, GameObject*>> made;
  made.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const Value& e = entries[i];
    if (!e.IsObject()) {
      L.Error("objects[" + std::to_string(i) + "]", "", "expected an object");
      continue;
    }
    const Value* id = e.Find("id");
    if (!id || !id->IsString() || id->AsString().empty()) {
      L.Error("objects[" + std::to_string(i) + "]", "id", "every object needs a non-empty string \"id\"");
      continue;
    }
    const std::string& oid = id->AsString();
    // The first object keeps the id; later ones with the same id are dropped, with their
    // components.
    if (byId.count(oid)) {
      L.Error(oid, "id", "the id is used twice in the scene");
      continue;
    }
    for (const auto& [key, _] : e.AsObject())
      if (!kObjectKeys.count(key)) L.Error(oid, key, "unknown object key");
    const Value* name = e.Find("name");
    GameObject* obj = scene.CreateLoadedObject(oid, name && name->IsString() ? name->AsString() : oid);
    byId[oid] = obj;
    made.emplace_back(&e, obj);
    std::string err;
    if (const Value* v = e.Find("tag")) {
      std::string tag;
      if (SetString(tag, *v, err)) obj->SetTag(tag); else L.Error(oid, "tag", err);
    }
    if (const Value* v = e.Find("layer")) {
      int layer = 0;
      // An empty `err` means the value was read as an integer but lies outside 0 to 31, which
      // selects the range message.
      if (SetInt(layer, *v, err) && layer >= 0 && layer < 32) obj->SetLayer(layer);
      else L.Error(oid, "layer", err.empty() ? "a layer is 0 to 31" : err);
    }
    if (const Value* v = e.Find("active")) {
      bool a = true;
      if (SetBool(a, *v, err)) obj->SetActive(a); else L.Error(oid, "active", err);
    }
    float p[3];
    if (const Value* v = e.Find("position")) {
      if (SetFloats(p, 3, 3, *v, err)) obj->transform().SetLocalPosition({p[0], p[1], p[2]});
      else L.Error(oid, "position", err);
    }
    if (const Value* v = e.Find("rotation")) {
      if (SetFloats(p, 3, 3, *v, err)) obj->transform().SetLocalEulerAngles({p[0], p[1], p[2]});
      else L.Error(oid, "rotation", err);
    }
    if (const Value* v = e.Find("scale")) {
      if (SetFloats(p, 3, 3, *v, err)) obj->transform().SetLocalScale({p[0], p[1], p[2]});
      else L.Error(oid, "scale", err);
    }
  }

  // Parents (a file may name a parent declared after its child).
  for (auto& [e, obj] : made) {
    const Value* par = e->Find("parent");
    if (!par || par->IsNull()) continue;
    // A parent that is neither null nor a string becomes "", and as no object can have an empty
    // id, it is reported as not found.
    std::string pid = par->IsString() ? par->AsString() : "";
    if (!pid.empty() && pid[0] == '@') pid.erase(0, 1);
    auto it = byId.find(pid);
    if (it == byId.end()) {
      L.Error(obj->id(), "parent", "no object \"" + pid + "\" in the scene");
      continue;
    }
    bool cycle = false;
    // Climbs from the wanted parent through the links made so far. If "a" is already under "b",
    // putting "b" under "a" meets "b" on the way up and is refused; "b" stays without a parent.
    // Refusing the closing link keeps every chain finite, so this loop ends.
    for (GameObject* g = it->second; g; g = g->parent())
      if (g == obj) cycle = true;
    if (cycle || it->second == obj) {
      L.Error(obj->id(), "parent", "parents form a cycle");
      continue;
    }
    // The transform values were set as local ones before this, and are meant relative to the
    // parent.
    obj->SetParent(it->second, /*keepWorld=*/false);
  }

  // Components, in declaration order.
  struct Pending {
    const Value* entry;
    Component* c;
    GameObject* obj;
    std::string where;
  };
  // Components are all added before any field is set, because a field may refer to a component of
  // an object declared later.
  std::vector<Pending> comps;
  for (auto& [e, obj] : made) {
    const Value* list = e->Find("components");
    if (!list) continue;
    if (!list->IsArray()) {
      L.Error(obj->id(), "components", "expected a list of components");
      continue;
    }
    for (size_t i = 0; i < list->size(); ++i) {
      const Value& entry = list->AsArray()[i];
      const Value* type = entry.Find("type");
      std::string where = "components[" + std::to_string(i) + "]";
      if (!entry.IsObject() || !type || !type->IsString()) {
        L.Error(obj->id(), where, "each component needs a \"type\"");
        continue;
      }
      Component* c = obj->AddComponentByType(type->AsString());
      if (!c) {
        L.Error(obj->id(), where, "unknown component type \"" + type->AsString() + "\"");
        continue;
      }
      // From here errors name the component by type, as in "Light.range", instead of by its index.
      comps.push_back({&entry, c, obj, type->AsString()});
    }
  }

  // Designer values, now that every reference has a target.
  MapResolver resolver(byId, scene.engine());
  for (auto& p : comps) {
    for (const auto& [key, val] : p.entry->AsObject()) {
      if (key == "type") continue;
      std::string err;
      // The flag belongs to every component and goes through SetEnabled, so it is not looked up as
      // a field.
      if (key == "enabled") {
        bool en = true;
        if (SetBool(en, val, err)) p.c->SetEnabled(en); else L.Error(p.obj->id(), p.where + ".enabled", err);
        continue;
      }
      if (!SetField(*p.c, key, val, resolver, err)) L.Error(p.obj->id(), p.where + "." + key, err);
    }
  }

  // Handlers run last and find the objects complete. Keys without a handler were dealt with at the
  // start.
  for (const auto& [key, val] : root.AsObject()) {
    auto it = Sections().find(key);
    if (it != Sections().end()) it->second(scene, val, file, log);
  }
  return true;
}

}  // namespace eng
