/*
 * Turns JSON into shared item assets, from a content file or from an object written inline in a
 * scene field. A file name goes through LoadItemAsset and its per-engine cache; an inline object
 * gets a new asset each time it is set. Both paths fill a fresh item through FillItem and publish
 * it only once the whole object has been accepted.
 */
#include "world/notes/item_script.h"

#include <map>

#include "platform/engine.h"

void ItemScript::Reflect(eng::TypeBuilder<ItemScript>& t) {
  t.field("name", &ItemScript::name)
      .field("icon", &ItemScript::icon)
      .field("isKey", &ItemScript::isKey)
      .field("description", &ItemScript::description);
}

namespace {

// The item files read so far, by content file name.
struct ItemAssets : eng::EngineService {
  explicit ItemAssets(eng::Engine&) {}
  std::map<std::string, ItemAsset, std::less<>> byFile;
};

// No references inside an item: nothing to resolve.
struct NoResolver : eng::Resolver {
  eng::GameObject* FindObject(std::string_view) override { return nullptr; }
};

// Sets fields one at a time, so on failure the earlier ones stay changed; callers must pass a
// fresh item and drop it on false. Keys left out keep their defaults, such as "New Item" for the
// name.
bool FillItem(ItemScript& item, const eng::Value& v, eng::Resolver& r, std::string& error) {
  if (!v.IsObject()) {
    error = std::string("an item is an object, got ") + v.TypeName();
    return false;
  }
  const eng::TypeInfo& info = eng::StructInfo<ItemScript>();
  for (const auto& [key, val] : v.AsObject()) {
    const eng::FieldInfo* fi = info.FindField(key);
    if (!fi) {
      error = "unknown item field \"" + key + "\"";
      return false;
    }
    std::string sub;
    if (!fi->set(&item, val, r, sub)) {
      error = key + ": " + sub;
      return false;
    }
  }
  return true;
}

}  // namespace

ItemAsset LoadItemAsset(eng::Engine& engine, const std::string& file, std::string& error) {
  auto& cache = engine.service<ItemAssets>().byFile;
  // A hit must return the stored pointer, because items are compared by asset. Failed loads are
  // not stored, so a later call reads the file again.
  if (auto it = cache.find(file); it != cache.end()) return it->second;
  std::string path;
  eng::Value root;
  if (!engine.files().ContentFile(file, path, error) ||
      !eng::Files::ReadJson(path, root, error, eng::file_kinds::kItem))
    return nullptr;
  auto item = std::make_shared<ItemScript>();
  NoResolver none;
  if (!FillItem(*item, root, none, error)) {
    error = file + ": " + error;
    return nullptr;
  }
  // Not a reflected field, so it is set here; Get relies on it to write the file name back.
  item->source = file;
  cache.emplace(file, item);
  return item;
}

// The old value in f survives any failure, as f is assigned only after a successful load or fill.
bool eng::FieldTraits<ItemAsset>::Set(ItemAsset& f, const Value& v, Resolver& r, std::string& e) {
  if (v.IsNull()) {
    f = nullptr;
    return true;
  }
  if (v.IsString()) {
    Engine* engine = r.engine();
    if (!engine) {
      e = "item files need the engine";
      return false;
    }
    ItemAsset a = LoadItemAsset(*engine, v.AsString(), e);
    if (!a) return false;
    f = std::move(a);
    return true;
  }
  auto item = std::make_shared<ItemScript>();
  if (!FillItem(*item, v, r, e)) return false;
  f = std::move(item);
  return true;
}

eng::Value eng::FieldTraits<ItemAsset>::Get(const ItemAsset& f) {
  if (!f) return Value();
  if (!f->source.empty()) return Value(f->source);
  return FieldTraits<ItemScript>::Get(*f);
}
