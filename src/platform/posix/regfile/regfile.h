// The text form of the native registry store: pure, text in, keys out, and
// back. The store is written as REGEDIT4, the form Windows' and Wine's
// registry editors import:
//
//   REGEDIT4
//
//   [HKEY_CLASSES_ROOT\Axapta.Dravelo.AXCFile\shell\open\command]
//   @="\"/opt/kovra/bin/kovra_config\" \"%1\""
//   "ax32.exe"="/opt/axapta/Bin/ax32"
//
// "..." is a plain string (backslash and quote escaped), dword: a number, and
// hex: / hex(N): the bytes of any other type, comma separated, a line ending
// in a backslash continuing on the next. Key and value names compare without
// regard to ASCII case and keep the case they were first written with.
//
// The reader also takes what the editors export: the header in any case,
// indented lines, and "Windows Registry Editor Version 5.00" files, in UTF-16
// LE with a byte-order mark or in UTF-8 with or without one. Their text, and
// the UTF-16 data of their hex(1), hex(2) and hex(7) values, become the bytes
// of the store's single-byte code page, Windows-1252 (what the Windows build
// reads from the same registry on a Western-European system); a character
// outside it makes the store damaged rather than read as something else. An
// empty file is an empty store; comment lines stay with the key or value they
// stand above. A key is at most 512 names deep below the root, each name at
// most 255 characters long, as in the system's registry; a key line beyond
// that makes the store damaged.
//
// regfile_parse.cpp reads the text, regfile_format.cpp writes it, and
// regfile_store.cpp keeps the keys and values in memory. The table of
// headers in regfile_syntax.h decides the encodings of each file.
#ifndef KOVRA_PLATFORM_POSIX_REGFILE_REGFILE_H_
#define KOVRA_PLATFORM_POSIX_REGFILE_REGFILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/regfile/regfile_index.h"

inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegMultiSz = 7;

inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxKeyDepth = 512;

// What makes `path` a key that the system's registry cannot hold (a name
// longer than kMaxKeyNameLength, more than kMaxKeyDepth names), or "".
std::string KeyPathFault(std::string_view path);

struct RegValue {
  std::string name;  // "" is the default value
  uint32_t type = kRegSz;
  std::string data;      // the raw bytes, a string's terminating NUL included
  std::string comments;  // the comment lines above it, each with its '\n'
};

struct RegKey {
  std::string path;  // below HKEY_CLASSES_ROOT, without a leading backslash
  std::vector<RegValue> values;
  std::string comments;  // the comment lines above it, each with its '\n'
  // The index of `values`, kept once a key has more than eight values and
  // empty before.
  NameIndex value_index;
};

// The keys and values of a store. A copy shares the keys with the store it
// was copied from, and a key is copied only when one of the two changes it
// (the non-const FindKey, CreateKey): a change made on a copy of a large
// store costs the keys it changes, not the store. A store and its copies
// belong to one thread.
class RegStore {
  using KeyPointer = std::shared_ptr<RegKey>;

 public:
  // The keys in the order of the file.
  class Keys {
   public:
    class Iterator {
     public:
      explicit Iterator(const KeyPointer* at) : at_(at) {}
      const RegKey& operator*() const { return **at_; }
      const RegKey* operator->() const { return at_->get(); }
      Iterator& operator++() {
        ++at_;
        return *this;
      }
      bool operator==(const Iterator& other) const { return at_ == other.at_; }
      bool operator!=(const Iterator& other) const { return at_ != other.at_; }

     private:
      const KeyPointer* at_;
    };
    explicit Keys(const std::vector<KeyPointer>& keys) : keys_(&keys) {}
    size_t size() const { return keys_->size(); }
    bool empty() const { return keys_->empty(); }
    const RegKey& operator[](size_t i) const { return *(*keys_)[i]; }
    Iterator begin() const { return Iterator(keys_->data()); }
    Iterator end() const { return Iterator(keys_->data() + keys_->size()); }

   private:
    const std::vector<KeyPointer>* keys_;
  };

  // The key at `path` (a leading backslash is ignored), or nullptr. The
  // non-const form gives the key for changing, no longer shared with a copy.
  const RegKey* FindKey(std::string_view path) const;
  RegKey* FindKey(std::string_view path);
  // The key at `path`, created with its missing parents.
  RegKey& CreateKey(std::string_view path);
  static const RegValue* FindValue(const RegKey& key, std::string_view name);
  static RegValue* FindValue(RegKey& key, std::string_view name);
  static RegValue& SetValue(RegKey& key, std::string_view name, uint32_t type, std::string data);
  // Removes the key at `path` and every key below it; the number removed.
  size_t RemoveKeyTree(std::string_view path);
  // Whether a key lies below the key at `path`.
  bool HasSubKeys(std::string_view path) const;
  // Removes the value `name` of `key`; false when it has none.
  static bool RemoveValue(RegKey& key, std::string_view name);

  Keys keys() const { return Keys(keys_); }
  // Room for about `keys` keys, so that a large store is read without
  // growing its index over and over.
  void Reserve(size_t keys);
  // The comment lines after the last key.
  std::string& trailing_comments() { return trailing_comments_; }
  const std::string& trailing_comments() const { return trailing_comments_; }

 private:
  // The place of the key at the normal path `path`, or NameIndex::kNone.
  size_t PlaceOf(std::string_view path) const;
  // Adds the key at `path`, a normal path that is not there yet.
  RegKey& AddKey(std::string_view path);

  std::vector<KeyPointer> keys_;
  NameIndex key_index_;  // of the keys' paths
  std::string trailing_comments_;
};

// Parses the text of a store. Throws Exception "Damaged registry store <file>,
// line <n>: <what>" with `file_name` when it is not a well-formed store.
RegStore ParseRegFile(std::string_view text, const std::string& file_name);

// Parses and checks the whole text as ParseRegFile does, but keeps only the
// key at `path`, with its values, when the text has it: one key read from a
// large store without building all the others.
RegStore ParseRegFileKey(std::string_view text, std::string_view path,
                         const std::string& file_name);

// The REGEDIT4 text of a store; ParseRegFile gives back the same keys, values
// and comments.
std::string FormatRegFile(const RegStore& store);

#endif  // KOVRA_PLATFORM_POSIX_REGFILE_REGFILE_H_
