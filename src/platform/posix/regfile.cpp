#include "platform/posix/regfile.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "platform/exception.h"
#include "platform/text.h"

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kUnicodeHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kUtf16Mark = "\xff\xfe";
constexpr std::string_view kUtf8Mark = "\xef\xbb\xbf";
constexpr std::string_view kUtf16BigEndianMark = "\xfe\xff";
constexpr std::string_view kRoot = "HKEY_CLASSES_ROOT";
// A key with more values than this looks them up through an index.
constexpr size_t kIndexedValues = 8;

std::string_view NormalKeyPath(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The lines that have a key line's ends, "[HKEY_CLASSES_ROOT" after blanks
// and "]" last: at least the keys. Lines that cannot be keys, such as a
// flood of lone brackets before a damaged line, take no room.
size_t KeyLineCount(std::string_view text) {
  size_t count = 0;
  for (size_t begin = 0; begin < text.size();) {
    const size_t end = std::min(text.find('\n', begin), text.size());
    const std::string_view line = TrimLeft(TrimRight(text.substr(begin, end - begin)));
    count += line.size() >= kRoot.size() + 2 && line.front() == '[' && line.back() == ']' &&
             EqualsIgnoreCase(line.substr(1, kRoot.size()), kRoot);
    begin = end + 1;
  }
  return count;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr char kLoneCarriageReturn[] =
    "a carriage return without its line feed (lines end in CR LF or LF)";

[[noreturn]] void Damaged(const std::string& file_name, size_t line, const std::string& what) {
  throw Exception("Damaged registry store " + file_name + ", line " + std::to_string(line) + ": " +
                  what);
}

// The characters of Windows-1252 at 0x80 to 0x9F. The five places it leaves
// open stand for the control characters of the same number, as in the
// system's own conversion tables.
constexpr char16_t kHighCharacters[32] = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
};

// The store's byte for the character `c`, or -1 when it has none.
int SingleByteOf(uint32_t c) {
  if (c < 0x80 || (c >= 0xa0 && c <= 0xff)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighCharacters[i] == c) return 0x80 + i;
  }
  return -1;
}

std::string NoSingleByteForm(uint32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", c);
  return std::string("a character with no single-byte form (") + name + ")";
}

// Converts UTF-16 LE or UTF-8 text into the store's bytes. `lines` counts
// the line breaks passed, so that a failure names its line; the reason of a
// failure is "" on success.
class Recoder {
 public:
  explicit Recoder(std::string& out) : out_(out) {}

  std::string FromUtf16(std::string_view bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      uint32_t c = Unit(bytes, i);
      if (c >= 0xd800 && c < 0xdc00 && i + 3 < bytes.size()) {
        const uint32_t low = Unit(bytes, i + 2);
        if (low >= 0xdc00 && low < 0xe000) c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
      }
      if (!Put(c)) return NoSingleByteForm(c);
    }
    return bytes.size() % 2 == 0 ? "" : "UTF-16 text of an odd number of bytes";
  }

  std::string FromUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
      const auto lead = static_cast<unsigned char>(bytes[i]);
      if (lead < 0x80) {
        Put(lead);
        ++i;
        continue;
      }
      const int length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
      if (length == 0 || lead > 0xf4 || i + length > bytes.size()) return kNotUtf8;
      uint32_t c = lead & (0x7f >> length);
      for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[i + k]);
        if ((next & 0xc0) != 0x80) return kNotUtf8;
        c = c << 6 | (next & 0x3f);
      }
      static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
      if (c < kLeast[length] || c > 0x10ffff || (c >= 0xd800 && c < 0xe000)) return kNotUtf8;
      if (!Put(c)) return NoSingleByteForm(c);
      i += length;
    }
    return "";
  }

  size_t lines() const { return lines_; }

 private:
  static constexpr char kNotUtf8[] = "bytes that are not UTF-8";

  static uint32_t Unit(std::string_view bytes, size_t i) {
    return static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
  }

  bool Put(uint32_t c) {
    const int byte = SingleByteOf(c);
    if (byte < 0) return false;
    out_ += static_cast<char>(byte);
    lines_ += c == '\n';
    return true;
  }

  std::string& out_;
  size_t lines_ = 0;
};

