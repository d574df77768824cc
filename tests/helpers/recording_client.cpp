// A stand-in for the client: records how it was started into $RECORD_DIR.
//   args   every argument after argv[0], each followed by a NUL
//   argv0  argv[0]
//   copy   the bytes of the file named by the last argument
//   done   written last, when the rest is in place
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path + ".tmp", std::ios::binary) << bytes;
  std::rename((path + ".tmp").c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const char* dir = std::getenv("RECORD_DIR");
  if (dir == nullptr) return 2;
  const std::string base = std::string(dir) + "/";
  std::string args;
  for (int i = 1; i < argc; ++i) args.append(argv[i]).push_back('\0');
  WriteFile(base + "args", args);
  WriteFile(base + "argv0", argv[0]);
  if (argc > 1) {
    std::ifstream in(argv[argc - 1], std::ios::binary);
    WriteFile(base + "copy", std::string(std::istreambuf_iterator<char>(in), {}));
  }
  WriteFile(base + "done", "");
  return 0;
}
