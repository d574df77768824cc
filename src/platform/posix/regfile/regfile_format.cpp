// This file writes the store as REGEDIT4 text, in the store's bytes.
#include <cstdio>
#include <string>

#include "platform/posix/regfile/regfile.h"
#include "platform/posix/regfile/regfile_syntax.h"

namespace {

// The format writes the store's bytes as they are, so the header it writes
// must be one whose text and data are in those bytes.
static_assert(kStoreHeader.text == RegEncoding::kSingleByte &&
              kStoreHeader.strings == RegEncoding::kSingleByte);

// Appends a name or a plain string in quotes. It writes a line break or a
// NUL, which only a name read from Wine's escapes can hold, as the same
// escape.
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

// Whether the "..." form gives the value back byte for byte: a string whose
// data ends in a NUL and holds no other NUL, carriage return or line feed.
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

std::string FormatRegFile(const RegStore& store) {
  std::string out(kStoreHeader.line);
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
