// This file reads the store's text: it chooses the file's encoding, then
// parses and checks each line.
#include <algorithm>
#include <string>
#include <utility>

#include "base/byte_order.h"
#include "base/exception.h"
#include "base/text.h"
#include "platform/posix/regfile/codepage.h"
#include "platform/posix/regfile/regfile.h"
#include "platform/posix/regfile/regfile_syntax.h"

namespace {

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

// Counts the lines that start with "[HKEY_CLASSES_ROOT" after blanks and end
// in "]". The count is never less than the number of keys, and lines that
// cannot be keys, such as a flood of lone brackets before a damaged line, do
// not add to it.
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

// Converts `bytes`, UTF-8 or UTF-16 LE as `encoding` says, into the store's
// bytes, and returns the reason of a failure or "" on success.
std::string Recode(Recoder& recoder, RegEncoding encoding, std::string_view bytes) {
  return encoding == RegEncoding::kUtf16Le ? recoder.FromUtf16(bytes) : recoder.FromUtf8(bytes);
}

// The first line that is not blank, without the blanks at its end.
// StoreBytes reads the header from it to choose the text's encoding.
std::string_view FirstLine(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return "";
  const size_t end = text.find('\n', begin);
  return TrimRight(text.substr(begin, end == std::string_view::npos ? end : end - begin));
}

class Parser {
 public:
  // With `only`, the keys other than the one at `only` are checked and
  // dropped.
  Parser(std::string_view text, const std::string& file_name,
         const std::string_view* only = nullptr)
      : text_(text),
        file_name_(file_name),
        has_nul_(text.find('\0') != std::string_view::npos),
        only_(only) {}