// Whether the first line that is not blank is the Unicode editors' header.
bool HasUnicodeHeader(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return false;
  const size_t end = text.find('\n', begin);
  std::string_view line = text.substr(begin, end == std::string_view::npos ? end : end - begin);
  return EqualsIgnoreCase(TrimRight(line), kUnicodeHeader);
}

class Parser {
 public:
  // With `only`, the keys other than the one at `only` are checked and
  // dropped.
  Parser(std::string_view text, const std::string& file_name,
         const std::string_view* only = nullptr)
      : text_(text), file_name_(file_name), only_(only) {}

  RegStore Parse() {
    RegStore store;
    // Room for as many keys as the text has lines with a key line's ends:
    // never fewer than it has keys. Brackets inside data count for nothing,
    // so a value full of them cannot make the room outgrow the text.
    if (only_ == nullptr) store.Reserve(KeyLineCount(text_));
    RegKey* key = nullptr;
    bool header_seen = false;
    std::string_view line;
    while (NextLine(line)) {
      line = TrimLeft(TrimRight(line));
      if (line.empty()) continue;
      if (!header_seen) {
        ParseHeader(line);
        header_seen = true;
        continue;
      }
      if (line.front() == ';') {
        comments_ += line;
        comments_ += '\n';
        continue;
      }
      if (line.front() == '[') {
        key = &KeyOf(store, ParseKeyLine(line));
        key->comments += TakeComments();
        continue;
      }
      if (key == nullptr) Fail("a value outside any key");
      ParseValueLine(line, *key);
    }
    store.trailing_comments() += TakeComments();
    return store;  // a text of blank lines alone is an empty store
  }

