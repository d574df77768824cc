// This file writes the store as REGEDIT4 text, in the store's bytes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platform/posix/regfile/regfile.h"
#include "platform/posix/regfile/regfile_syntax.h"

namespace {

// The format writes the store's bytes as they are, so the header it writes
// must be one whose text and data are in those bytes.
static_assert(kStoreHeader.text == RegEncoding::kSingleByte &&
              kStoreHeader.strings == RegEncoding::kSingleByte);

// Whether a byte of a quoted name or string is written as an escape.
constexpr auto kEscaped = [] {
  std::array<bool, 256> escaped{};
  for (const unsigned char c : {'\\', '"', '\n', '\r', '\0'}) escaped[c] = true;
  return escaped;
}();

// Appends a name or a plain string in quotes. It writes a line break or a
// NUL, which only a name read from Wine's escapes can hold, as the same
// escape. The runs between escapes are appended whole: byte by byte, the
// format ran at a third of the speed.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (size_t begin = 0;;) {
    size_t end = begin;
    while (end < text.size() && !kEscaped[static_cast<unsigned char>(text[end])]) ++end;
    out.append(text, begin, end - begin);
    if (end == text.size()) break;
    out += '\\';
    switch (text[end]) {
      case '\n':
        out += 'n';
        break;
      case '\r':
        out += 'r';
        break;
      case '\0':
        out += '0';
        break;
      default:
        out += text[end];
    }
    begin = end + 1;
  }
  out += '"';
}

// Whether the "..." form gives the value back byte for byte: a string whose
// data ends in a NUL and holds no other NUL, carriage return or line feed.
bool HasPlainStringForm(const RegValue& value) {
  if (value.type != kRegSz || value.data.empty() || value.data.back() != '\0') return false;
  const std::string_view text(value.data.data(), value.data.size() - 1);
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return c == '\0' || c == '\r' || c == '\n'; });
}

constexpr char kDigits[] = "0123456789abcdef";

// Appends `number` in lower-case hexadecimal, at least `width` digits.
void AppendHex(std::string& out, uint32_t number, int width) {
  char digits[8];
  int n = 0;
  do {
    digits[n++] = kDigits[number & 15];
    number >>= 4;
  } while (number != 0 || n < width);
  while (n > 0) out += digits[--n];
}

void AppendData(std::string& out, const RegValue& value) {
  if (HasPlainStringForm(value)) {
    AppendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
    return;
  }
  if (value.type == kRegDword && value.data.size() == 4) {
    uint32_t number = 0;
    for (int b = 3; b >= 0; --b) number = number << 8 | static_cast<unsigned char>(value.data[b]);
    out += "dword:";
    AppendHex(out, number, 8);
    return;
  }
  if (value.type == kRegBinary) {
    out += "hex:";
  } else {
    out += "hex(";
    AppendHex(out, value.type, 1);
    out += "):";
  }
  for (size_t i = 0; i < value.data.size(); ++i) {
    const auto byte = static_cast<unsigned char>(value.data[i]);
    if (i != 0) out += ',';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
}

// About the length of the text, a little over for strings and names with
// escapes and under for a value in hex, so that the text of a large store
// is written without growing it over and over.
size_t LengthAbout(const RegStore& store) {
  size_t length = 64 + store.trailing_comments().size();
  for (const RegKey& key : store.keys()) {
    length += key.comments.size() + key.path.size() + kRoot.size() + 5;
    for (const RegValue& value : key.values) {
      // cppcheck-suppress useStlAlgorithm ; a sum in a loop over keys reads plainer so
      length += value.comments.size() + value.name.size() + 16 +
                (value.type == kRegSz ? value.data.size() : 3 * value.data.size());
    }
  }
  return length + length / 64;
}

}  // namespace

std::string FormatRegFile(const RegStore& store) {
  std::string out;
  out.reserve(LengthAbout(store));
  out += kStoreHeader.line;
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
