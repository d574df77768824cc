// The read of one key of a store's text, as the tests make it.
#ifndef KOVRA_TESTS_UNIT_ONE_KEY_READ_H_
#define KOVRA_TESTS_UNIT_ONE_KEY_READ_H_

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "platform/posix/regfile/regfile.h"

// Parses only the key at `path` of `text`, held in an allocation of exactly
// its size, so that a read past its end shows under AddressSanitizer.
inline RegStore ParseKeyAlone(const std::string& text, std::string_view path,
                              const std::string& file) {
  const std::unique_ptr<char[]> bytes(new char[text.size()]);
  std::copy(text.begin(), text.end(), bytes.get());
  return ParseRegFileKey(std::string_view(bytes.get(), text.size()), path, file);
}

#endif  // KOVRA_TESTS_UNIT_ONE_KEY_READ_H_