 private:
  bool NextLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    ++line_number_;
    const size_t end = text_.find('\n', pos_);
    const size_t stop = end == std::string_view::npos ? text_.size() : end;
    line = text_.substr(pos_, stop - pos_);
    line_ = line;
    pos_ = stop == text_.size() ? stop : stop + 1;
    if (line.find('\0') != std::string_view::npos) Fail("a NUL character");
    return true;
  }

  // Carriage returns alone as line ends join the lines into one, and
  // whatever the joined line fails on would hide that.
  [[noreturn]] void Fail(const std::string& what) const {
    const bool lone_return = TrimRight(line_).find('\r') != std::string_view::npos;
    Damaged(file_name_, line_number_, lone_return ? kLoneCarriageReturn : what);
  }

  // The key that the values below a key line go into: with `only_`, a
  // scratch key for every other key, and a key below `only_` makes it exist.
  RegKey& KeyOf(RegStore& store, std::string_view path) {
    if (only_ == nullptr) return store.CreateKey(path);
    path = NormalKeyPath(path);
    const std::string_view only = *only_;
    if (path.size() >= only.size() && EqualsIgnoreCase(path.substr(0, only.size()), only)) {
      if (path.size() == only.size()) return store.CreateKey(path);
      if (path[only.size()] == '\\') store.CreateKey(only);
    }
    scratch_.values.clear();
    scratch_.value_index.clear();
    scratch_.comments.clear();
    return scratch_;
  }

  std::string TakeComments() { return std::exchange(comments_, std::string()); }

  // The Unicode editors' files hold the data of text types as UTF-16.
  void ParseHeader(std::string_view line) {
    if (EqualsIgnoreCase(line, kUnicodeHeader)) {
      unicode_ = true;
    } else if (!EqualsIgnoreCase(line, kHeader)) {
      Fail("the first line is not REGEDIT4");
    }
  }

  std::string_view ParseKeyLine(std::string_view line) {
    if (line.back() != ']') Fail("a key line without its closing ]");
    std::string_view path = line.substr(1, line.size() - 2);
    if (!path.empty() && path.front() == '-') Fail("a key deletion");
    if (path.size() < kRoot.size() || !EqualsIgnoreCase(path.substr(0, kRoot.size()), kRoot) ||
        (path.size() > kRoot.size() && path[kRoot.size()] != '\\')) {
      Fail("a key outside HKEY_CLASSES_ROOT");
    }
    path.remove_prefix(kRoot.size());
    const std::string fault = KeyPathFault(path);
    if (!fault.empty()) Fail(fault);
    return path;
  }

  // A quoted text at the start of `rest`, unescaped; `rest` moves past it.
  // Besides \\ and \", the escapes that Wine's editor writes for line breaks
  // and NULs are read.
  std::string ParseQuoted(std::string_view& rest) {
    std::string text;
    size_t i = 1;
    for (;;) {
      if (i >= rest.size()) Fail("a string without its closing quote");
      size_t stop = i;
      while (stop < rest.size() && rest[stop] != '"' && rest[stop] != '\\') ++stop;
      if (stop == rest.size()) Fail("a string without its closing quote");
      text.append(rest.substr(i, stop - i));
      const char found = rest[stop];
      i = stop + 1;
      if (found == '"') break;
      if (i >= rest.size()) Fail("an unknown escape");
      switch (rest[i++]) {
        case '\\':
          text += '\\';
          break;
        case '"':
          text += '"';
          break;
        case 'n':
          text += '\n';
          break;
        case 'r':
          text += '\r';
          break;
        case '0':
          text += '\0';
          break;
        default:
          Fail("an unknown escape");
      }
    }
    rest.remove_prefix(i);
    return text;
  }

  void ParseValueLine(std::string_view line, RegKey& key) {
    std::string name;
    std::string_view rest = line;
    if (rest.front() == '@') {
      rest.remove_prefix(1);
    } else if (rest.front() == '"') {
      name = ParseQuoted(rest);
    } else {
      Fail("a line that is neither a key nor a value");
    }
    rest = TrimLeft(rest);
    if (rest.empty() || rest.front() != '=') Fail("a value without =");
    rest = TrimLeft(rest.substr(1));

    uint32_t type;
    std::string data;
    if (!rest.empty() && rest.front() == '"') {
      type = kRegSz;
      data = ParseQuoted(rest);
      if (!TrimLeft(rest).empty()) Fail("text after a string");
      data += '\0';
    } else if (rest.substr(0, 6) == "dword:") {
      type = kRegDword;
      data = ParseDword(rest.substr(6));
    } else if (rest.substr(0, 3) == "hex") {
      data = ParseHexValue(rest.substr(3), type);
    } else {
      Fail("a value of unknown form");
    }
    RegValue& value = RegStore::SetValue(key, name, type, std::move(data));
    value.comments += TakeComments();
  }

  std::string ParseDword(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) Fail("a dword that is not 1 to 8 hex digits");
    uint32_t number = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) Fail("a dword that is not 1 to 8 hex digits");
      number = number << 4 | static_cast<uint32_t>(d);
    }
    std::string data(4, '\0');
    for (int b = 0; b < 4; ++b) data[b] = static_cast<char>(number >> (8 * b) & 0xff);
    return data;
  }

  std::string ParseHexValue(std::string_view rest, uint32_t& type) {
    type = kRegBinary;
    if (!rest.empty() && rest.front() == '(') {
      const size_t close = rest.find(')');
      if (close == std::string_view::npos || close == 1 || close > 9) Fail("a bad hex(type)");
      type = 0;
      for (char c : rest.substr(1, close - 1)) {
        const int d = HexDigit(c);
        if (d < 0) Fail("a bad hex(type)");
        type = type << 4 | static_cast<uint32_t>(d);
      }
      rest.remove_prefix(close + 1);
    }
    if (rest.empty() || rest.front() != ':') Fail("hex without :");
    rest.remove_prefix(1);

    std::string data;
    for (;;) {
      rest = TrimLeft(rest);
      const bool continued = !rest.empty() && rest.back() == '\\';
      if (continued) rest = TrimRight(rest.substr(0, rest.size() - 1));
      while (!rest.empty()) {
        if (rest.size() < 2 || HexDigit(rest[0]) < 0 || HexDigit(rest[1]) < 0) {
          Fail("a byte that is not two hex digits");
        }
        data += static_cast<char>(HexDigit(rest[0]) << 4 | HexDigit(rest[1]));
        rest = TrimLeft(rest.substr(2));
        if (rest.empty()) break;
        if (rest.front() != ',') Fail("bytes not separated by commas");
        rest = TrimLeft(rest.substr(1));
        if (rest.empty() && !continued) Fail("a comma at the end of the bytes");
      }
      if (!continued) break;
      std::string_view next;
      if (!NextLine(next)) Fail("a continued line at the end of the file");
      rest = TrimRight(next);
    }
    if (unicode_ && (type == kRegSz || type == kRegExpandSz || type == kRegMultiSz)) {
      std::string bytes;
      const std::string why = Recoder(bytes).FromUtf16(data);
      if (!why.empty()) Fail(why);
      return bytes;
    }
    return data;
  }

  std::string_view text_;
  const std::string& file_name_;
  size_t pos_ = 0;
  size_t line_number_ = 0;
  std::string_view line_;  // the line read last, as it stands in the text
  const std::string_view* only_;
  RegKey scratch_;
  bool unicode_ = false;
  std::string comments_;  // read and not yet placed above a key or a value
};

