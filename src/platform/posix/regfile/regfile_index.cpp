#include "platform/posix/regfile/regfile_index.h"

#include <algorithm>

size_t NameHash(std::string_view name) {
  uint64_t hash = 14695981039346656037u;  // FNV-1a of the lower-case bytes
  // The loop is the hash's own definition; std::accumulate would hide it.
  // cppcheck-suppress useStlAlgorithm
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211u;
  return static_cast<size_t>(hash);
}

void NameIndex::Reserve(size_t count) {
  hashes_.reserve(count);
  Grow(count);
}

void NameIndex::Add(std::string_view name) {
  Grow(hashes_.size() + 1);
  const size_t hash = NameHash(name);
  hashes_.push_back(hash);
  slots_[FreeSlot(hash)] = static_cast<uint32_t>(hashes_.size());
}

void NameIndex::Clear() {
  hashes_.clear();
  slots_.clear();
}

size_t NameIndex::FreeSlot(size_t hash) const {
  const size_t mask = slots_.size() - 1;
  size_t slot = hash & mask;
  while (slots_[slot] != 0) slot = (slot + 1) & mask;
  return slot;
}

void NameIndex::Grow(size_t least) {
  if (2 * least <= slots_.size()) return;
  size_t length = 16;
  while (length < 2 * least) length *= 2;
  // The new table is allocated before the old one is dropped, so that out
  // of memory leaves the index as it was.
  std::vector<uint32_t> slots(length, 0);
  slots.swap(slots_);
  for (size_t i = 0; i < hashes_.size(); ++i) {
    slots_[FreeSlot(hashes_[i])] = static_cast<uint32_t>(i + 1);
  }
}
