// The REGEDIT4 text form of the native registry store: pure, text in, keys
// out, and back.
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
#ifndef KOVRA_PLATFORM_POSIX_REGFILE_H_
#define KOVRA_PLATFORM_POSIX_REGFILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;

struct RegValue {
  std::string name;  // "" is the default value
  uint32_t type = kRegSz;
  std::string data;  // the raw bytes, a string's terminating NUL included
};

struct RegKey {
  std::string path;  // below HKEY_CLASSES_ROOT, without a leading backslash
  std::vector<RegValue> values;
};

class RegStore {
 public:
  // The key at `path` (a leading backslash is ignored), or nullptr.
  RegKey* FindKey(std::string_view path);
  // The key at `path`, created with its missing parents.
  RegKey& CreateKey(std::string_view path);
  static RegValue* FindValue(RegKey& key, std::string_view name);
  static void SetValue(RegKey& key, std::string_view name, uint32_t type, std::string data);

  const std::vector<RegKey>& keys() const { return keys_; }

 private:
  std::vector<RegKey> keys_;
};

// Parses the text of a store. Throws Exception "Damaged registry store <file>,
// line <n>: <what>" with `file_name` when it is not a well-formed store.
RegStore ParseRegFile(std::string_view text, const std::string& file_name);

// The text of a store; ParseRegFile gives back the same keys and values.
std::string FormatRegFile(const RegStore& store);

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

#endif  // KOVRA_PLATFORM_POSIX_REGFILE_H_