// `text` in the store's bytes: an editor's Unicode file is converted.
std::string_view StoreBytes(std::string_view text, const std::string& file_name,
                            std::string& converted) {
  std::string why;
  Recoder recoder(converted);
  if (text.substr(0, 2) == kUtf16Mark) {
    why = recoder.FromUtf16(text.substr(2));
  } else if (text.substr(0, 3) == kUtf8Mark) {
    why = recoder.FromUtf8(text.substr(3));
  } else if (text.substr(0, 2) == kUtf16BigEndianMark) {
    Damaged(file_name, 1, "UTF-16 text in big-endian byte order (only little-endian is read)");
  } else if (text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0')) {
    // A NUL in one of the first two bytes and not in the other: the first
    // character of UTF-16 text, whose mark is missing.
    Damaged(file_name, 1, "UTF-16 text without its byte-order mark");
  } else if (HasUnicodeHeader(text)) {
    why = recoder.FromUtf8(text);
  } else {
    return text;
  }
  if (!why.empty()) Damaged(file_name, recoder.lines() + 1, why);
  return converted;
}

// A name or a plain string in quotes. A line break or a NUL, which only a
// name read from Wine's escapes can hold, is written as the same escape.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        out += c;
    }
  }
  out += '"';
}

// A string value that the "..." form gives back byte for byte: one
// terminating NUL, and no other NUL or line break inside.
bool HasPlainStringForm(const RegValue& value) {
  if (value.type != kRegSz || value.data.empty() || value.data.back() != '\0') return false;
  return value.data.find_first_of(std::string_view("\0\r\n", 3)) == value.data.size() - 1;
}

void AppendData(std::string& out, const RegValue& value) {
  char buffer[16];
  if (HasPlainStringForm(value)) {
    AppendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
    return;
  }
  if (value.type == kRegDword && value.data.size() == 4) {
    uint32_t number = 0;
    for (int b = 3; b >= 0; --b) number = number << 8 | static_cast<unsigned char>(value.data[b]);
    std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
    out += buffer;
    return;
  }
  if (value.type == kRegBinary) {
    out += "hex:";
  } else {
    std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
    out += buffer;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < value.data.size(); ++i) {
    const auto byte = static_cast<unsigned char>(value.data[i]);
    if (i != 0) out += ',';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
}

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

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

size_t NameHash::operator()(std::string_view name) const {
  uint64_t hash = 14695981039346656037u;  // FNV-1a of the lower-case bytes
  // The loop is the hash's own definition; std::accumulate would hide it.
  // cppcheck-suppress useStlAlgorithm
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211u;
  return static_cast<size_t>(hash);
}

bool NameEqual::operator()(std::string_view a, std::string_view b) const {
  return EqualsIgnoreCase(a, b);
}

void RegStore::Reserve(size_t keys) {
  keys_.reserve(keys);
  hashes_.reserve(keys);
  GrowIndex(keys);
}

size_t RegStore::SlotOf(std::string_view path, size_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint32_t entry = slots_[slot];
    if (entry == 0) return slot;
    if (hashes_[entry - 1] == hash && EqualsIgnoreCase(keys_[entry - 1].path, path)) return slot;
  }
}

void RegStore::GrowIndex(size_t least) {
  if (2 * least <= slots_.size()) return;
  size_t size = 16;
  while (size < 2 * least) size *= 2;
  if (size <= slots_.size()) return;
  slots_.assign(size, 0);
  for (size_t i = 0; i < keys_.size(); ++i) {
    slots_[SlotOf(keys_[i].path, hashes_[i])] = static_cast<uint32_t>(i + 1);
  }
}

RegKey* RegStore::FindKey(std::string_view path) {
  if (slots_.empty()) return nullptr;
  path = NormalKeyPath(path);
  const uint32_t entry = slots_[SlotOf(path, NameHash()(path))];
  return entry == 0 ? nullptr : &keys_[entry - 1];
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
    if (FindKey(parent) != nullptr) break;
    missing.push_back(parent.size());
  }
  for (size_t i = missing.size() - 1; i > 0; --i) AddKey(path.substr(0, missing[i]));
  return AddKey(path);
}

