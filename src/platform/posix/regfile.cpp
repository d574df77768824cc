#include "platform/posix/regfile.h"

#include <cstdio>

#include "platform/exception.h"
#include "platform/text.h"

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRoot = "HKEY_CLASSES_ROOT";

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

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

class Parser {
 public:
  Parser(std::string_view text, const std::string& file_name)
      : text_(text), file_name_(file_name) {}

  RegStore Parse() {
    RegStore store;
    RegKey* key = nullptr;
    bool header_seen = false;
    std::string_view line;
    while (NextLine(line)) {
      line = TrimRight(line);
      if (!header_seen) {
        if (line.empty()) continue;
        if (line != kHeader) Fail("the first line is not REGEDIT4");
        header_seen = true;
        continue;
      }
      if (line.empty() || line.front() == ';') continue;
      if (line.front() == '[') {
        key = &store.CreateKey(ParseKeyLine(line));
        continue;
      }
      if (key == nullptr) Fail("a value outside any key");
      ParseValueLine(line, *key);
    }
    if (!header_seen) {
      line_number_ = 1;
      Fail("the first line is not REGEDIT4");
    }
    return store;
  }

 private:
  bool NextLine(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    ++line_number_;
    const size_t end = text_.find('\n', pos_);
    const size_t stop = end == std::string_view::npos ? text_.size() : end;
    line = text_.substr(pos_, stop - pos_);
    pos_ = stop == text_.size() ? stop : stop + 1;
    if (line.find('\0') != std::string_view::npos) Fail("a NUL character");
    return true;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw Exception("Damaged registry store " + file_name_ + ", line " +
                    std::to_string(line_number_) + ": " + what);
  }

  std::string_view ParseKeyLine(std::string_view line) {
    if (line.back() != ']') Fail("a key line without its closing ]");
    std::string_view path = line.substr(1, line.size() - 2);
    if (!path.empty() && path.front() == '-') Fail("a key deletion");
    if (path.size() < kRoot.size() || !EqualsIgnoreCase(path.substr(0, kRoot.size()), kRoot) ||
        (path.size() > kRoot.size() && path[kRoot.size()] != '\\')) {
      Fail("a key outside HKEY_CLASSES_ROOT");
    }
    return path.substr(kRoot.size());
  }

  // A quoted text at the start of `rest`, unescaped; `rest` moves past it.
  std::string ParseQuoted(std::string_view& rest) {
    std::string text;
    size_t i = 1;
    for (;;) {
      if (i >= rest.size()) Fail("a string without its closing quote");
      const char c = rest[i++];
      if (c == '"') break;
      if (c == '\\') {
        if (i >= rest.size() || (rest[i] != '\\' && rest[i] != '"')) Fail("an unknown escape");
        text += rest[i++];
      } else {
        text += c;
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

    if (!rest.empty() && rest.front() == '"') {
      std::string data = ParseQuoted(rest);
      if (!TrimLeft(rest).empty()) Fail("text after a string");
      data += '\0';
      RegStore::SetValue(key, name, kRegSz, std::move(data));
    } else if (rest.substr(0, 6) == "dword:") {
      const std::string_view digits = rest.substr(6);
      if (digits.empty() || digits.size() > 8) Fail("a dword that is not 1 to 8 hex digits");
      uint32_t number = 0;
      for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) Fail("a dword that is not 1 to 8 hex digits");
        number = number << 4 | static_cast<uint32_t>(d);
      }
      std::string data(4, '\0');
      for (int b = 0; b < 4; ++b) data[b] = static_cast<char>(number >> (8 * b) & 0xff);
      RegStore::SetValue(key, name, kRegDword, std::move(data));
    } else if (rest.substr(0, 3) == "hex") {
      ParseHexValue(rest.substr(3), name, key);
    } else {
      Fail("a value of unknown form");
    }
  }

  void ParseHexValue(std::string_view rest, const std::string& name, RegKey& key) {
    uint32_t type = kRegBinary;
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
    RegStore::SetValue(key, name, type, std::move(data));
  }

  std::string_view text_;
  const std::string& file_name_;
  size_t pos_ = 0;
  int line_number_ = 0;
};

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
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
  for (size_t i = 0; i < value.data.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, i == 0 ? "%02x" : ",%02x",
                  static_cast<unsigned char>(value.data[i]));
    out += buffer;
  }
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

RegKey* RegStore::FindKey(std::string_view path) {
  path = NormalKeyPath(path);
  for (RegKey& key : keys_) {
    if (EqualsIgnoreCase(key.path, path)) return &key;
  }
  return nullptr;
}

RegKey& RegStore::CreateKey(std::string_view path) {
  path = NormalKeyPath(path);
  // cppcheck-suppress constVariable ; the key is returned for the caller to change
  if (RegKey* existing = FindKey(path)) return *existing;
  // Parents first, so that the file lists a key after the keys above it.
  const size_t parent_end = path.rfind('\\');
  if (parent_end != std::string_view::npos) CreateKey(path.substr(0, parent_end));
  keys_.push_back(RegKey{std::string(path), {}});
  return keys_.back();
}

RegValue* RegStore::FindValue(RegKey& key, std::string_view name) {
  for (RegValue& value : key.values) {
    if (EqualsIgnoreCase(value.name, name)) return &value;
  }
  return nullptr;
}

void RegStore::SetValue(RegKey& key, std::string_view name, uint32_t type, std::string data) {
  if (RegValue* value = FindValue(key, name)) {
    value->type = type;
    value->data = std::move(data);
    return;
  }
  key.values.push_back(RegValue{std::string(name), type, std::move(data)});
}

RegStore ParseRegFile(std::string_view text, const std::string& file_name) {
  return Parser(text, file_name).Parse();
}

std::string FormatRegFile(const RegStore& store) {
  std::string out(kHeader);
  out += "\n";
  for (const RegKey& key : store.keys()) {
    if (key.path.empty() && key.values.empty()) continue;
    out += "\n[";
    out += kRoot;
    if (!key.path.empty()) out += "\\" + key.path;
    out += "]\n";
    for (const RegValue& value : key.values) {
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
  return out;
}
