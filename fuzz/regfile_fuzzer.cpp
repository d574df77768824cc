// The reader and writer of the native registry store. Any text is either
// reported as a damaged store, naming the file and a line, or read into keys
// that the writer puts back so that a second read gives the same keys,
// values and comments, and writing those gives the same text again.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/exception.h"
#include "check.h"
#include "platform/posix/regfile/regfile.h"

namespace {

constexpr char kFileName[] = "/store/HKEY_CLASSES_ROOT.reg";

// The root key without values is there whether the text names it or not.
std::vector<const RegKey*> MeaningfulKeys(const RegStore& store) {
  std::vector<const RegKey*> keys;
  for (const RegKey& key : store.keys()) {
    if (!key.path.empty() || !key.values.empty() || !key.comments.empty()) keys.push_back(&key);
  }
  return keys;
}

bool SameValues(const RegKey& a, const RegKey& b) {
  if (a.path != b.path || a.comments != b.comments || a.values.size() != b.values.size()) {
    return false;
  }
  for (size_t i = 0; i < a.values.size(); ++i) {
    const RegValue& x = a.values[i];
    const RegValue& y = b.values[i];
    if (x.name != y.name || x.type != y.type || x.data != y.data || x.comments != y.comments) {
      return false;
    }
  }
  return true;
}

bool SameStore(const RegStore& a, const RegStore& b) {
  const std::vector<const RegKey*> x = MeaningfulKeys(a);
  const std::vector<const RegKey*> y = MeaningfulKeys(b);
  if (x.size() != y.size() || a.trailing_comments() != b.trailing_comments()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (!SameValues(*x[i], *y[i])) return false;
  }
  return true;
}

size_t LineCount(std::string_view text) {
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  return lines;
}

// "Damaged registry store <file>, line <n>: <what>", n a line of the text.
void CheckDamageReport(const std::string& message, std::string_view text) {
  const std::string prefix = std::string("Damaged registry store ") + kFileName + ", line ";
  FUZZ_CHECK(message.rfind(prefix, 0) == 0);
  const size_t colon = message.find(": ", prefix.size());
  FUZZ_CHECK(colon != std::string::npos && colon > prefix.size());
  const std::string number = message.substr(prefix.size(), colon - prefix.size());
  FUZZ_CHECK(number.find_first_not_of("0123456789") == std::string::npos);
  const unsigned long line = std::stoul(number);
  FUZZ_CHECK(line >= 1 && line <= LineCount(text));
}

// A name as the registry takes it: any bytes but NUL and a line break.
std::string Name(FuzzedDataProvider& input, size_t max_length) {
  std::string name = input.ConsumeRandomLengthString(max_length);
  for (char& c : name) {
    if (c == '\0' || c == '\n') c = '_';
  }
  return name;
}

// A store made through the store's own calls, with any data of any type,
// reads back from its text the same.
// What the writer wrote parses; anything else is a fault of the writer's.
RegStore ParseWritten(const std::string& written) {
  try {
    return ParseRegFile(written, kFileName);
  } catch (const Exception& e) {
    std::fprintf(stderr, "the writer's own text is damaged: %s\n", e.Message().c_str());
    FUZZ_CHECK(false);
  }
  return RegStore();
}

void CheckWrittenStore(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  static const uint32_t kTypes[] = {kRegNone, kRegSz, kRegExpandSz, kRegBinary, kRegDword, 7};
  RegStore store;
  for (int i = 0; i < 8 && input.remaining_bytes() > 0; ++i) {
    RegKey& key = store.CreateKey(Name(input, 24));
    const std::string name = Name(input, 12);
    uint32_t type = kTypes[input.ConsumeIntegralInRange(0, 5)];
    if (input.ConsumeBool()) type = input.ConsumeIntegral<uint32_t>();
    RegStore::SetValue(key, name, type, input.ConsumeRandomLengthString(32));
  }
  const std::string written = FormatRegFile(store);
  const RegStore again = ParseWritten(written);
  FUZZ_CHECK(SameStore(store, again));
}

// A reader that keeps one key sees what the whole read sees: the same
// damage, or the same key with the same values, comments aside.
void CheckOneKeyRead(std::string_view text, RegStore& whole, const std::string& damage) {
  std::vector<std::string> paths = {"", "no such key"};
  for (const RegKey& key : whole.keys()) {
    if (paths.size() >= 6) break;
    paths.push_back(key.path);
  }
  for (const std::string& path : paths) {
    RegStore one;
    try {
      one = ParseRegFileKey(text, "\\" + path, kFileName);
    } catch (const Exception& e) {
      FUZZ_CHECK(e.Message() == damage);
      continue;
    }
    FUZZ_CHECK(damage.empty());
    RegKey* a = whole.FindKey(path);
    RegKey* b = one.FindKey(path);
    FUZZ_CHECK((a == nullptr) == (b == nullptr));
    if (a == nullptr) continue;
    FUZZ_CHECK(a->values.size() == b->values.size());
    for (size_t i = 0; i < a->values.size(); ++i) {
      FUZZ_CHECK(a->values[i].name == b->values[i].name && a->values[i].type == b->values[i].type &&
                 a->values[i].data == b->values[i].data);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckWrittenStore(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RegStore store;
  try {
    store = ParseRegFile(text, kFileName);
  } catch (const Exception& e) {
    CheckDamageReport(e.Message(), text);
    CheckOneKeyRead(text, store, e.Message());
    return 0;
  }
  CheckOneKeyRead(text, store, "");
  // A store read holds only keys that the system's registry can hold.
  for (const RegKey& key : store.keys()) FUZZ_CHECK(KeyPathFault(key.path).empty());
  const std::string written = FormatRegFile(store);
  const RegStore again = ParseWritten(written);
  FUZZ_CHECK(SameStore(store, again));
  FUZZ_CHECK(FormatRegFile(again) == written);
  return 0;
}