RegKey& RegStore::AddKey(std::string_view path) {
  // Out of memory at any step leaves the keys and their index as they were.
  GrowIndex(keys_.size() + 1);
  const size_t hash = NameHash()(path);
  const size_t slot = SlotOf(path, hash);
  hashes_.push_back(hash);
  try {
    keys_.push_back(RegKey{std::string(path), {}, {}, {}});
  } catch (...) {
    hashes_.pop_back();
    throw;
  }
  slots_[slot] = static_cast<uint32_t>(keys_.size());
  return keys_.back();
}

RegValue* RegStore::FindValue(RegKey& key, std::string_view name) {
  if (!key.value_index.empty()) {
    const auto found = key.value_index.find(name);
    return found == key.value_index.end() ? nullptr : &key.values[found->second];
  }
  for (RegValue& value : key.values) {
    if (EqualsIgnoreCase(value.name, name)) return &value;
  }
  return nullptr;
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
        for (size_t i = 0; i + 1 < key.values.size(); ++i) {
          key.value_index.emplace(key.values[i].name, i);
        }
      }
      key.value_index.emplace(std::string(name), key.values.size() - 1);
    } catch (...) {
      key.value_index.clear();
      key.values.pop_back();
      throw;
    }
  }
  return key.values.back();
}

void RegStore::RemoveKeysFrom(size_t count) {
  if (count >= keys_.size()) return;
  keys_.resize(count);
  hashes_.resize(count);
  const size_t size = slots_.size();
  slots_.clear();
  GrowIndex(size / 2);
}

void RegStore::RemoveLastValue(RegKey& key) {
  if (key.values.empty()) return;
  key.value_index.erase(key.values.back().name);
  key.values.pop_back();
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
  size_t kept = 0;
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (IsInTree(keys_[i].path, path)) continue;
    if (kept != i) {
      keys_[kept] = std::move(keys_[i]);
      hashes_[kept] = hashes_[i];
    }
    ++kept;
  }
  const size_t removed = keys_.size() - kept;
  if (removed == 0) return 0;
  // Shrinks only, and the index keeps its size: allocates nothing.
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(kept), keys_.end());
  hashes_.resize(kept);
  std::fill(slots_.begin(), slots_.end(), 0);
  for (size_t i = 0; i < keys_.size(); ++i) {
    slots_[SlotOf(keys_[i].path, hashes_[i])] = static_cast<uint32_t>(i + 1);
  }
  return removed;
}

bool RegStore::HasSubKeys(std::string_view path) const {
  path = NormalKeyPath(path);
  return std::any_of(keys_.begin(), keys_.end(), [path](const RegKey& key) {
    return key.path.size() > path.size() && IsInTree(key.path, path);
  });
}

bool RegStore::RemoveValue(RegKey& key, std::string_view name) {
  const RegValue* value = FindValue(key, name);
  if (value == nullptr) return false;
  key.values.erase(key.values.begin() + (value - key.values.data()));
  // The places after it moved: the key is searched value by value until a
  // later SetValue builds the index again.
  key.value_index.clear();
  return true;
}

RegStore ParseRegFile(std::string_view text, const std::string& file_name) {
  std::string converted;
  return Parser(StoreBytes(text, file_name, converted), file_name).Parse();
}

RegStore ParseRegFileKey(std::string_view text, std::string_view path,
                         const std::string& file_name) {
  std::string converted;
  const std::string_view only = NormalKeyPath(path);
  return Parser(StoreBytes(text, file_name, converted), file_name, &only).Parse();
}

std::string FormatRegFile(const RegStore& store) {
  std::string out(kHeader);
  out += "\n";
  for (const RegKey& key : store.keys()) {
    if (key.path.empty() && key.values.empty() && key.comments.empty()) continue;
    out += "\n";
    out += key.comments;
    out += "[";
    out += kRoot;
    if (!key.path.empty()) {
      out += '\\';
      out += key.path;
    }
    out += "]\n";
    for (const RegValue& value : key.values) {
      out += value.comments;
      if (value.name.empty()) {
        out += '@';
      } else {
        AppendQuoted(out, value.name);
      }
      out += '=';
      AppendData(out, value);
      out += '\n';
    }
  }
  if (!store.trailing_comments().empty()) {
    out += "\n";
    out += store.trailing_comments();
  }
  return out;
}
