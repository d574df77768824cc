// Drives the native store the way the program's operations do, for the fault
// tests:
//   fault_tool write COUNT         COUNT transactions: each is one registry
//                                  object open for writing that reads the
//                                  number in the last of five values (that
//                                  of the last whole transaction) and writes
//                                  the next number into all five, in the
//                                  order and the shape of SetAxaptaSti's
//   fault_tool read COUNT all      COUNT reads, each with its own registry
//                                  object: all five values are of one
//                                  transaction
//   fault_tool read COUNT prefix   the same, but after writers were killed:
//                                  the first values may be one transaction
//                                  newer than the rest
//   fault_tool set PATH            SetAxaptaSti(PATH)
//   fault_tool inject RULE PROGRAM [ARG...]
//                                  runs PROGRAM with the fault library
//                                  preloaded and KOVRA_FAIL=RULE
// Exits 1 with the reason on standard error when a check fails.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "association/association.h"
#include "base/exception.h"
#include "platform/registry.h"
#include "transaction.h"

namespace {

// The registry object holds the store for its whole life, so the number read
// is still the newest when the next one is written.
int Write(int count) {
  for (int i = 0; i < count; ++i) {
    Registry registry(RegistryAccess::kWrite);
    const TransactionValue& last = kTransactionValues[std::size(kTransactionValues) - 1];
    if (!registry.OpenKey(last.key, /*create=*/true)) {
      std::fprintf(stderr, "cannot open %s\n", last.key);
      return 1;
    }
    const std::string next = std::to_string(std::atol(registry.ReadString(last.name).c_str()) + 1);
    for (const TransactionValue& value : kTransactionValues) {
      if (!registry.OpenKey(value.key, /*create=*/true)) {
        std::fprintf(stderr, "cannot open %s\n", value.key);
        return 1;
      }
      registry.WriteString(value.name, next);
    }
  }
  return 0;
}

std::vector<std::string> ReadTransaction() {
  Registry registry(RegistryAccess::kRead);
  std::vector<std::string> values;
  for (const TransactionValue& value : kTransactionValues) {
    values.push_back(registry.OpenKey(value.key, /*create=*/false) ? registry.ReadString(value.name)
                                                                   : "");
  }
  return values;
}

int Read(int count, bool allow_prefix) {
  for (int i = 0; i < count; ++i) {
    const std::vector<std::string> values = ReadTransaction();
    const std::string why = allow_prefix ? WhyNotAPrefix(values) : WhyNotOneTransaction(values);
    if (!why.empty()) {
      std::fprintf(stderr, "read %d: %s\n", i, why.c_str());
      return 1;
    }
  }
  return 0;
}

int Inject(const std::string& rule, char** program) {
  setenv("LD_PRELOAD", FAULT_SHIM_PATH, 1);
  setenv("KOVRA_FAIL", rule.c_str(), 1);
  execv(program[0], program);
  std::perror(program[0]);
  return 127;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string command = argv[1];
  try {
    if (command == "write" && argc == 3) return Write(std::atoi(argv[2]));
    if (command == "read" && argc == 4) {
      return Read(std::atoi(argv[2]), std::string(argv[3]) == "prefix");
    }
    if (command == "set" && argc == 3) {
      SetAxaptaSti(argv[2]);
      return 0;
    }
    if (command == "inject" && argc >= 4) return Inject(argv[2], argv + 3);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 1;
  }
  return 2;
}
