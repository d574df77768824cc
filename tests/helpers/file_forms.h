// The forms that the launch tests of both builds save a configuration file
// in, and the byte-order mark that each form starts with.
#ifndef KOVRA_TESTS_HELPERS_FILE_FORMS_H_
#define KOVRA_TESTS_HELPERS_FILE_FORMS_H_

#include <string>

enum class FileForm { kSingleByte, kUtf8, kUtf16Le, kUtf16Be };

// Every form, with its label: the Unicode ones, and single-byte text, whose
// copy must stay as it always was.
struct FileFormCase {
  const char* label;
  FileForm form;
};
inline constexpr FileFormCase kFileForms[] = {
    {"UTF-16 LE", FileForm::kUtf16Le},
    {"UTF-16 BE", FileForm::kUtf16Be},
    {"UTF-8 with a mark", FileForm::kUtf8},
    {"single-byte", FileForm::kSingleByte},
};

// The mark that a file in `form` starts with; single-byte text has none.
inline std::string MarkOf(FileForm form) {
  switch (form) {
    case FileForm::kUtf8:
      return "\xEF\xBB\xBF";
    case FileForm::kUtf16Le:
      return "\xFF\xFE";
    case FileForm::kUtf16Be:
      return "\xFE\xFF";
    case FileForm::kSingleByte:
      break;
  }
  return "";
}

#endif  // KOVRA_TESTS_HELPERS_FILE_FORMS_H_
