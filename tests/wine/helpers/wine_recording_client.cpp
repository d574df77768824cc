// A stand-in for the client under Windows: records how it was started, beside
// its own executable, so that a decoy elsewhere leaves its own record.
//   <exe>.copy    the bytes of the file named by the last argument
//   <exe>.record  one line each: cmdline=<the raw command line>,
//                 arg=<each argument after argv[0] as the C runtime split
//                 them>, temp=<GetTempPathA>, show=<the show state it got>;
//                 written last, under a temporary name, so that its presence
//                 means the record is whole.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string ReadAll(const char* path) {
  std::string bytes;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return "<cannot open>";
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

void WriteWhole(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp";
  FILE* file = std::fopen(temp.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int main(int argc, char** argv) {
  char self[32768];
  const DWORD length = GetModuleFileNameA(/*hModule=*/nullptr, self, sizeof self);
  const std::string base(self, length);

  if (argc > 1) WriteWhole(base + ".copy", ReadAll(argv[argc - 1]));

  std::string record = "cmdline=" + std::string(GetCommandLineA()) + "\n";
  for (int i = 1; i < argc; ++i) record += "arg=" + std::string(argv[i]) + "\n";
  char temp[MAX_PATH + 1];
  const DWORD temp_length = GetTempPathA(sizeof temp, temp);
  record += "temp=" + std::string(temp, temp_length < sizeof temp ? temp_length : 0) + "\n";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
  record += "show=" + std::to_string(show) + "\n";
  WriteWhole(base + ".record", record);
  return 0;
}
