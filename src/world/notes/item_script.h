// A collectable item of the list inventory: a content asset, not a scene
// component. It lives in a small JSON file under content/items/ (or inline in
// a scene field) and is shared: every pickup that names the same file holds
// the same asset, so adding and removing compare assets, not their texts.
//
//   content/items/old_key.json:
//   {"name": "Old key", "icon": "ui/old_key.png", "isKey": true, "description": "Rusty."}
#pragma once

#include <memory>
#include <string>

#include "platform/registry.h"

struct ItemScript {
  static void Reflect(eng::TypeBuilder<ItemScript>& t);
  std::string name = "New Item";
  std::string icon;  // content-relative picture file
  bool isKey = false;
  std::string description = "";
  // The content file it was read from ("" for an inline asset).
  std::string source;
};

using ItemAsset = std::shared_ptr<const ItemScript>;

// Reads an item file (cached per engine, so one file gives one asset).
// Null with `error` when the file is missing or holds a bad value.
ItemAsset LoadItemAsset(eng::Engine& engine, const std::string& file, std::string& error);

// Designer value: a content file name of an item, or an inline item object.
template <>
struct eng::FieldTraits<ItemAsset> {
  static const char* Label() { return "item asset"; }
  static bool Set(ItemAsset& f, const Value& v, Resolver& r, std::string& e);
  static Value Get(const ItemAsset& f);
};
