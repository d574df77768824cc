// Drives the native registry store from the command line, for the tests:
//   store_tool set KEY NAME TEXT      one write, as SetAxaptaSti makes it
//   store_tool get KEY NAME           prints the string value
//   store_tool hammer KEY NAME COUNT  COUNT writes of the numbers 1..COUNT
// Exits 1 with the message on standard error when the store fails.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/exception.h"
#include "platform/registry.h"

namespace {

int Set(const std::string& key, const std::string& name, const std::string& text) {
  Registry registry(RegistryAccess::kWrite);
  if (!registry.OpenKey(key, /*create=*/true)) {
    std::fprintf(stderr, "cannot open %s\n", key.c_str());
    return 1;
  }
  registry.WriteString(name, text);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string command = argv[1];
  try {
    if (command == "set" && argc == 5) return Set(argv[2], argv[3], argv[4]);
    if (command == "get") {
      Registry registry(RegistryAccess::kRead);
      if (!registry.OpenKey(argv[2], /*create=*/false)) return 3;
      std::fputs(registry.ReadString(argv[3]).c_str(), stdout);
      return 0;
    }
    if (command == "hammer" && argc == 5) {
      const int count = std::atoi(argv[4]);
      for (int i = 1; i <= count; ++i) {
        if (Set(argv[2], argv[3], std::to_string(i)) != 0) return 1;
      }
      return 0;
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 1;
  }
  return 2;
}
