// This file keeps the store's keys and values in memory, with their indexes.
#include <algorithm>
#include <utility>

#include "base/text.h"
#include "platform/posix/regfile/regfile.h"
#include "platform/posix/regfile/regfile_syntax.h"

namespace {

// A key with more values than this looks them up through an index.
constexpr size_t kIndexedValues = 8;

}  // namespace

std::string KeyPathFault(std::string_view path) {
  path = NormalKeyPath(path);
  if (path.empty()) return "";
  size_t depth = 0;
  for (size_t begin = 0;;) {
    const size_t end = std::min(path.find('\\', begin), path.size());
    if (end - begin > kMaxKeyNameLength) {
      return "a key name longer than " + std::to_string(kMaxKeyNameLength) + " characters";
    }
    if (++depth > kMaxKeyDepth) {
      return "a key more than " + std::to_string(kMaxKeyDepth) + " names deep";
    }
    if (end == path.size()) return "";
    begin = end + 1;
  }
}

void RegStore::Reserve(size_t keys) {
  keys_.reserve(keys);
  key_index_.Reserve(keys);
}

size_t RegStore::PlaceOf(std::string_view path) const {
  return key_index_.Find(path, [this](size_t i) -> std::string_view { return keys_[i]->path; });
}

const RegKey* RegStore::FindKey(std::string_view path) const {
  const size_t place = PlaceOf(NormalKeyPath(path));
  return place == NameIndex::kNone ? nullptr : keys_[place].get();
}

RegKey* RegStore::FindKey(std::string_view path) {
  const size_t place = PlaceOf(NormalKeyPath(path));
  if (place == NameIndex::kNone) return nullptr;
  KeyPointer& key = keys_[place];
  // Out of memory the key stays shared, as it was.
  if (key.use_count() > 1) key = std::make_shared<RegKey>(*key);
  return key.get();
}

RegKey& RegStore::CreateKey(std::string_view path) {
  path = NormalKeyPath(path);
  // cppcheck-suppress constVariable ; the key is returned for the caller to change
  if (RegKey* existing = FindKey(path)) return *existing;
  // The missing parents, found in a loop up to the nearest one that exists
  // (a deep key would take a call per name otherwise), are made first, so
  // that the file lists a key after the keys above it.
  std::vector<size_t> missing = {path.size()};  // where each missing key ends, deepest first
  for (;;) {
    const size_t slash = path.rfind('\\', missing.back() - 1);
    if (slash == std::string_view::npos) break;
    const std::string_view parent = NormalKeyPath(path.substr(0, slash));
    if (PlaceOf(parent) != NameIndex::kNone) break;
    missing.push_back(parent.size());
  }
  for (size_t i = missing.size() - 1; i > 0; --i) AddKey(path.substr(0, missing[i]));
  return AddKey(path);
}

RegKey& RegStore::AddKey(std::string_view path) {
  // Out of memory at any step leaves the keys and their index as they were.
  keys_.push_back(std::make_shared<RegKey>(RegKey{std::string(path), {}, {}, {}}));
  try {
    key_index_.Add(keys_.back()->path);
  } catch (...) {
    keys_.pop_back();
    throw;
  }
  return *keys_.back();
}

const RegValue* RegStore::FindValue(const RegKey& key, std::string_view name) {
  if (!key.value_index.empty()) {
    const size_t place = key.value_index.Find(
        name, [&key](size_t i) -> std::string_view { return key.values[i].name; });
    return place == NameIndex::kNone ? nullptr : &key.values[place];
  }
  for (const RegValue& value : key.values) {
    if (EqualsIgnoreCase(value.name, name)) return &value;
  }
  return nullptr;
}

RegValue* RegStore::FindValue(RegKey& key, std::string_view name) {
  return const_cast<RegValue*>(FindValue(std::as_const(key), name));
}

RegValue& RegStore::SetValue(RegKey& key, std::string_view name, uint32_t type, std::string data) {
  if (RegValue* value = FindValue(key, name)) {
    value->type = type;
    value->data = std::move(data);
    return *value;
  }
  key.values.push_back(RegValue{std::string(name), type, std::move(data), {}});
  if (key.values.size() > kIndexedValues) {
    // Out of memory, the value is taken back and the index dropped: a key
    // without one is searched value by value, and builds it again later.
    try {
      if (key.value_index.empty()) {
        for (size_t i = 0; i + 1 < key.values.size(); ++i) key.value_index.Add(key.values[i].name);
      }
      key.value_index.Add(key.values.back().name);
    } catch (...) {
      key.value_index.Clear();
      key.values.pop_back();
      throw;
    }
  }
  return key.values.back();
}

namespace {

// Whether `key_path` is `path` or a key below it, both normal paths.
bool IsInTree(std::string_view key_path, std::string_view path) {
  if (path.empty()) return true;
  if (key_path.size() < path.size()) return false;
  if (key_path.size() > path.size() && key_path[path.size()] != '\\') return false;
  return EqualsIgnoreCase(key_path.substr(0, path.size()), path);
}

}  // namespace

size_t RegStore::RemoveKeyTree(std::string_view path) {
  path = NormalKeyPath(path);
  const auto removed_from =
      std::remove_if(keys_.begin(), keys_.end(),
                     [path](const KeyPointer& key) { return IsInTree(key->path, path); });
  const size_t removed = static_cast<size_t>(keys_.end() - removed_from);
  if (removed == 0) return 0;
  keys_.erase(removed_from, keys_.end());
  // The keys after a removed one moved, so the index is made again. Out of
  // memory it throws; the callers work on a copy of the store.
  key_index_.Clear();
  key_index_.Reserve(keys_.size());
  for (const KeyPointer& key : keys_) key_index_.Add(key->path);
  return removed;
}

bool RegStore::HasSubKeys(std::string_view path) const {
  path = NormalKeyPath(path);
  return std::any_of(keys_.begin(), keys_.end(), [path](const KeyPointer& key) {
    return key->path.size() > path.size() && IsInTree(key->path, path);
  });
}

bool RegStore::RemoveValue(RegKey& key, std::string_view name) {
  const RegValue* value = FindValue(key, name);
  if (value == nullptr) return false;
  key.values.erase(key.values.begin() + (value - key.values.data()));
  // The values after it moved: the key is searched value by value until a
  // later SetValue makes its index again.
  key.value_index.Clear();
  return true;
}