  RegStore Parse() {
    RegStore store;
    // The store makes room for as many keys as the text has lines that look
    // like key lines, which is never fewer than its keys. Brackets inside
    // data do not count, so a value full of them cannot make the room
    // outgrow the text.
    if (only_ == nullptr) store.Reserve(KeyLineCount(text_));
    RegKey* key = nullptr;
    std::string_view line;
    while (NextLine(line)) {
      line = TrimLeft(TrimRight(line));
      if (line.empty()) continue;
      if (header_ == nullptr) {
        ParseHeader(line);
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
    if (has_nul_ && line.find('\0') != std::string_view::npos) Fail("a NUL character");
    return true;
  }

  // A carriage return without its line feed joins two lines into one, and
  // the joined line's own fault would hide it; so a line that holds one
  // fails with kLoneCarriageReturn.
  [[noreturn]] void Fail(const std::string& what) const {
    const bool lone_return = TrimRight(line_).find('\r') != std::string_view::npos;
    Damaged(file_name_, line_number_, lone_return ? kLoneCarriageReturn : what);
  }

  // Returns the key that the values below a key line go into. With `only_`,
  // every other key gets the scratch key, whose values are checked and never
  // kept, and a key below `only_` creates `only_`.
  RegKey& KeyOf(RegStore& store, std::string_view path) {
    if (only_ == nullptr) return store.CreateKey(path);
    path = NormalKeyPath(path);
    const std::string_view only = *only_;
    if (path.size() >= only.size() && EqualsIgnoreCase(path.substr(0, only.size()), only)) {
      if (path.size() == only.size()) return store.CreateKey(path);
      if (path[only.size()] == '\\') store.CreateKey(only);
    }
    scratch_.comments.clear();
    return scratch_;
  }

  std::string TakeComments() { return std::exchange(comments_, std::string()); }

  // Reads the header, which sets the encoding of the text types' data.
  void ParseHeader(std::string_view line) {
    header_ = FindRegFileHeader(line);
    if (header_ == nullptr) Fail("the first line is not REGEDIT4");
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

  // Reads the quoted text at the start of `rest`, unescaped, into `text`
  // (only checked when it is null), and moves `rest` past it. Besides \\ and
  // \", it reads the escapes that Wine's editor writes for line breaks and
  // NULs.
  void ParseQuoted(std::string_view& rest, std::string* text) {
    std::string ignored;
    std::string& out = text != nullptr ? *text : ignored;
    const bool keep = text != nullptr;
    size_t i = 1;
    for (;;) {
      if (i >= rest.size()) Fail("a string without its closing quote");
      size_t stop = i;
      while (stop < rest.size() && rest[stop] != '"' && rest[stop] != '\\') ++stop;
      if (stop == rest.size()) Fail("a string without its closing quote");
      if (keep) out.append(rest.substr(i, stop - i));
      const char found = rest[stop];
      i = stop + 1;
      if (found == '"') break;
      if (i >= rest.size()) Fail("an unknown escape");
      switch (rest[i++]) {
        case '\\':
          if (keep) out += '\\';
          break;
        case '"':
          if (keep) out += '"';
          break;
        case 'n':
          if (keep) out += '\n';
          break;
        case 'r':
          if (keep) out += '\r';
          break;
        case '0':
          if (keep) out += '\0';
          break;
        default:
          Fail("an unknown escape");
      }
    }
    rest.remove_prefix(i);
  }

  // A value of the scratch key is read as closely as any other and dropped.
  void ParseValueLine(std::string_view line, RegKey& key) {
    const bool keep = &key != &scratch_;
    std::string name;
    std::string_view rest = line;
    if (rest.front() == '@') {
      rest.remove_prefix(1);
    } else if (rest.front() == '"') {
      ParseQuoted(rest, keep ? &name : nullptr);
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
      ParseQuoted(rest, keep ? &data : nullptr);
      if (!TrimLeft(rest).empty()) Fail("text after a string");
      if (keep) data += '\0';
    } else if (rest.substr(0, 6) == "dword:") {
      type = kRegDword;
      data = ParseDword(rest.substr(6));
    } else if (rest.substr(0, 3) == "hex") {
      data = ParseHexValue(rest.substr(3), type, keep);
    } else {
      Fail("a value of unknown form");
    }
    if (!keep) {
      comments_.clear();
      return;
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

  // Without `keep`, the bytes are only checked, and collected only where
  // their text must be checked too.
  std::string ParseHexValue(std::string_view rest, uint32_t& type, bool keep) {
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

    const bool text_type = type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
    const bool recoded = text_type && header_->strings != RegEncoding::kSingleByte;
    const bool collect = keep || recoded;
    std::string data;
    for (;;) {
      rest = TrimLeft(rest);
      const bool continued = !rest.empty() && rest.back() == '\\';
      if (continued) rest = TrimRight(rest.substr(0, rest.size() - 1));
      while (!rest.empty()) {
        if (rest.size() < 2 || HexDigit(rest[0]) < 0 || HexDigit(rest[1]) < 0) {
          Fail("a byte that is not two hex digits");
        }
        if (collect) data += static_cast<char>(HexDigit(rest[0]) << 4 | HexDigit(rest[1]));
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
    if (recoded) {
      std::string bytes;
      Recoder recoder(bytes);
      const std::string why = Recode(recoder, header_->strings, data);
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
  // Whether the text holds a NUL anywhere; only then is each line searched
  // for one.
  bool has_nul_;
  const std::string_view* only_;
  RegKey scratch_;
  // The file's header, once its first line is read.
  const RegFileHeader* header_ = nullptr;
  std::string comments_;  // read and not yet placed above a key or a value
};

// `text` in the store's bytes: a byte-order mark, else the header, says how
// the text is encoded, and an editor's Unicode file is converted.
std::string_view StoreBytes(std::string_view text, const std::string& file_name,
                            std::string& converted) {
  std::string why;
  Recoder recoder(converted);
  const TextEncoding encoding = *EncodingOfStart(text, /*complete=*/true);
  const size_t mark = ByteOrderMark(encoding).size();
  if (encoding == TextEncoding::kUtf16Le) {
    why = recoder.FromUtf16(text.substr(mark));
  } else if (encoding == TextEncoding::kUtf8) {
    why = recoder.FromUtf8(text.substr(mark));
  } else if (encoding == TextEncoding::kUtf16Be) {
    Damaged(file_name, 1, "UTF-16 text in big-endian byte order (only little-endian is read)");
  } else if (text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0')) {
    // A NUL in one of the first two bytes and not in the other: the first
    // character of UTF-16 text, whose mark is missing.
    Damaged(file_name, 1, "UTF-16 text without its byte-order mark");
  } else {
    const RegFileHeader* header = FindRegFileHeader(FirstLine(text));
    if (header == nullptr || header->text == RegEncoding::kSingleByte) return text;
    why = Recode(recoder, header->text, text);
  }
  if (!why.empty()) Damaged(file_name, recoder.lines() + 1, why);
  return converted;
}

}  // namespace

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
