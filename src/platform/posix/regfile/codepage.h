// Windows-1252, the single-byte code page of the native registry store (what
// the Windows build reads from the same registry on a Western-European
// system), and the conversion of UTF-16 LE and UTF-8 text into it.
#ifndef KOVRA_PLATFORM_POSIX_REGFILE_CODEPAGE_H_
#define KOVRA_PLATFORM_POSIX_REGFILE_CODEPAGE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The Windows-1252 byte for the character `c`, or -1 when it has none.
int Windows1252ByteOf(uint32_t c);

// Converts UTF-16 LE or UTF-8 text into Windows-1252 bytes, which it appends
// to `out`. Each conversion returns "" on success and the reason otherwise;
// lines() counts the line breaks converted, so that a failure names its line.
class Recoder {
 public:
  explicit Recoder(std::string& out) : out_(out) {}

  std::string FromUtf16(std::string_view bytes);
  std::string FromUtf8(std::string_view bytes);

  size_t lines() const { return lines_; }

 private:
  bool Put(uint32_t c);

  std::string& out_;
  size_t lines_ = 0;
};

#endif  // KOVRA_PLATFORM_POSIX_REGFILE_CODEPAGE_H_
