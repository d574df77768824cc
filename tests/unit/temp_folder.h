// A private folder for one test, removed with everything in it.
#ifndef KOVRA_TESTS_UNIT_TEMP_FOLDER_H_
#define KOVRA_TESTS_UNIT_TEMP_FOLDER_H_

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kovra-test-XXXXXX").string();
    // mkdtemp fills in the X's inside `pattern` itself, so it needs a writable buffer; path_ keeps
    // its own copy of the result.
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    // A test may have taken rights away from the folder, and without them its contents could not
    // be removed. The error_code overloads report failures without throwing, which a destructor
    // must not do.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A file that cannot be opened reads as an empty string.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

#endif  // KOVRA_TESTS_UNIT_TEMP_FOLDER_H_
