// The index that finds a name in the native registry store: a key's path
// among the store's keys, a value's name among a key's values. Names compare
// without regard to ASCII case.
#ifndef KOVRA_PLATFORM_POSIX_REGFILE_REGFILE_INDEX_H_
#define KOVRA_PLATFORM_POSIX_REGFILE_REGFILE_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/text.h"

// The names' hash, the same for names that differ only in ASCII case.
size_t NameHash(std::string_view name);

// An index of the names in a list that its owner keeps. The owner adds each
// name to the end of its list and then to the index, and drops them all at
// once only. The index keeps each name's hash and an open-addressing
// table of 1 + a name's place in the list (0 for a free slot), a power of two
// long and at most half full.
class NameIndex {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // The place of `name` in the list, or kNone. `name_at(i)` gives the name
  // at place i.
  template <typename NameAt>
  size_t Find(std::string_view name, const NameAt& name_at) const {
    if (slots_.empty()) return kNone;
    const size_t hash = NameHash(name);
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const uint32_t entry = slots_[slot];
      if (entry == 0) return kNone;
      if (hashes_[entry - 1] == hash && EqualsIgnoreCase(name_at(entry - 1), name)) {
        return entry - 1;
      }
    }
  }

  // The number of names in the index.
  size_t size() const { return hashes_.size(); }
  bool empty() const { return hashes_.empty(); }
  // Makes room for `count` names, so that a large list is indexed without
  // growing the table over and over.
  void Reserve(size_t count);
  // Adds `name`, which is not in the index yet, at place size(). Out of
  // memory, it throws and leaves the index as it was.
  void Add(std::string_view name);
  // Drops every name; allocates nothing.
  void Clear();

 private:
  // The first free slot for a name with `hash`.
  size_t FreeSlot(size_t hash) const;
  // Makes the table long enough for `least` names.
  void Grow(size_t least);

  std::vector<uint32_t> slots_;
  std::vector<size_t> hashes_;  // each name's hash, in the list's order
};

#endif  // KOVRA_PLATFORM_POSIX_REGFILE_REGFILE_INDEX_H_
